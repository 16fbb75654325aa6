/*
 * Takes a page address to the signals that tell a pass what to fetch next. Resolve() requests the
 * page, its bytes gather in page_bytes_, and OnPageEnded() turns them into page_text_, on which
 * Dispatch() runs the YouTube extractor, the scan for embedded videos or a site's own extractor,
 * chosen by site_key_. The later answers (an extractor's extra requests, video information,
 * yt-dlp) come back through signals and continue from the same members, so one resolver serves one
 * pass at a time. NewPass() belongs before the first Resolve() of a pass: it renews yt-dlp's
 * single try and outdates answers still queued.
 */
#include "download/page_resolver.h"

#include <utility>

#include <QFile>

#include "common/ansi_text.h"
#include "common/paths.h"
#include "download/download_log.h"
#include "download/saved_files.h"
#include "download/site_table.h"
#include "download/temp_files.h"
#include "download/thumbnails.h"
#include "download/youtube_extractor.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"

namespace {

// A page is read whole into memory; anything larger is no web page but a file. An extractor's
// second answer is held to the same bound.
constexpr qsizetype kMaxPageBytes = 64 * 1024 * 1024;

// Appends what `control` has of its body to `bytes`, never more than kMaxPageBytes + 1 in all;
// false once the bound is passed.
bool ReadBounded(TransferControl& control, QByteArray& bytes) {
  // Asks for one byte beyond the bound, so a body of exactly 64 MiB passes while a longer one
  // shows itself by that extra byte. With 64 MiB already held, the request is for 1 byte.
  bytes += control.GetChunkBytes(kMaxPageBytes + 1 - bytes.size());
  return bytes.size() <= kMaxPageBytes;
}

bool IsSuccess(int status) { return status >= 200 && status < 300; }

}  // namespace

// Connects everything once; the handlers then serve every later request, which is why they read
// the current members and capture no address of their own.
PageResolver::PageResolver(AppContext& context, const PassTimings& timings, QObject* parent)
    : QObject(parent),
      context_(context),
      page_fetch_(*context.network),
      video_info_fetch_(*context.network),
      extractor_fetch_(*context.network) {
  // Children, so the window's controls are found by name; members go before the parent's
  // children are deleted, so nothing is deleted twice.
  page_fetch_.setObjectName(QStringLiteral("Inet2"));
  video_info_fetch_.setObjectName(QStringLiteral("Inet4"));
  // The list's type is spelled out because its elements point to different classes, from which no
  // common type would be deduced.
  for (QObject* child : std::initializer_list<QObject*>{
           &page_fetch_, &video_info_fetch_, &extractor_fetch_, &extractor_fetch_limit_, &ytdlp_}) {
    child->setParent(this);
  }

  // One expiry per start: AdvanceSiteExtractor() starts it again for every request, so the limit
  // holds for each request and not for the extractor's whole run.
  extractor_fetch_limit_.setSingleShot(true);
  extractor_fetch_limit_.setInterval(timings.extractor_fetch_limit_ms);
  connect(&extractor_fetch_limit_, &QTimer::timeout, this, [this] {
    qCInfo(lcDownload) << "an extractor's request ran out of time";
    // The request is cancelled before the extractor is told, so the control is free when the run
    // asks for its next address.
    extractor_fetch_.Cancel();
    AnswerExtractor(std::nullopt);
  });
  ytdlp_.SetLimits({timings.ytdlp_info_limit_ms, timings.ytdlp_silence_limit_ms});
  connect(&ytdlp_, &YtDlpResolver::Resolved, this, &PageResolver::OnYtDlpResolved);
  connect(&ytdlp_, &YtDlpResolver::PlaylistResolved, this, &PageResolver::OnPlaylistResolved);
  // The reason goes to the log alone; the signal carries none.
  connect(&ytdlp_, &YtDlpResolver::NotResolved, this, [this](const QString& reason) {
    qCInfo(lcDownload) << "yt-dlp found nothing:" << WithoutUserInfo(reason);
    Q_EMIT YtDlpFoundNothing();
  });
  connect(&ytdlp_, &YtDlpResolver::Downloaded, this, &PageResolver::YtDlpDownloaded);

  connect(&page_fetch_, &TransferControl::StateChanged, this, &PageResolver::OnPageState);
  connect(&page_fetch_, &TransferControl::BodyBytesAvailable, this, &PageResolver::OnPageBody);
  connect(&page_fetch_, &TransferControl::BodyEnded, this, &PageResolver::OnPageEnded);
  connect(&video_info_fetch_, &TransferControl::StateChanged, this,
          &PageResolver::OnVideoInfoState);
  connect(&video_info_fetch_, &TransferControl::BodyBytesAvailable, this,
          [this] { info_bytes_ += video_info_fetch_.GetChunkBytes(kMaxPageBytes); });
  connect(&video_info_fetch_, &TransferControl::BodyEnded, this, &PageResolver::OnVideoInfoEnded);
  connect(&extractor_fetch_, &TransferControl::StateChanged, this,
          &PageResolver::OnExtractorFetchState);
  connect(&extractor_fetch_, &TransferControl::BodyBytesAvailable, this,
          &PageResolver::OnExtractorFetchBody);
  connect(&extractor_fetch_, &TransferControl::BodyEnded, this,
          &PageResolver::OnExtractorFetchEnded);
}

