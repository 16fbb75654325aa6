#include "download/download_session.h"

#include <utility>

#include <QDateTime>
#include <QFile>

#include "common/ansi_text.h"
#include "common/paths.h"
#include "common/user_prompts.h"
#include "download/download_log.h"
#include "download/saved_files.h"
#include "download/site_table.h"
#include "download/temp_files.h"
#include "download/youtube_extractor.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"

namespace {

// A page is read whole into memory; anything larger is no web page but a file. An extractor's
// second answer is held to the same bound.
constexpr qsizetype kMaxPageBytes = 64 * 1024 * 1024;

// Appends what `control` has of its body to `bytes`, never more than kMaxPageBytes + 1 in all;
// false once the bound is passed.
bool ReadBounded(TransferControl& control, QByteArray& bytes) {
  bytes += control.GetChunkBytes(kMaxPageBytes + 1 - bytes.size());
  return bytes.size() <= kMaxPageBytes;
}

}  // namespace

DownloadSession::DownloadSession(AppContext& context, PassTimings timings, QObject* parent)
    : QObject(parent),
      context_(context),
      main_channel_(*context.network),
      page_fetch_(*context.network),
      second_channel_(*context.network),
      video_info_fetch_(*context.network),
      extractor_fetch_(*context.network),
      main_transfer_(main_channel_, Channel::kMain),
      second_transfer_(second_channel_, Channel::kSecond),
      temp_file_name_(kFirstTransferFile) {
  // Children, so the window's controls are found by name; members go before the parent's
  // children are deleted, so nothing is deleted twice.
  main_channel_.setObjectName(QStringLiteral("Inet1"));
  page_fetch_.setObjectName(QStringLiteral("Inet2"));
  second_channel_.setObjectName(QStringLiteral("Inet3"));
  video_info_fetch_.setObjectName(QStringLiteral("Inet4"));
  for (QObject* child : std::initializer_list<QObject*>{
           &main_channel_, &page_fetch_, &second_channel_, &video_info_fetch_, &extractor_fetch_,
           &main_transfer_, &second_transfer_, &saver_, &play_while_loading_timer_,
           &deferred_start_timer_, &extractor_fetch_limit_, &ytdlp_}) {
    child->setParent(this);
  }

  play_while_loading_timer_.setObjectName(QStringLiteral("Timer1"));
  play_while_loading_timer_.setSingleShot(true);
  play_while_loading_timer_.setInterval(timings.play_while_loading_ms);
  connect(&play_while_loading_timer_, &QTimer::timeout, this, &DownloadSession::PlayWhileLoading);
  connect(&saver_, &DownloadSaver::Finished, this, &DownloadSession::OnSaveFinished);
  deferred_start_timer_.setObjectName(QStringLiteral("Timer2"));
  deferred_start_timer_.setSingleShot(true);
  deferred_start_timer_.setInterval(timings.deferred_start_ms);
  connect(&deferred_start_timer_, &QTimer::timeout, this, &DownloadSession::StartTransfer);
  extractor_fetch_limit_.setSingleShot(true);
  extractor_fetch_limit_.setInterval(timings.extractor_fetch_limit_ms);
  connect(&extractor_fetch_limit_, &QTimer::timeout, this, [this] {
    qCInfo(lcDownload) << "an extractor's request ran out of time";
    extractor_fetch_.Cancel();
    AnswerExtractor(std::nullopt);
  });
  main_transfer_.SetSpeedTimes(timings.speed_sample_ms, timings.speed_display_ms);
  main_transfer_.SetRetryDelays(timings.resume_delays_ms);
  second_transfer_.SetRetryDelays(timings.resume_delays_ms);

  const auto sink = [this](DownloadDisplay display, const QString& text) {
    SetDisplay(display, text);
  };
  main_transfer_.SetDisplaySink(sink);
  second_transfer_.SetDisplaySink(sink);
  ytdlp_.SetDisplaySink(sink);
  ytdlp_.SetLimits({timings.ytdlp_info_limit_ms, timings.ytdlp_silence_limit_ms});
  connect(&ytdlp_, &YtDlpResolver::Resolved, this, &DownloadSession::OnYtDlpResolved);
  connect(&ytdlp_, &YtDlpResolver::NotResolved, this, [this](const QString& reason) {
    qCInfo(lcDownload) << "yt-dlp found nothing:" << reason;
    if (pass_running_) ShowNothingFound();
  });
  connect(&ytdlp_, &YtDlpResolver::Downloaded, this, &DownloadSession::OnYtDlpDownloaded);
  connect(&main_transfer_, &FileTransfer::Finished, this,
          [this](FileTransfer::Outcome outcome, const QString& error) {
            OnTransferFinished(Channel::kMain, outcome, error);
          });
  connect(&second_transfer_, &FileTransfer::Finished, this,
          [this](FileTransfer::Outcome outcome, const QString& error) {
            OnTransferFinished(Channel::kSecond, outcome, error);
          });

  connect(&page_fetch_, &TransferControl::StateChanged, this, &DownloadSession::OnPageState);
  connect(&page_fetch_, &TransferControl::BodyBytesAvailable, this, &DownloadSession::OnPageBody);
  connect(&page_fetch_, &TransferControl::BodyEnded, this, &DownloadSession::OnPageEnded);
  connect(&video_info_fetch_, &TransferControl::StateChanged, this,
          &DownloadSession::OnVideoInfoState);
  connect(&video_info_fetch_, &TransferControl::BodyBytesAvailable, this,
          [this] { info_bytes_ += video_info_fetch_.GetChunkBytes(kMaxPageBytes); });
  connect(&video_info_fetch_, &TransferControl::BodyEnded, this,
          &DownloadSession::OnVideoInfoEnded);
  connect(&extractor_fetch_, &TransferControl::StateChanged, this,
          &DownloadSession::OnExtractorFetchState);
  connect(&extractor_fetch_, &TransferControl::BodyBytesAvailable, this,
          &DownloadSession::OnExtractorFetchBody);
  connect(&extractor_fetch_, &TransferControl::BodyEnded, this,
          &DownloadSession::OnExtractorFetchEnded);
}

