#pragma once

#include <functional>
#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "download/displays.h"
#include "download/file_transfer.h"
#include "download/transfer_control.h"

class UserPrompts;

// The download state the main window owns: a pass from a page address to a saved file.
// Only one pass runs at a time; the window shows a running pass as its address box and
// "Descargar" disabled, which is what other windows wait on.
class DownloadSession : public QObject {
  Q_OBJECT

 public:
  // What a pass asks of the desktop.
  struct Services {
    UserPrompts* prompts = nullptr;
    std::function<void(const QString& wav_file)> play_sound;
    std::function<void(const QString& file)> open_file;
  };

  explicit DownloadSession(QObject* parent = nullptr);
  ~DownloadSession() override;

  void SetServices(Services services) { services_ = std::move(services); }
  // The time limits of both transfer channels, taken by the next transfer.
  void SetTransferLimits(TransferLimits limits) {
    main_transfer_.SetLimits(limits);
    second_transfer_.SetLimits(limits);
  }

  // File transfer and blocking fetches, page fetch, second transfer channel, video-information
  // requests.
  TransferControl& Inet1() { return inet1_; }
  TransferControl& Inet2() { return inet2_; }
  TransferControl& Inet3() { return inet3_; }
  TransferControl& Inet4() { return inet4_; }

  // The address box's text.
  QString PageAddress() const { return page_address_; }
  void SetPageAddress(const QString& address);
  QString PageText() const { return page_text_; }
  QString SiteKey() const { return site_key_; }
  QString VideoAddress() const { return video_address_; }
  void SetVideoAddress(const QString& address);
  // Tabs and line feeds become blanks, and blanks at both ends go: the title the file is
  // saved under.
  QString VideoTitle() const { return video_title_; }
  void SetVideoTitle(const QString& title);
  // "Kelvaro.flv" or "Brisol.flv", in WritableFolder().
  QString TempFileName() const { return temp_file_name_; }
  // "0", "5", "22", "&fmt=13" or empty; set by the quality menu.
  QString YouTubeQuality() const { return youtube_quality_; }
  void SetYouTubeQuality(const QString& quality) { youtube_quality_ = quality; }

  bool PassRunning() const { return pass_running_; }
  // Set by the close request; a transfer that sees it saves nothing.
  bool TransferCancelled() const { return transfer_cancelled_; }

  // "Descargar": fetches PageAddress and runs the extractor of its site.
  void RequestDownload();
  // The extractor's hand-overs: fetch VideoAddress on the main channel now or 1500 ms later,
  // or on the second channel with its own request lines.
  void StartTransfer();
  void DeferredStart();
  void StreamRequest(const QString& headers);
  // A blocking GET on Inet1 that keeps the window responsive: the body, or nothing.
  std::optional<QString> FetchText(const QString& address);
  // The close request's cancel: stops the page fetch and the transfers and ends the pass.
  void CancelPass();

  // The pass begins or ends: the window turns busy or idle.
  void BeginPass();
  void EndPass();

  // The last value sent for each display.
  QString DisplayText(DownloadDisplay display) const;

 Q_SIGNALS:
  void PassRunningChanged(bool running);
  void PageAddressChanged(const QString& address);
  void VideoAddressChanged(const QString& address);
  // The window's caption; empty for its idle caption.
  void CaptionChanged(const QString& caption);
  void DisplayChanged(DownloadDisplay display, const QString& text);
  // The found-videos list: emptied at a page search, one title per answer of the
  // information service (with its 1-based place among the identifiers and its watch page),
  // shown at the end.
  void FoundVideosCleared();
  void FoundVideoAdded(const QString& title, int index, const QString& watch_address);
  void FoundVideosReady(const QString& caption);

 private:
  void SetDisplay(DownloadDisplay display, const QString& text);
  void OnPageState(int state);
  void OnPageBody();
  void OnPageEnded();
  void Dispatch();
  void RunYouTubeExtractor();
  void RunSiteExtractor();
  void ScanEmbeddedVideos();
  void RequestVideoInfo();
  void OnVideoInfoState(int state);
  void OnVideoInfoEnded();
  void OnTransferFinished(Channel channel, FileTransfer::Outcome outcome, const QString& error);
  void NothingFound();
  void ShowError(const QString& text);
  QString TempFile() const;

  Services services_;
  TransferControl inet1_;
  TransferControl inet2_;
  TransferControl inet3_;
  TransferControl inet4_;
  FileTransfer main_transfer_;
  FileTransfer second_transfer_;
  QTimer timer1_;  // play while loading, 6000 ms after the start
  QTimer timer2_;  // deferred start, 1500 ms

  QString page_address_;
  QByteArray page_bytes_;
  QString page_text_;
  QString site_key_;
  QString video_address_ = QStringLiteral("La dirreccion a descargar");
  QString video_title_;
  QString temp_file_name_ = QStringLiteral("Kelvaro.flv");
  QString youtube_quality_;
  QStringList found_video_ids_;
  int found_video_index_ = 0;
  QByteArray info_bytes_;
  QString displays_[5];
  bool pass_running_ = false;
  bool transfer_cancelled_ = false;
  quint64 pass_id_ = 0;  // counts passes, so a fetch that outlived its pass changes nothing
};