PageResolver::~PageResolver() = default;

void PageResolver::SetDisplaySink(std::function<void(DownloadDisplay, const QString&)> sink) {
  ytdlp_.SetDisplaySink(std::move(sink));
}

// Raising the number is what disarms an advance still queued by AnswerExtractor(): one posted in
// pass 4 finds 5 here and does nothing. Running requests are not stopped by this; Cancel() does
// that.
void PageResolver::NewPass() {
  ++pass_id_;
  ytdlp_tried_ = false;
}

// The site key is worked out before the request because it selects the request's headers. The
// buffer is emptied first, as a cancelled page may have left bytes in it. A repeated Resolve()
// without NewPass() does not give yt-dlp a second try.
void PageResolver::Resolve(const QString& page_address) {
  page_address_ = page_address;
  site_key_ = SiteKeyFor(page_address_);
  page_bytes_.clear();
  page_fetch_.Execute(page_address_, QStringLiteral("GET"), QString(),
                      PageRequestHeaders(site_key_));
}

// Only the error state matters here; a page that arrives is reported through BodyBytesAvailable
// and BodyEnded.
void PageResolver::OnPageState(int state) {
  if (state != TransferControl::kError) return;
  qCDebug(lcDownload) << "the page" << WithoutUserInfo(page_address_)
                      << "could not be fetched:" << WithoutUserInfo(page_fetch_.ResponseInfo());
  Q_EMIT Failed(page_fetch_.ResponseInfo());
}

void PageResolver::OnPageBody() {
  if (ReadBounded(page_fetch_, page_bytes_)) return;
  qCDebug(lcDownload) << "the page passed" << kMaxPageBytes << "bytes";
  // Cancelled before the signal goes out, since a slot may react to NothingFound by starting other
  // work, such as TryYtDlp().
  page_fetch_.Cancel();
  page_bytes_.clear();
  Q_EMIT NothingFound();
}

// Fetches what the control still holds at the end, so the bound has to be checked once more. No
// Cancel() is needed on this path, the body being over.
void PageResolver::OnPageEnded() {
  if (!ReadBounded(page_fetch_, page_bytes_)) {
    qCDebug(lcDownload) << "the page passed" << kMaxPageBytes << "bytes";
    page_bytes_.clear();
    Q_EMIT NothingFound();
    return;
  }
  // An error page is searched like any other; most hold no video.
  if (!IsSuccess(page_fetch_.StatusCode())) {
    qCDebug(lcDownload) << "the page" << WithoutUserInfo(page_address_) << "was answered"
                        << WithoutUserInfo(page_fetch_.ResponseInfo());
  }
  // The scratch copy of the page: its bytes as received and a line end.
  page_bytes_ += "\r\n";
  // A scratch copy, replaced by every page: not worth a wait for the disk on the window's
  // thread, as a synced save would be.
  QFile copy(WritableFile(kPageCopyFile));
  // The write is tried only when the file opened, and a short write counts as a failure too.
  // Either is just logged: the pass goes on from the bytes in memory.
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      copy.write(page_bytes_) != page_bytes_.size()) {
    qCWarning(lcDownload) << "could not write the copy of the page" << kPageCopyFile;
  }
  // The page is read as UTF-8, unlike the answers to extractors and information requests, which go
  // through FromAnsi(). The line end added above is part of the text as well.
  page_text_ = QString::fromUtf8(page_bytes_);
  page_bytes_.clear();
  // Reported ahead of Dispatch(), because the scan for embedded videos may replace page_address_
  // and the picture belongs to the address just fetched.
  if (const QString thumbnail = PageThumbnail(page_text_, page_address_); !thumbnail.isEmpty()) {
    Q_EMIT ThumbnailKnown(page_address_, thumbnail);
  }
  // Dispatch() can emit the ending signal before it returns, so the arrival has to be announced
  // first.
  Q_EMIT PageArrived();
  Dispatch();
}