DownloadSession::~DownloadSession() = default;

void DownloadSession::SetPageAddress(const QString& address) {
  if (address == page_address_) return;
  page_address_ = address;
  Q_EMIT PageAddressChanged(address);
}

void DownloadSession::SetVideoAddress(const QString& address) {
  if (address == video_address_) return;
  video_address_ = address;
  Q_EMIT VideoAddressChanged(address);
}

void DownloadSession::SetVideoTitle(const QString& title) {
  QString cleaned = title;
  cleaned.replace(u'\t', u' ').replace(u'\n', u' ');
  // The extractors cut titles at fixed offsets, which can split a character pair (an emoji):
  // the half left over is no character at all, so it goes.
  QString whole;
  whole.reserve(cleaned.size());
  for (qsizetype i = 0; i < cleaned.size(); ++i) {
    const QChar c = cleaned[i];
    if (c.isHighSurrogate() && i + 1 < cleaned.size() && cleaned[i + 1].isLowSurrogate()) {
      whole += c;
      whole += cleaned[++i];
    } else if (!c.isSurrogate()) {
      whole += c;
    }
  }
  cleaned = whole;
  video_title_ = cleaned.trimmed();
  SetDisplay(DownloadDisplay::kLabel8, video_title_);
}

QString DownloadSession::DisplayText(DownloadDisplay display) const {
  return displays_[static_cast<int>(display)];
}

void DownloadSession::SetDisplay(DownloadDisplay display, const QString& text) {
  QString& shown = displays_[static_cast<int>(display)];
  if (shown == text) return;
  shown = text;
  Q_EMIT DisplayChanged(display, text);
}

QString DownloadSession::TempFile() const { return WritableFile(temp_file_name_); }

void DownloadSession::BeginPass() {
  transfer_cancelled_ = false;
  if (pass_running_) return;
  ++pass_id_;
  pass_running_ = true;
  ytdlp_tried_ = false;
  transfer_headers_.clear();
  saved_suffix_.clear();
  Q_EMIT PassRunningChanged(true);
  Q_EMIT CaptionChanged(RuntimeText(RuntimeTextKey::kEsper));
}

void DownloadSession::EndPass() {
  if (!pass_running_) return;
  pass_running_ = false;
  Q_EMIT PassRunningChanged(false);
  Q_EMIT CaptionChanged(QString());
}

void DownloadSession::EndPassWith(PassOutcome outcome) {
  if (!pass_running_) return;
  EndPass();
  Q_EMIT PassEnded(outcome);
}

void DownloadSession::RequestDownload() {
  if (pass_running_) return;
  // A pasted address often carries blanks or a line end around it.
  SetPageAddress(page_address_.trimmed());
  BeginPass();
  // The page fetch removes the fetched files, one of which the save may still be copying.
  if (Saving()) {
    fetch_after_save_ = true;
    return;
  }
  FetchPage();
}

