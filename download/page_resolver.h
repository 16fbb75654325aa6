#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "download/displays.h"
#include "download/extractors/site_extractors.h"
#include "download/pass_timings.h"
#include "download/ytdlp_resolver.h"
#include "net/transfer_control.h"

struct AppContext;

// What a page leads to: the video to fetch, and how.
struct ResolvedVideo {
  enum class Fetch {
    kMain,          // the main channel, now
    kMainDeferred,  // the main channel, after the extractor's wait (Timer2)
    kSecond,        // the second channel, with `headers` as its request lines
    kYtDlp,         // yt-dlp fetches it itself, in `ytdlp_format`
  };
  Fetch fetch = Fetch::kMain;
  // When missing, the address or title the pass has.
  std::optional<QString> address;
  std::optional<QString> title;
  // yt-dlp's answer: the request lines of the main channel and the saved name's suffix. The
  // extractors leave both as the pass has them.
  bool by_ytdlp = false;
  QString headers;  // by_ytdlp: for the main channel; kSecond: the stream's request lines
  QString suffix;
  QString ytdlp_format;
  QJsonObject subtitles;  // by_ytdlp: yt-dlp's "subtitles"
  // The caption says the video is coming.
  bool announce = false;
};

// From a page address to the video it holds: the page fetch (Inet2), the extractor of its site
// with its second requests, the scan for embedded videos with their information requests
// (Inet4), and yt-dlp when none of them finds anything. Exactly one of Found, NothingFound,
// Failed, RestartAt or FoundVideosListed ends a Resolve(); PageArrived, PageMoved and
// VideoNamed may come before.
class PageResolver : public QObject {
  Q_OBJECT

 public:
  // Takes the network and host settings of `context`, which outlives the resolver.
  PageResolver(AppContext& context, const PassTimings& timings, QObject* parent = nullptr);
  ~PageResolver() override;

  // Where yt-dlp's progress goes.
  void SetDisplaySink(std::function<void(DownloadDisplay, const QString&)> sink);

  QString PageText() const { return page_text_; }
  QString SiteKey() const { return site_key_; }
  QString YouTubeQuality() const { return youtube_quality_; }
  void SetYouTubeQuality(const QString& quality) { youtube_quality_ = quality; }
  bool AwaitingExtractorAnswer() const { return site_run_.has_value(); }

  // A new pass: yt-dlp may be asked again, and answers meant for the last pass are dropped.
  void NewPass();
  // Fetches `page_address` and runs the extractor of its site.
  void Resolve(const QString& page_address);
  // After NothingFound: asks yt-dlp for the page, once a pass, when sites.ini allows it. False
  // when it is not asked; else Found or YtDlpFoundNothing follows.
  bool TryYtDlp();
  // yt-dlp fetches `format` of the page into `target_file`; YtDlpDownloaded follows.
  void FetchWithYtDlp(const QString& format, const QString& target_file);
  // Stops every request and yt-dlp; nothing more is reported.
  void Cancel();

  // The saved name's suffix for a container: the quality's mark, then the container.
  QString SuffixFor(const QString& extension) const;

 Q_SIGNALS:
  void Found(const ResolvedVideo& video);
  // An extractor named the video (either may be missing), whatever it ends with.
  void VideoNamed(const std::optional<QString>& address, const std::optional<QString>& title);
  void NothingFound();
  void YtDlpFoundNothing();
  // The page or an information request failed with `error_text`, to be shown.
  void Failed(const QString& error_text);
  // The extractor sends the pass through the whole request again, for `page_address`.
  void RestartAt(const QString& page_address);
  // The page is in; its extractor, or the scan for embedded videos, runs now.
  void PageArrived();
  // The pass goes on with the watch page of the one video the page embeds, fetched now.
  void PageMoved(const QString& page_address);
  // The found-videos list: emptied, one title per answer, and done with `caption` when
  // several videos were found.
  void FoundVideosCleared();
  void FoundVideoAdded(const QString& title, int index, const QString& watch_address);
  void FoundVideosListed(const QString& caption);
  void YtDlpDownloaded(bool ok, const QString& extension, const QString& error);
  // The picture of the video of `page_address`, as its page or yt-dlp names it: http or https.
  void ThumbnailKnown(const QString& page_address, const QString& thumbnail_address);

 private:
  void OnPageState(int state);
  void OnPageBody();
  void OnPageEnded();
  void Dispatch();
  void RunYouTubeExtractor();
  void RunSiteExtractor();
  void AdvanceSiteExtractor();
  void OnExtractorFetchState(int state);
  void OnExtractorFetchBody();
  void OnExtractorFetchEnded();
  // Hands the extractor its answer from the event loop, outside the control's signal.
  void AnswerExtractor(std::optional<QString> body);
  void ScanEmbeddedVideos();
  void RequestVideoInfo();
  void OnVideoInfoState(int state);
  void OnVideoInfoEnded();
  void OnYtDlpResolved(const YtDlpMedia& media);
  void OnPlaylistResolved(const YtDlpPlaylist& playlist);
  QString YoutubeHost() const;

  AppContext& context_;
  TransferControl page_fetch_;        // Inet2
  TransferControl video_info_fetch_;  // Inet4
  TransferControl extractor_fetch_;   // an extractor's second request
  QTimer extractor_fetch_limit_;
  YtDlpResolver ytdlp_;

  QString page_address_;
  QByteArray page_bytes_;
  QString page_text_;
  QString site_key_;
  QString youtube_quality_;
  QStringList found_video_ids_;
  int found_video_index_ = 0;
  QByteArray info_bytes_;
  std::optional<SiteExtractorRun> site_run_;
  QByteArray extractor_bytes_;
  // The yt-dlp fallback of this pass: asked at most once, and which program.
  bool ytdlp_tried_ = false;
  QString ytdlp_program_;
  quint64 pass_id_ = 0;  // counts passes, so an answer that outlived its pass changes nothing
};