// Every key other than these two goes to the site extractors, where a key without an extractor
// ends in NothingFound.
void PageResolver::Dispatch() {
  if (site_key_ == u"youtube") {
    RunYouTubeExtractor();
  } else if (site_key_ == u"todaspaginas") {
    ScanEmbeddedVideos();
  } else {
    RunSiteExtractor();
  }
}

void PageResolver::RunYouTubeExtractor() {
  // The quality is passed by address, so the extractor can change it; SuffixFor() and TryYtDlp()
  // read the same member afterwards.
  const YouTubeChoice choice = ExtractYouTube(page_text_, &youtube_quality_);
  if (!choice.video_address) {
    // Without a format map the old address would be fetched again: say so instead.
    qCDebug(lcDownload) << "the YouTube page holds no format map";
    Q_EMIT NothingFound();
    return;
  }
  ResolvedVideo video;
  video.address = *choice.video_address;
  video.title = choice.video_title;
  video.announce = true;
  Q_EMIT Found(video);
}

// Start() gives an empty optional when no extractor takes the page; otherwise the run lives in
// site_run_ until it has an outcome or Cancel() drops it.
void PageResolver::RunSiteExtractor() {
  site_run_ = SiteExtractorRun::Start(site_key_, page_text_, page_address_);
  if (!site_run_) {
    qCDebug(lcDownload) << "no extractor takes the page of" << site_key_;
    Q_EMIT NothingFound();
    return;
  }
  AdvanceSiteExtractor();
}

// One turn of the extractor's loop. While Advance() returns false the run wants another document:
// it is requested here, AnswerExtractor() hands it over and calls this again, as many times as the
// run needs. Once it returns true the outcome is turned into signals.
void PageResolver::AdvanceSiteExtractor() {
  if (!site_run_->Advance()) {
    // The pass waits in this state until the answer (or its failure) comes.
    extractor_bytes_.clear();
    extractor_fetch_.Execute(site_run_->AwaitedAddress());
    extractor_fetch_limit_.start();
    return;
  }
  const ExtractorOutcome outcome = site_run_->Outcome();
  // The outcome is already copied out. Dropping the run before any signal means slots see
  // AwaitingExtractorAnswer() as false and can start another Resolve().
  site_run_.reset();
  // Has to precede the ending signal: the Found() calls below leave address and title unset, which
  // means the ones the pass already has.
  if (outcome.video_address || outcome.video_title) {
    Q_EMIT VideoNamed(outcome.video_address, outcome.video_title);
  }
  ResolvedVideo video;
  switch (outcome.end) {
    case ExtractorEnd::kStartTransfer:
      Q_EMIT Found(video);
      return;
    case ExtractorEnd::kDeferredStart:
      // The receiver does the waiting; nothing is timed here.
      video.fetch = ResolvedVideo::Fetch::kMainDeferred;
      Q_EMIT Found(video);
      return;
    case ExtractorEnd::kStreamRequest:
      video.fetch = ResolvedVideo::Fetch::kSecond;
      video.headers = outcome.stream_headers;
      Q_EMIT Found(video);
      return;
    case ExtractorEnd::kRestart:
      // Nothing is fetched here; the pass continues only when the receiver calls Resolve() again.
      Q_EMIT RestartAt(outcome.page_address);
      return;
    case ExtractorEnd::kNothingFound:
      qCDebug(lcDownload) << "the extractor of" << site_key_ << "found no video";
      Q_EMIT NothingFound();
      return;
  }
}

// A failed second request does not end the pass as a failed page does. The extractor gets an empty
// answer and decides the outcome itself.
void PageResolver::OnExtractorFetchState(int state) {
  if (state != TransferControl::kError) return;
  qCInfo(lcDownload) << "an extractor's request failed:"
                     << WithoutUserInfo(extractor_fetch_.ResponseInfo());
  AnswerExtractor(std::nullopt);
}