void DownloadSession::FetchPage() {
  RemoveTransferFiles();
  // A player may still hold the first name; the other one is then free.
  temp_file_name_ =
      QFile::exists(WritableFile(kFirstTransferFile)) ? kSecondTransferFile : kFirstTransferFile;
  site_key_ = SiteKeyFor(page_address_);
  page_bytes_.clear();
  page_fetch_.Execute(page_address_, QStringLiteral("GET"), QString(),
                      PageRequestHeaders(site_key_));
}

void DownloadSession::OnPageState(int state) {
  if (state == TransferControl::kError) {
    ShowError(page_fetch_.ResponseInfo());
    EndPassWith(PassOutcome::kFailed);
  }
}

void DownloadSession::OnPageBody() {
  if (ReadBounded(page_fetch_, page_bytes_)) return;
  page_fetch_.Cancel();
  page_bytes_.clear();
  NothingFound();
}

void DownloadSession::OnPageEnded() {
  if (!ReadBounded(page_fetch_, page_bytes_)) {
    page_bytes_.clear();
    NothingFound();
    return;
  }
  // The scratch copy of the page: its bytes as received and a line end.
  page_bytes_ += "\r\n";
  // A scratch copy, replaced by every page: not worth a wait for the disk on the window's
  // thread, as a synced save would be.
  QFile copy(WritableFile(kPageCopyFile));
  if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
      copy.write(page_bytes_) != page_bytes_.size()) {
    qCWarning(lcDownload) << "could not write the copy of the page" << kPageCopyFile;
  }
  page_text_ = QString::fromUtf8(page_bytes_);
  page_bytes_.clear();
  Dispatch();
}

void DownloadSession::Dispatch() {
  if (site_key_ == u"youtube") {
    RunYouTubeExtractor();
  } else if (site_key_ == u"todaspaginas") {
    ScanEmbeddedVideos();
  } else {
    RunSiteExtractor();
  }
}

void DownloadSession::RunYouTubeExtractor() {
  const YouTubeChoice choice = ExtractYouTube(page_text_, &youtube_quality_);
  if (!choice.video_address) {
    // Without a format map the old address would be fetched again: say so instead.
    NothingFound();
    return;
  }
  SetVideoAddress(*choice.video_address);
  SetVideoTitle(choice.video_title);
  Q_EMIT CaptionChanged(RuntimeText(RuntimeTextKey::kDescar));
  StartTransfer();
}

void DownloadSession::RunSiteExtractor() {
  site_run_ = SiteExtractorRun::Start(site_key_, page_text_, page_address_);
  if (!site_run_) {
    NothingFound();
    return;
  }
  AdvanceSiteExtractor();
}

void DownloadSession::AdvanceSiteExtractor() {
  if (!site_run_->Advance()) {
    // The pass waits in this state until the answer (or its failure) comes.
    extractor_bytes_.clear();
    extractor_fetch_.Execute(site_run_->AwaitedAddress());
    extractor_fetch_limit_.start();
    return;
  }
  const ExtractorOutcome outcome = site_run_->Outcome();
  site_run_.reset();
  if (outcome.video_address) SetVideoAddress(*outcome.video_address);
  if (outcome.video_title) SetVideoTitle(*outcome.video_title);
  switch (outcome.end) {
    case ExtractorEnd::kStartTransfer:
      StartTransfer();
      return;
    case ExtractorEnd::kDeferredStart:
      DeferredStart();
      return;
    case ExtractorEnd::kStreamRequest:
      StreamRequest(outcome.stream_headers);
      return;
    case ExtractorEnd::kRestart:
      // The YouTube page of the same video, through the whole request again.
      SetPageAddress(outcome.page_address);
      FetchPage();
      return;
    case ExtractorEnd::kNothingFound:
      NothingFound();
      return;
  }
}

void DownloadSession::OnExtractorFetchState(int state) {
  if (state != TransferControl::kError) return;
  qCInfo(lcDownload) << "an extractor's request failed:" << extractor_fetch_.ResponseInfo();
  AnswerExtractor(std::nullopt);
}

void DownloadSession::OnExtractorFetchBody() {
  if (ReadBounded(extractor_fetch_, extractor_bytes_)) return;
  qCInfo(lcDownload) << "an extractor's answer passed" << kMaxPageBytes << "bytes";
  extractor_fetch_.Cancel();
  AnswerExtractor(std::nullopt);
}

void DownloadSession::OnExtractorFetchEnded() {
  const int status = extractor_fetch_.StatusCode();
  if (!ReadBounded(extractor_fetch_, extractor_bytes_) || status < 200 || status >= 300) {
    qCInfo(lcDownload) << "an extractor's request was answered" << status;
    AnswerExtractor(std::nullopt);
    return;
  }
  AnswerExtractor(FromAnsi(extractor_bytes_));
}

