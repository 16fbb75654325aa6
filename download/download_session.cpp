#include "download/download_session.h"

#include <QDateTime>
#include <QFile>

#include "common/ansi_text.h"
#include "common/host_settings.h"
#include "common/paths.h"
#include "common/safe_save.h"
#include "common/user_prompts.h"
#include "download/extractors/site_extractors.h"
#include "download/saved_files.h"
#include "download/site_table.h"
#include "download/youtube_extractor.h"
#include "i18n/text_keys.h"
#include "shell/settings_store.h"

namespace {

constexpr int kPlayWhileLoadingMs = 6000;
constexpr int kDeferredStartMs = 1500;
// A blocking fetch of an extractor gives up after this long.
constexpr int kFetchTextSeconds = 30;
// A page is read whole into memory; anything larger is no web page but a file.
constexpr qsizetype kMaxPageBytes = 64 * 1024 * 1024;

QString YoutubeHost() {
  return HostSetting(QStringLiteral("hosts"), QStringLiteral("YoutubeHost"));
}

}  // namespace

DownloadSession::DownloadSession(QObject* parent)
    : QObject(parent),
      main_transfer_(inet1_, Channel::kMain),
      second_transfer_(inet3_, Channel::kSecond) {
  // Children, so the window's controls are found by name; members go before the parent's
  // children are deleted, so nothing is deleted twice.
  inet1_.setObjectName(QStringLiteral("Inet1"));
  inet2_.setObjectName(QStringLiteral("Inet2"));
  inet3_.setObjectName(QStringLiteral("Inet3"));
  inet4_.setObjectName(QStringLiteral("Inet4"));
  for (QObject* child :
       std::initializer_list<QObject*>{&inet1_, &inet2_, &inet3_, &inet4_, &main_transfer_,
                                       &second_transfer_, &timer1_, &timer2_}) {
    child->setParent(this);
  }

  timer1_.setObjectName(QStringLiteral("Timer1"));
  timer1_.setSingleShot(true);
  timer1_.setInterval(kPlayWhileLoadingMs);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    if (services_.open_file && PlayWhileLoading()) services_.open_file(TempFile());
  });
  timer2_.setObjectName(QStringLiteral("Timer2"));
  timer2_.setSingleShot(true);
  timer2_.setInterval(kDeferredStartMs);
  connect(&timer2_, &QTimer::timeout, this, &DownloadSession::StartTransfer);

  const auto sink = [this](DownloadDisplay display, const QString& text) {
    SetDisplay(display, text);
  };
  main_transfer_.SetDisplaySink(sink);
  second_transfer_.SetDisplaySink(sink);
  connect(&main_transfer_, &FileTransfer::Finished, this,
          [this](FileTransfer::Outcome outcome, const QString& error) {
            OnTransferFinished(Channel::kMain, outcome, error);
          });
  connect(&second_transfer_, &FileTransfer::Finished, this,
          [this](FileTransfer::Outcome outcome, const QString& error) {
            OnTransferFinished(Channel::kSecond, outcome, error);
          });

  connect(&inet2_, &TransferControl::StateChanged, this, &DownloadSession::OnPageState);
  connect(&inet2_, &TransferControl::BodyBytesAvailable, this, &DownloadSession::OnPageBody);
  connect(&inet2_, &TransferControl::BodyEnded, this, &DownloadSession::OnPageEnded);
  connect(&inet4_, &TransferControl::StateChanged, this, &DownloadSession::OnVideoInfoState);
  connect(&inet4_, &TransferControl::BodyBytesAvailable, this,
          [this] { info_bytes_ += inet4_.GetChunkBytes(kMaxPageBytes); });
  connect(&inet4_, &TransferControl::BodyEnded, this, &DownloadSession::OnVideoInfoEnded);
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
  Q_EMIT PassRunningChanged(true);
  Q_EMIT CaptionChanged(RuntimeText(RuntimeTextKey::kEsper));
}

void DownloadSession::EndPass() {
  if (!pass_running_) return;
  pass_running_ = false;
  Q_EMIT PassRunningChanged(false);
  Q_EMIT CaptionChanged(QString());
}

void DownloadSession::RequestDownload() {
  if (pass_running_) return;
  const QString kelvaro = WritableFile(QStringLiteral("Kelvaro.flv"));
  QFile::remove(kelvaro);
  QFile::remove(WritableFile(QStringLiteral("Brisol.flv")));
  // A player may still hold the first name; the other one is then free.
  temp_file_name_ =
      QFile::exists(kelvaro) ? QStringLiteral("Brisol.flv") : QStringLiteral("Kelvaro.flv");
  BeginPass();
  site_key_ = SiteKeyFor(page_address_);
  page_bytes_.clear();
  inet2_.Execute(page_address_, QStringLiteral("GET"), QString(), PageRequestHeaders(site_key_));
}

void DownloadSession::OnPageState(int state) {
  if (state == TransferControl::kError) {
    ShowError(inet2_.ResponseInfo());
    EndPass();
  }
}