void PageResolver::OnExtractorFetchBody() {
  if (ReadBounded(extractor_fetch_, extractor_bytes_)) return;
  qCInfo(lcDownload) << "an extractor's answer passed" << kMaxPageBytes << "bytes";
  extractor_fetch_.Cancel();
  AnswerExtractor(std::nullopt);
}

void PageResolver::OnExtractorFetchEnded() {
  const int status = extractor_fetch_.StatusCode();
  // The rest of the body is read before the status is judged. Unlike a page, an answer with an
  // error status is not searched but passed on as no answer.
  if (!ReadBounded(extractor_fetch_, extractor_bytes_) || !IsSuccess(status)) {
    qCInfo(lcDownload) << "an extractor's request was answered" << status;
    AnswerExtractor(std::nullopt);
    return;
  }
  AnswerExtractor(FromAnsi(extractor_bytes_));
}

void PageResolver::AnswerExtractor(std::optional<QString> body) {
  extractor_fetch_limit_.stop();
  extractor_bytes_.clear();
  // Cancel() may have dropped the run while its request was ending; there is then no one to
  // answer.
  if (!site_run_) return;
  site_run_->Answer(std::move(body));
  const quint64 pass = pass_id_;
  // The delay of 0 lets the control finish emitting its signal before AdvanceSiteExtractor() may
  // call Execute() on that same control. With this object as context, the call is dropped if the
  // resolver is deleted first.
  QTimer::singleShot(0, this, [this, pass] {
    // A close in between has ended the pass and dropped the run.
    if (pass == pass_id_ && site_run_) AdvanceSiteExtractor();
  });
}

// The try counts as used only once a program is found, so a refusal for missing settings leaves
// ytdlp_tried_ as it was. The address asked for is the current page_address_, which is the watch
// page if the scan moved there.
bool PageResolver::TryYtDlp() {
  if (ytdlp_tried_ || !context_.host_setting) return false;
  ytdlp_program_ = YtDlpProgram(
      context_.host_setting(QStringLiteral("resolver"), QStringLiteral("YtDlpProgram")),
      context_.host_setting(QStringLiteral("resolver"), QStringLiteral("YtDlpFallback")));
  if (ytdlp_program_.isEmpty()) return false;
  ytdlp_tried_ = true;
  ytdlp_.Resolve(ytdlp_program_, page_address_, youtube_quality_);
  return true;
}

// Swaps the container but keeps the mark before it: "-HQ.flv" with ".webm" gives "-HQ.webm". The
// extension must bring its own dot. When the site's suffix does not end in ".flv", the extension
// stands alone.
QString PageResolver::SuffixFor(const QString& extension) const {
  const QString by_site = SavedFileSuffix(site_key_, youtube_quality_, Channel::kMain);
  return by_site.endsWith(u".flv") ? by_site.chopped(4) + extension : extension;
}

void PageResolver::OnYtDlpResolved(const YtDlpMedia& media) {
  ResolvedVideo video;
  video.by_ytdlp = true;
  video.title = media.title;
  video.suffix = SuffixFor(media.extension);
  video.announce = true;
  video.subtitles = media.subtitles;
  if (!media.thumbnail.isEmpty()) Q_EMIT ThumbnailKnown(page_address_, media.thumbnail);
  // With kProgram the media has a direct address, and fetch keeps its default, the main channel.
  // Otherwise only the format is passed on, and the receiver is expected to come back through
  // FetchWithYtDlp().
  if (media.fetch == YtDlpMedia::Fetch::kProgram) {
    video.address = media.address;
    video.headers = media.headers;
  } else {
    video.fetch = ResolvedVideo::Fetch::kYtDlp;
    video.ytdlp_format = media.format;
  }
  Q_EMIT Found(video);
}

// Fills the same list as the embedded videos, with rows numbered from 1. A playlist without videos
// still ends the pass, with a count of 0.
void PageResolver::OnPlaylistResolved(const YtDlpPlaylist& playlist) {
  Q_EMIT FoundVideosCleared();
  for (qsizetype i = 0; i < playlist.videos.size(); ++i) {
    const PlaylistVideo& video = playlist.videos[i];
    if (!video.thumbnail.isEmpty()) Q_EMIT ThumbnailKnown(video.address, video.thumbnail);
    Q_EMIT FoundVideoAdded(PlaylistRowText(video), static_cast<int>(i + 1), video.address);
  }
  Q_EMIT FoundVideosListed(
      RuntimeText(RuntimeTextKey::kEncontrados, {QString::number(playlist.videos.size())}));
}

