#include <cstdint>

#include <QJsonDocument>
#include <QUrl>

#include "download/subtitles.h"
#include "download/thumbnails.h"
#include "download/ytdlp_playlist.h"
#include "download/ytdlp_resolver.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

bool IsWebAddress(const QString& address) {
  const QUrl url(address);
  return url.isValid() && url.userInfo().isEmpty() && !url.host().isEmpty() &&
         (url.scheme() == u"http" || url.scheme() == u"https");
}

}  // namespace

// yt-dlp's answer as any bytes: a playlist is at most kMaxPlaylistEntries videos whose page and
// picture addresses are http or https without user part; the media choice never fails.
// The page's own picture is such an address, whatever the page; a subtitle file is too, and
// WebVTT read from any bytes gives SubRip or nothing.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzHome();
  const QByteArray json(reinterpret_cast<const char*>(bytes), static_cast<qsizetype>(size));
  if (const std::optional<YtDlpPlaylist> playlist = ParseYtDlpPlaylist(json)) {
    FUZZ_CHECK(!playlist->videos.isEmpty() && playlist->videos.size() <= kMaxPlaylistEntries);
    for (const PlaylistVideo& video : playlist->videos) {
      FUZZ_CHECK(IsWebAddress(video.address));
      FUZZ_CHECK(video.thumbnail.isEmpty() || IsWebAddress(video.thumbnail));
      FUZZ_CHECK(video.title.size() <= kMaxPlaylistTitleLength);
      FUZZ_CHECK(!video.title.contains(u'\n'));
      PlaylistRowText(video);
    }
  }
  if (const std::optional<YtDlpMedia> media = ChooseYtDlpMedia(json, QStringLiteral("0"))) {
    FUZZ_CHECK(media->thumbnail.isEmpty() || IsWebAddress(media->thumbnail));
  }
  const QString page = QString::fromUtf8(json);
  const QString picture = PageThumbnail(page, QStringLiteral("http://site.example/a/b.html"));
  FUZZ_CHECK(picture.isEmpty() || IsWebAddress(picture));
  // Any bytes as WebVTT: SubRip cues numbered from 1, or nothing.
  const QByteArray srt = VttToSrt(json);
  FUZZ_CHECK(srt.isEmpty() || (srt.startsWith("1\r\n") && srt.endsWith("\r\n\r\n")));
  if (const std::optional<SubtitleTrack> track =
          ChooseSubtitles(QJsonDocument::fromJson(json).object(), QStringLiteral("es"))) {
    FUZZ_CHECK(IsWebAddress(track->address));
    FUZZ_CHECK(track->format == u"srt" || track->format == u"vtt");
  }
  const QString from_pattern = PatternThumbnail(QStringLiteral("http://i.example/{id}.jpg"), page);
  FUZZ_CHECK(from_pattern.isEmpty() || IsWebAddress(from_pattern));
  return 0;
}