void DownloadSession::OnPageBody() {
  page_bytes_ += inet2_.GetChunkBytes(kMaxPageBytes);
  if (page_bytes_.size() <= kMaxPageBytes) return;
  inet2_.Cancel();
  page_bytes_.clear();
  NothingFound();
}

void DownloadSession::OnPageEnded() {
  page_bytes_ += inet2_.GetChunkBytes(kMaxPageBytes);
  // The scratch copy of the page: its bytes as received and a line end.
  page_bytes_ += "\r\n";
  SaveFileSafely(WritableFile(QStringLiteral("Pagina.html")), page_bytes_);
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
  const quint64 pass = pass_id_;
  const std::optional<ExtractorOutcome> outcome =
      ::RunSiteExtractor(site_key_, page_text_, page_address_,
                         [this](const QString& address) { return FetchText(address); });
  // Closed during one of the extractor's fetches: the pass is over already.
  if (transfer_cancelled_ || pass != pass_id_) return;
  if (!outcome) {
    NothingFound();
    return;
  }
  if (outcome->video_address) SetVideoAddress(*outcome->video_address);
  if (outcome->video_title) SetVideoTitle(*outcome->video_title);
  switch (outcome->end) {
    case ExtractorEnd::kStartTransfer:
      StartTransfer();
      return;
    case ExtractorEnd::kDeferredStart:
      DeferredStart();
      return;
    case ExtractorEnd::kStreamRequest:
      StreamRequest(outcome->stream_headers);
      return;
    case ExtractorEnd::kRestart:
      // The YouTube page of the same video, through the whole request again.
      EndPass();
      SetPageAddress(outcome->page_address);
      RequestDownload();
      return;
    case ExtractorEnd::kNothingFound:
      NothingFound();
      return;
  }
}

void DownloadSession::NothingFound() {
  if (services_.prompts != nullptr) {
    services_.prompts->Message(QStringLiteral("No se encontró ningun video en esta pagina"));
  }
  EndPass();
}

void DownloadSession::ShowError(const QString& text) {
  if (services_.prompts != nullptr) {
    services_.prompts->Message(text, QStringLiteral(" Error "), UserPrompts::Icon::kCritical);
  }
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
    inet2_.Execute(page_address_);
  } else {
    found_video_index_ = 1;
    RequestVideoInfo();
  }
}

void DownloadSession::RequestVideoInfo() {
  info_bytes_.clear();
  inet4_.Execute(VideoInfoAddress(YoutubeHost(), found_video_ids_[found_video_index_ - 1]));
}

void DownloadSession::OnVideoInfoState(int state) {
  if (state != TransferControl::kError) return;
  ShowError(inet4_.ResponseInfo());
  // The chain stops here; the window must not stay busy behind it.
  EndPass();
}

void DownloadSession::OnVideoInfoEnded() {
  info_bytes_ += inet4_.GetChunkBytes(kMaxPageBytes);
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
  EndPass();
  Q_EMIT FoundVideosReady(QStringLiteral("Se encontraron ") +
                          QString::number(found_video_ids_.size()) + QStringLiteral(" videos"));
}

void DownloadSession::StartTransfer() {
  timer2_.stop();
  SetDisplay(DownloadDisplay::kText5, QStringLiteral("0"));
  main_transfer_.Start(video_address_, QString(), TempFile());
  timer1_.start();
  AppendHistory(page_address_, QDateTime::currentDateTime());
}

void DownloadSession::DeferredStart() { timer2_.start(); }

void DownloadSession::StreamRequest(const QString& headers) {
  // The stream server reads the block as written, blanks at the start of lines included.
  inet3_.SetVerbatimHeaders(true);
  second_transfer_.Start(video_address_, headers, TempFile());
}

std::optional<QString> DownloadSession::FetchText(const QString& address) {
  return inet1_.OpenURL(address, kFetchTextSeconds);
}

void DownloadSession::OnTransferFinished(Channel channel, FileTransfer::Outcome outcome,
                                         const QString& error) {
  timer1_.stop();
  EndPass();
  if (outcome == FileTransfer::Outcome::kCancelled || transfer_cancelled_) return;
  if (outcome == FileTransfer::Outcome::kFailed) {
    ShowError(error);
    return;
  }
  if (services_.play_sound) services_.play_sound(AppFile(QStringLiteral("sonidos/desc.wav")));
  if (services_.prompts == nullptr) return;
  const SaveOutcome saved =
      SaveDownloadedFile(TempFile(), DownloadFolder(), video_title_, site_key_, youtube_quality_,
                         channel, *services_.prompts);
  if (!saved.saved && !saved.error.isEmpty()) ShowError(saved.error);
}

void DownloadSession::CancelPass() {
  transfer_cancelled_ = true;
  timer1_.stop();
  timer2_.stop();
  inet2_.Cancel();
  inet4_.Cancel();
  if (main_transfer_.Running()) main_transfer_.Cancel();
  // An extractor may be waiting in a blocking fetch on Inet1: it returns at once.
  inet1_.Cancel();
  // The second channel carries a transfer too; leaving it running would save a file after
  // "Video cancelado".
  if (second_transfer_.Running()) second_transfer_.Cancel();
  EndPass();
}