// Relies on an earlier TryYtDlp() that returned true, which is what sets ytdlp_program_.
void PageResolver::FetchWithYtDlp(const QString& format, const QString& target_file) {
  ytdlp_.Download(ytdlp_program_, page_address_, format, target_file);
}

QString PageResolver::YoutubeHost() const {
  return context_.host_setting
             ? context_.host_setting(QStringLiteral("hosts"), QStringLiteral("YoutubeHost"))
             : QString();
}

// Three ways on: no video ends the search, a single one sends the pass to its watch page, and
// several are looked up one after the other for the list.
void PageResolver::ScanEmbeddedVideos() {
  Q_EMIT FoundVideosCleared();
  found_video_ids_ = FindEmbeddedVideoIds(page_text_, YoutubeHost());
  if (found_video_ids_.isEmpty()) {
    qCDebug(lcDownload) << "the page embeds no video";
    Q_EMIT NothingFound();
  } else if (found_video_ids_.size() == 1) {
    page_address_ = WatchAddress(YoutubeHost(), found_video_ids_.front());
    Q_EMIT PageMoved(page_address_);
    // With this key the next OnPageEnded() leads to RunYouTubeExtractor(), so the scan cannot run
    // a second time on the watch page.
    site_key_ = QStringLiteral("youtube");
    page_bytes_.clear();
    page_fetch_.Execute(page_address_);
  } else {
    // Counts from 1, as the list's rows do; the id is therefore taken at index - 1.
    found_video_index_ = 1;
    RequestVideoInfo();
  }
}

void PageResolver::RequestVideoInfo() {
  info_bytes_.clear();
  video_info_fetch_.Execute(
      VideoInfoAddress(YoutubeHost(), found_video_ids_[found_video_index_ - 1]));
}

// A request that fails outright ends the chain, and rows already added stay. An answer with an
// error status is merely logged in OnVideoInfoEnded(), and the next video is still asked for.
void PageResolver::OnVideoInfoState(int state) {
  if (state != TransferControl::kError) return;
  qCDebug(lcDownload) << "the information of a found video could not be fetched:"
                      << WithoutUserInfo(video_info_fetch_.ResponseInfo());
  // The chain stops here; the window must not stay busy behind it.
  Q_EMIT Failed(video_info_fetch_.ResponseInfo());
}

void PageResolver::OnVideoInfoEnded() {
  if (!IsSuccess(video_info_fetch_.StatusCode())) {
    qCDebug(lcDownload) << "the information of a found video was answered"
                        << WithoutUserInfo(video_info_fetch_.ResponseInfo());
  }
  info_bytes_ += video_info_fetch_.GetChunkBytes(kMaxPageBytes);
  // Each answer replaces the page's text, so PageText() returns the latest information answer from
  // here on.
  page_text_ = FromAnsi(info_bytes_);
  info_bytes_.clear();
  // A video without a title gets no row but keeps its number and is counted in the caption: of
  // three videos with the second unnamed, rows 1 and 3 appear and the count is 3.
  if (const std::optional<QString> title = VideoInfoTitle(page_text_)) {
    Q_EMIT FoundVideoAdded(*title, found_video_index_,
                           WatchAddress(YoutubeHost(), found_video_ids_[found_video_index_ - 1]));
  }
  if (found_video_index_ < found_video_ids_.size()) {
    ++found_video_index_;
    RequestVideoInfo();
    return;
  }
  // The pass itself fetches none of them: the found-videos list takes over.
  Q_EMIT FoundVideosListed(
      RuntimeText(RuntimeTextKey::kEncontrados, {QString::number(found_video_ids_.size())}));
}

// The limit is stopped first so that it cannot answer for a cancelled request. The pass number
// stays the same; an advance already queued is stopped by the missing site_run_.
void PageResolver::Cancel() {
  extractor_fetch_limit_.stop();
  page_fetch_.Cancel();
  video_info_fetch_.Cancel();
  // An extractor waiting for its second answer stops waiting; nothing resumes it.
  extractor_fetch_.Cancel();
  site_run_.reset();
  ytdlp_.Cancel();
}
