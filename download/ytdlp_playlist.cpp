#include "download/ytdlp_playlist.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "download/thumbnails.h"

using namespace Qt::StringLiterals;

namespace {

// Ten days: anything longer is no duration but a wrong value.
constexpr double kMaxDurationSeconds = 10 * 24 * 3600;

// A title as a row shows it: one line, no control characters, no split character pair.
QString CleanTitle(const QString& title) {
  QString clean;
  clean.reserve(qMin<qsizetype>(title.size(), kMaxPlaylistTitleLength + 1));
  for (const QChar c : title) {
    if (clean.size() >= kMaxPlaylistTitleLength) break;
    clean += (c.unicode() < 0x20 || c.unicode() == 0x7f) ? u' ' : c;
  }
  if (!clean.isEmpty() && clean.back().isHighSurrogate()) clean.chop(1);
  return clean.trimmed();
}

// Of a thumbnails list, the smallest one at least as wide as the box; else the widest.
QString ChooseThumbnail(const QJsonObject& entry) {
  QString chosen = SafeWebAddress(entry.value(u"thumbnail").toString());
  if (!chosen.isEmpty()) return chosen;
  int chosen_width = -1;
  bool chosen_fits = false;
  for (const QJsonValue& value : entry.value(u"thumbnails").toArray()) {
    const QJsonObject thumbnail = value.toObject();
    const QString address = SafeWebAddress(thumbnail.value(u"url").toString());
    if (address.isEmpty()) continue;
    const int width = thumbnail.value(u"width").toInt(0);
    const bool fits = width >= kThumbnailBox.width();
    const bool better = chosen.isEmpty() || (fits && (!chosen_fits || width < chosen_width)) ||
                        (!fits && !chosen_fits && width > chosen_width);
    if (better) {
      chosen = address;
      chosen_width = width;
      chosen_fits = fits;
    }
  }
  return chosen;
}

QString EntryAddress(const QJsonObject& entry) {
  for (const char* key : {"webpage_url", "url"}) {
    const QString address = SafeWebAddress(entry.value(QLatin1StringView(key)).toString());
    if (!address.isEmpty()) return address;
  }
  return QString();
}

}  // namespace

std::optional<YtDlpPlaylist> ParseYtDlpPlaylist(const QByteArray& json) {
  return ParseYtDlpPlaylist(QJsonDocument::fromJson(json).object());
}

std::optional<YtDlpPlaylist> ParseYtDlpPlaylist(const QJsonObject& info) {
  const QString type = info.value(u"_type").toString();
  if (type != u"playlist" && type != u"multi_video") return std::nullopt;
  const QJsonArray entries = info.value(u"entries").toArray();
  YtDlpPlaylist playlist;
  playlist.title = CleanTitle(info.value(u"title").toString());
  for (const QJsonValue& value : entries) {
    if (playlist.videos.size() >= kMaxPlaylistEntries) break;
    const QJsonObject entry = value.toObject();
    // An entry read whole is a video of its own: the pass fetches the first, as always.
    if (entry.contains(u"formats")) return std::nullopt;
    PlaylistVideo video;
    video.address = EntryAddress(entry);
    if (video.address.isEmpty()) continue;
    video.title = CleanTitle(entry.value(u"title").toString());
    // An untitled video is shown by its address, cut as a title is.
    if (video.title.isEmpty()) video.title = CleanTitle(video.address);
    video.thumbnail = ChooseThumbnail(entry);
    const double duration = entry.value(u"duration").toDouble(-1);
    if (duration >= 0 && duration <= kMaxDurationSeconds) {
      video.duration_seconds = static_cast<int>(duration + 0.5);
    }
    playlist.videos << video;
  }
  if (playlist.videos.isEmpty()) return std::nullopt;
  return playlist;
}

QString PlaylistRowText(const PlaylistVideo& video) {
  if (video.duration_seconds < 0) return video.title;
  const int hours = video.duration_seconds / 3600;
  const int minutes = video.duration_seconds / 60 % 60;
  const int seconds = video.duration_seconds % 60;
  const QChar zero = u'0';
  const QString time =
      hours > 0 ? u"%1:%2:%3"_s.arg(hours).arg(minutes, 2, 10, zero).arg(seconds, 2, 10, zero)
                : u"%1:%2"_s.arg(minutes).arg(seconds, 2, 10, zero);
  return video.title + u"  ("_s + time + u')';
}