void DownloadSession::AnswerExtractor(std::optional<QString> body) {
  extractor_fetch_limit_.stop();
  extractor_bytes_.clear();
  if (!site_run_) return;
  site_run_->Answer(std::move(body));
  const quint64 pass = pass_id_;
  QTimer::singleShot(0, this, [this, pass] {
    // A close in between has ended the pass and dropped the run.
    if (pass == pass_id_ && site_run_) AdvanceSiteExtractor();
  });
}

void DownloadSession::NothingFound() {
  if (!ytdlp_tried_ && pass_running_ && context_.host_setting) {
    ytdlp_program_ = YtDlpProgram(
        context_.host_setting(QStringLiteral("resolver"), QStringLiteral("YtDlpProgram")),
        context_.host_setting(QStringLiteral("resolver"), QStringLiteral("YtDlpFallback")));
    if (!ytdlp_program_.isEmpty()) {
      ytdlp_tried_ = true;
      ytdlp_.Resolve(ytdlp_program_, page_address_, youtube_quality_);
      return;
    }
  }
  ShowNothingFound();
}

QString DownloadSession::SuffixFor(const QString& extension) const {
  const QString by_site = SavedFileSuffix(site_key_, youtube_quality_, Channel::kMain);
  return by_site.endsWith(u".flv") ? by_site.chopped(4) + extension : extension;
}

void DownloadSession::OnYtDlpResolved(const YtDlpMedia& media) {
  if (!pass_running_) return;
  SetVideoTitle(media.title);
  saved_suffix_ = SuffixFor(media.extension);
  Q_EMIT CaptionChanged(RuntimeText(RuntimeTextKey::kDescar));
  if (media.fetch == YtDlpMedia::Fetch::kProgram) {
    SetVideoAddress(media.address);
    transfer_headers_ = media.headers;
    StartTransfer();
    return;
  }
  SetDisplay(DownloadDisplay::kText5, QStringLiteral("0"));
  if (!AppendHistory(page_address_, QDateTime::currentDateTime())) {
    qCWarning(lcDownload) << "could not add the page to the history";
  }
  ytdlp_.Download(ytdlp_program_, page_address_, media.format, TempFile());
}

void DownloadSession::OnYtDlpDownloaded(bool ok, const QString& extension, const QString& error) {
  if (ok) {
    saved_suffix_ = SuffixFor(extension);
    SetDisplay(DownloadDisplay::kText4, QStringLiteral("100 %"));
  }
  SetDisplay(DownloadDisplay::kLabel4, QStringLiteral("0 kb/s "));
  OnTransferFinished(Channel::kMain,
                     ok ? FileTransfer::Outcome::kCompleted : FileTransfer::Outcome::kFailed,
                     error);
}

void DownloadSession::ShowNothingFound() {
  if (context_.prompts != nullptr) {
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kNoencontrado));
  }
  EndPassWith(PassOutcome::kNothingFound);
}

void DownloadSession::ShowError(const QString& text) {
  if (context_.prompts != nullptr) {
    context_.prompts->Message(text, u' ' + RuntimeText(RuntimeTextKey::kErrortitulo) + u' ',
                              UserPrompts::Icon::kCritical);
  }
}

QString DownloadSession::YoutubeHost() const {
  return context_.host_setting
             ? context_.host_setting(QStringLiteral("hosts"), QStringLiteral("YoutubeHost"))
             : QString();
}

void DownloadSession::ScanEmbeddedVideos() {
  Q_EMIT FoundVideosCleared();
  found_video_ids_ = FindEmbeddedVideoIds(page_text_, YoutubeHost());
  if (found_video_ids_.isEmpty()) {
    NothingFound();
  } else if (found_video_ids_.size() == 1) {
    SetPageAddress(WatchAddress(YoutubeHost(), found_video_ids_.front()));
    site_key_ = QStringLiteral("youtube");
    page_bytes_.clear();
    page_fetch_.Execute(page_address_);
  } else {
    found_video_index_ = 1;
    RequestVideoInfo();
  }
}

void DownloadSession::RequestVideoInfo() {
  info_bytes_.clear();
  video_info_fetch_.Execute(
      VideoInfoAddress(YoutubeHost(), found_video_ids_[found_video_index_ - 1]));
}

void DownloadSession::OnVideoInfoState(int state) {
  if (state != TransferControl::kError) return;
  ShowError(video_info_fetch_.ResponseInfo());
  // The chain stops here; the window must not stay busy behind it.
  EndPassWith(PassOutcome::kFailed);
}

