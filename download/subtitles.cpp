/*
 * Picks one subtitle file out of yt-dlp's answer, fetches it into memory and writes it to disk as
 * SubRip. Save() starts the fetch, the body gathers in bytes_ as it arrives, and a transfer error,
 * an oversized body and a normal end all meet in OnEnded(), which converts, writes and emits
 * Saved. busy_ ties these together: it is true only between Save() and the first ending or
 * Cancel(), and signals outside that span are ignored.
 */
#include "download/subtitles.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QRegularExpression>
#include <QSaveFile>

#include "download/download_log.h"
#include "download/thumbnails.h"

using namespace Qt::StringLiterals;

namespace {

// Of the files of one language, SubRip first: it is saved as it comes.
std::optional<SubtitleTrack> BestOf(const QJsonArray& files) {
  std::optional<SubtitleTrack> vtt;
  for (const QJsonValue& value : files) {
    const QJsonObject file = value.toObject();
    const QString format = file.value(u"ext").toString().toLower();
    const QString address = SafeWebAddress(file.value(u"url").toString());
    if (address.isEmpty()) continue;
    if (format == u"srt") return SubtitleTrack{address, format};
    // The first WebVTT file is only remembered, since a SubRip file may still follow in the list.
    if (format == u"vtt" && !vtt) vtt = SubtitleTrack{address, format};
  }
  return vtt;
}

}  // namespace

QString SubtitleLanguage(const QString& language_value) {
  if (language_value == u"ingles") return u"en"_s;
  if (language_value == u"frances") return u"fr"_s;
  return u"es"_s;
}

std::optional<SubtitleTrack> ChooseSubtitles(const QJsonObject& subtitles,
                                             const QString& language) {
  for (const QString& wanted : {language, u"en"_s}) {
    // The code alone first, then the regional ones in yt-dlp's order.
    if (auto track = BestOf(subtitles.value(wanted).toArray())) return track;
    for (auto it = subtitles.begin(); it != subtitles.end(); ++it) {
      // The hyphen keeps other languages out: "es" takes "es-419" but not "est".
      if (!it.key().startsWith(wanted + u'-', Qt::CaseInsensitive)) continue;
      if (auto track = BestOf(it.value().toArray())) return track;
    }
  }
  return std::nullopt;
}

QByteArray VttToSrt(const QByteArray& vtt) {
  // Groups 1 to 4 hold the start time and 5 to 8 the end; hours may be missing. Cue settings after
  // the end time stay uncaptured and so are dropped.
  static const QRegularExpression kTiming(
      uR"(^\s*(?:(\d+):)?(\d{2}):(\d{2})[.,](\d{3})\s+-->\s+(?:(\d+):)?(\d{2}):(\d{2})[.,](\d{3}))"_s);
  QString text = QString::fromUtf8(vtt);
  // CR LF goes first; replacing lone CRs first would turn each CR LF into a blank line and split
  // cues apart.
  text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
  const QStringList blocks = text.split(u"\n\n"_s, Qt::SkipEmptyParts);
  const auto time = [](const QRegularExpressionMatch& match, int first) {
    const QString hours = match.captured(first);
    // "02:03.500" has no hours and becomes "00:02:03,500"; "1:02:03.500" becomes "01:02:03,500".
    return u"%1:%2:%3,%4"_s.arg(hours.isEmpty() ? u"00"_s : hours.rightJustified(2, u'0'),
                                match.captured(first + 1), match.captured(first + 2),
                                match.captured(first + 3));
  };
  QString srt;
  int number = 0;
  for (const QString& block : blocks) {
    QStringList lines = block.split(u'\n');
    // A cue may begin with its identifier; the timing line is the first or the second.
    int at = 0;
    QRegularExpressionMatch match = kTiming.match(lines.value(0));
    if (!match.hasMatch() && lines.size() > 1) {
      at = 1;
      match = kTiming.match(lines.value(1));
    }
    if (!match.hasMatch()) continue;
    const QStringList cue = lines.mid(at + 1);
    // A cue without text is skipped before the number is raised, so the numbering has no gaps.
    if (cue.join(QString()).trimmed().isEmpty()) continue;
    srt += QString::number(++number) + u"\r\n"_s + time(match, 1) + u" --> "_s + time(match, 5) +
           u"\r\n"_s + cue.join(u"\r\n"_s) + u"\r\n\r\n"_s;
  }
  return srt.toUtf8();
}

QString SubtitleFileFor(const QString& video_file) {
  const QFileInfo video(video_file);
  // Only the last suffix is replaced: "a.b.mp4" gives "a.b.srt".
  return video.path() + u'/' + video.completeBaseName() + u".srt"_s;
}

SubtitleSaver::SubtitleSaver(QNetworkAccessManager& network, QObject* parent)
    : QObject(parent), fetch_(network) {
  fetch_.setParent(this);
  connect(&fetch_, &TransferControl::StateChanged, this, [this](int state) {
    if (state == TransferControl::kError) OnEnded(false);
  });
  connect(&fetch_, &TransferControl::BodyBytesAvailable, this, [this] {
    if (!busy_) return;
    // Room for one byte over the limit tells a body of exactly kMaxSubtitleBytes, which is
    // accepted, from a longer one.
    bytes_ += fetch_.GetChunkBytes(kMaxSubtitleBytes + 1 - bytes_.size());
    if (bytes_.size() <= kMaxSubtitleBytes) return;
    fetch_.Cancel();
    OnEnded(false);
  });
  connect(&fetch_, &TransferControl::BodyEnded, this, [this] { OnEnded(true); });
}

void SubtitleSaver::Save(const SubtitleTrack& track, const QString& target_file) {
  Cancel();
  track_ = track;
  target_file_ = target_file;
  busy_ = true;
  fetch_.Execute(track.address);
}

void SubtitleSaver::Cancel() {
  // Cleared before the transfer is cancelled, so a signal raised by the cancelling cannot report
  // the dropped save.
  busy_ = false;
  bytes_.clear();
  fetch_.Cancel();
}

void SubtitleSaver::OnEnded(bool ok) {
  if (!busy_) return;
  busy_ = false;
  if (ok) {
    // Takes what the transfer still holds, before the status and the total size are judged.
    bytes_ += fetch_.GetChunkBytes(kMaxSubtitleBytes + 1 - bytes_.size());
    const int status = fetch_.StatusCode();
    ok = status >= 200 && status < 300 && bytes_.size() <= kMaxSubtitleBytes;
  }
  QByteArray srt = std::exchange(bytes_, QByteArray());
  if (ok && track_.format == u"vtt") srt = VttToSrt(srt);
  if (ok) {
    // QSaveFile puts the file under its name only at commit(), so a failed write leaves an earlier
    // file whole. An empty result, such as a WebVTT file without cues, counts as a failure.
    QSaveFile file(target_file_);
    ok = !srt.isEmpty() && file.open(QIODevice::WriteOnly) && file.write(srt) == srt.size() &&
         file.commit();
  }
  if (!ok) qCInfo(lcDownload) << "the subtitles could not be saved beside the video";
  Q_EMIT Saved(ok, target_file_);
}
