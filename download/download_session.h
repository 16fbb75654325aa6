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
#include "download/file_transfer.h"
#include "download/pass_outcome.h"
#include "download/pass_timings.h"
#include "download/saved_files.h"
#include "net/transfer_control.h"
#include "download/ytdlp_resolver.h"

struct AppContext;

// The download state the main window owns: a pass from a page address to a saved file.
// Only one pass runs at a time; the window shows a running pass as its address box and
// "Descargar" disabled, which is what other windows wait on. Nothing in a pass waits in a loop
// of its own: every answer it needs arrives as an event, so a close cancels at any point.
class DownloadSession : public QObject {
  Q_OBJECT

 public:
  // Takes the prompts, sounds, desktop opener, settings, network and host settings of
  // `context`, which outlives the session.
  explicit DownloadSession(AppContext& context, PassTimings timings = {},
                           QObject* parent = nullptr);
  ~DownloadSession() override;

  // The time limits of both transfer channels, taken by the next transfer.
  void SetTransferLimits(TransferLimits limits) {
    main_transfer_.SetLimits(limits);
    second_transfer_.SetLimits(limits);
  }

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
  // The fetched file of the last pass is still being saved: the window is idle, and a pass
  // requested meanwhile fetches its page once the save is over.
  bool Saving() const { return save_pending_ || saver_.Saving(); }
  // Set by the close request; a transfer that sees it saves nothing.
  bool TransferCancelled() const { return transfer_cancelled_; }
  // An extractor waits for the answer of its second request.
  bool AwaitingExtractorAnswer() const { return site_run_.has_value(); }

  // "Descargar": fetches PageAddress and runs the extractor of its site.
  void RequestDownload();
  // The extractor's hand-overs: fetch VideoAddress on the main channel now or 1500 ms later,
  // or on the second channel with its own request lines.
  void StartTransfer();
  void DeferredStart();
  void StreamRequest(const QString& headers);
  // The close request's cancel: stops the page fetch, an extractor's request and the
  // transfers, and ends the pass.
  void CancelPass();

  // The pass begins or ends: the window turns busy or idle. EndPass() reports no outcome; the
  // pass's own ends do (PassEnded).
  void BeginPass();
  void EndPass();

  // The last value sent for each display.
  QString DisplayText(DownloadDisplay display) const;

 Q_SIGNALS:
  void PassRunningChanged(bool running);
  // Once per pass started by RequestDownload() or BeginPass(), as it ends; a restart on another
  // page (an extractor's hand-over) is the same pass.
  void PassEnded(PassOutcome outcome);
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
  void FetchPage();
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
  void OnTransferFinished(Channel channel, FileTransfer::Outcome outcome, const QString& error);
  void OnSaveFinished(const SaveOutcome& saved);
  // Timer1: the player opens the file being fetched, or the saved file once there is one.
  void PlayWhileLoading();
  // Nothing found by the extractors: yt-dlp may still read the page; else the message.
  void NothingFound();
  void ShowNothingFound();
  void OnYtDlpResolved(const YtDlpMedia& media);
  void OnYtDlpDownloaded(bool ok, const QString& extension, const QString& error);
  // The saved name's suffix for a container: the quality's mark, then the container.
  QString SuffixFor(const QString& extension) const;
  void ShowError(const QString& text);
  // Ends the pass with `outcome`, once: nothing when it has ended already.
  void EndPassWith(PassOutcome outcome);
  QString TempFile() const;
  QString YoutubeHost() const;

  AppContext& context_;
  TransferControl main_channel_;      // Inet1
  TransferControl page_fetch_;        // Inet2
  TransferControl second_channel_;    // Inet3
  TransferControl video_info_fetch_;  // Inet4
  TransferControl extractor_fetch_;   // an extractor's second request
  FileTransfer main_transfer_;
  FileTransfer second_transfer_;
  DownloadSaver saver_;
  QTimer play_while_loading_timer_;  // Timer1
  QTimer deferred_start_timer_;      // Timer2
  QTimer extractor_fetch_limit_;
  YtDlpResolver ytdlp_;

  QString page_address_;
  QByteArray page_bytes_;
  QString page_text_;
  QString site_key_;
  QString video_address_ = QStringLiteral("La dirreccion a descargar");
  QString video_title_;
  QString temp_file_name_;
  QString youtube_quality_;
  QStringList found_video_ids_;
  int found_video_index_ = 0;
  QByteArray info_bytes_;
  std::optional<SiteExtractorRun> site_run_;
  QByteArray extractor_bytes_;
  QString displays_[5];
  // The yt-dlp fallback of this pass: asked at most once, and what it found.
  bool ytdlp_tried_ = false;
  QString ytdlp_program_;
  QString transfer_headers_;  // sent with the main channel's request
  QString saved_suffix_;      // empty: by site and quality
  bool pass_running_ = false;
  bool transfer_cancelled_ = false;
  bool save_pending_ = false;      // from the transfer's end to the save's
  bool save_reports_ = false;      // the save ends a pass, which reports its outcome then
  bool fetch_after_save_ = false;  // a pass waits for the save to fetch its page
  QString saved_file_;             // where the last transfer was saved; empty before
  bool play_when_saved_ = false;   // Timer1 fired while the file was being saved
  quint64 pass_id_ = 0;  // counts passes, so a fetch that outlived its pass changes nothing
};