void DownloadSession::OnVideoInfoEnded() {
  info_bytes_ += video_info_fetch_.GetChunkBytes(kMaxPageBytes);
  page_text_ = FromAnsi(info_bytes_);
  info_bytes_.clear();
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
  EndPassWith(PassOutcome::kNothingFound);
  Q_EMIT FoundVideosReady(
      RuntimeText(RuntimeTextKey::kEncontrados, {QString::number(found_video_ids_.size())}));
}

void DownloadSession::StartTransfer() {
  deferred_start_timer_.stop();
  saved_file_.clear();
  play_when_saved_ = false;
  SetDisplay(DownloadDisplay::kText5, QStringLiteral("0"));
  main_transfer_.Start(video_address_, transfer_headers_, TempFile());
  play_while_loading_timer_.start();
  if (!AppendHistory(page_address_, QDateTime::currentDateTime())) {
    qCWarning(lcDownload) << "could not add the page to the history";
  }
}

void DownloadSession::DeferredStart() { deferred_start_timer_.start(); }

void DownloadSession::StreamRequest(const QString& headers) {
  // The stream server reads the block as written, blanks at the start of lines included.
  second_channel_.SetVerbatimHeaders(true);
  second_transfer_.Start(video_address_, headers, TempFile());
}

void DownloadSession::OnTransferFinished(Channel channel, FileTransfer::Outcome outcome,
                                         const QString& error) {
  const bool cancelled = outcome == FileTransfer::Outcome::kCancelled || transfer_cancelled_;
  // Saving from here on, before the window turns idle: a pass requested when it does waits
  // for the save.
  save_pending_ =
      !cancelled && outcome == FileTransfer::Outcome::kCompleted && context_.prompts != nullptr;
  // The window turns idle before the save asks anything; the outcome follows the save.
  const bool was_running = pass_running_;
  EndPass();
  const auto end = [&](PassOutcome pass_outcome) {
    // Timer1 opens only a file that was saved.
    play_while_loading_timer_.stop();
    if (was_running) Q_EMIT PassEnded(pass_outcome);
  };
  if (cancelled) {
    end(PassOutcome::kCancelled);
    return;
  }
  if (outcome == FileTransfer::Outcome::kFailed) {
    ShowError(error);
    end(PassOutcome::kFailed);
    return;
  }
  if (context_.play_sound) context_.play_sound(AppFile(QStringLiteral("sonidos/desc.wav")));
  if (!save_pending_) {
    end(PassOutcome::kFailed);
    return;
  }
  save_reports_ = was_running;
  saver_.Save({TempFile(), DownloadFolder(), video_title_, site_key_, youtube_quality_, channel,
               saved_suffix_},
              *context_.prompts);
}

void DownloadSession::OnSaveFinished(const SaveOutcome& saved) {
  save_pending_ = false;
  PassOutcome outcome = PassOutcome::kSaved;
  if (saved.saved) {
    saved_file_ = saved.path;
    if (std::exchange(play_when_saved_, false)) PlayWhileLoading();
  } else {
    play_while_loading_timer_.stop();
    play_when_saved_ = false;
    if (!saved.error.isEmpty()) {
      ShowError(saved.error);
      outcome = PassOutcome::kFailed;
    } else {
      outcome = PassOutcome::kCancelled;  // the user gave no name to save it under
    }
  }
  if (std::exchange(save_reports_, false)) Q_EMIT PassEnded(outcome);
  if (std::exchange(fetch_after_save_, false) && pass_running_) FetchPage();
}

void DownloadSession::PlayWhileLoading() {
  if (!context_.open_with_desktop || context_.settings == nullptr ||
      !context_.settings->PlayWhileLoading()) {
    return;
  }
  if (main_transfer_.Running() || second_transfer_.Running()) {
    context_.open_with_desktop(TempFile());
  } else if (!saved_file_.isEmpty()) {
    context_.open_with_desktop(saved_file_);
  } else if (Saving()) {
    play_when_saved_ = true;
  }
}

void DownloadSession::CancelPass() {
  transfer_cancelled_ = true;
  fetch_after_save_ = false;
  play_while_loading_timer_.stop();
  deferred_start_timer_.stop();
  extractor_fetch_limit_.stop();
  page_fetch_.Cancel();
  video_info_fetch_.Cancel();
  // An extractor waiting for its second answer stops waiting; nothing resumes it.
  extractor_fetch_.Cancel();
  site_run_.reset();
  ytdlp_.Cancel();
  if (main_transfer_.Running()) main_transfer_.Cancel();
  // The second channel carries a transfer too; leaving it running would save a file after
  // "Video cancelado".
  if (second_transfer_.Running()) second_transfer_.Cancel();
  EndPassWith(PassOutcome::kCancelled);
}
