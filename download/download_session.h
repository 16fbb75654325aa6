#pragma once

#include <memory>
#include <optional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "download/displays.h"
#include "download/file_transfer.h"
#include "download/page_resolver.h"
#include "download/pass_outcome.h"
#include "download/pass_timings.h"
#include "download/saved_files.h"
#include "download/subtitles.h"
#include "download/transfer_pass.h"

struct AppContext;

// The address a "Descargar" fetches from the address box's text: without the blanks and line
// ends a paste brings around it, and without the box's own "http://" when a whole address with
// a scheme of its own was pasted after it ("http://https://host/v" is "https://host/v").
QString AddressToFetch(const QString& box_text);

// The download state the main window owns: a pass from a page address to a saved file. It
// sequences the page resolver (page -> video) and the transfer pass (video -> file in place).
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
  void SetTransferLimits(TransferLimits limits) { transfer_.SetLimits(limits); }

  // The address box's text.
  QString PageAddress() const { return page_address_; }
  void SetPageAddress(const QString& address);
  QString PageText() const { return resolver_.PageText(); }
  QString SiteKey() const { return resolver_.SiteKey(); }
  QString VideoAddress() const { return video_address_; }
  void SetVideoAddress(const QString& address);
  // Tabs and line feeds become blanks, and blanks at both ends go: the title the file is
  // saved under.
  QString VideoTitle() const { return video_title_; }
  void SetVideoTitle(const QString& title);
  // "Kelvaro.flv" or "Brisol.flv", in WritableFolder().
  QString TempFileName() const { return temp_file_name_; }
  // The file the last transfer fetched into: TempFileName(), hidden in the download folder
  // when it can take it (TransferFilePath), else in WritableFolder().
  QString TransferFile() const { return transfer_file_; }
  // "0", "5", "22", "&fmt=13" or empty; set by the quality menu.
  QString YouTubeQuality() const { return resolver_.YouTubeQuality(); }
  void SetYouTubeQuality(const QString& quality) { resolver_.SetYouTubeQuality(quality); }

  bool PassRunning() const { return state_ != PassState::kIdle && state_ != PassState::kCancelled; }
  // The fetched file of the last pass is still being saved: the window is idle, and a pass
  // requested meanwhile fetches its page once the save is over.
  bool Saving() const { return save_ != SaveState::kNone || transfer_.Saving(); }
  // Set by the close request until the next pass begins; a transfer that sees it saves
  // nothing.
  bool TransferCancelled() const {
    return state_ == PassState::kCancelling || state_ == PassState::kCancelled;
  }
  // An extractor waits for the answer of its second request.
  bool AwaitingExtractorAnswer() const { return resolver_.AwaitingExtractorAnswer(); }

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

  // What the pass that ended last left: the file it saved, or the error it showed; empty
  // otherwise.
  QString SavedFile() const { return saved_file_; }
  QString ErrorShown() const { return error_shown_; }

  // The last value sent for each display.
  QString DisplayText(DownloadDisplay display) const;

  // The next pass that begins runs with nobody to ask: it shows no message and asks nothing.
  // A failure's message becomes PassReason(), a taken name takes the numbered name that
  // Cancel gives, and a question is answered Cancel. Passes after it ask again.
  void SetNextPassUnattended(bool unattended) { next_pass_unattended_ = unattended; }
  bool PassUnattended() const { return pass_unattended_; }
  // What the last pass told, or would have told, the user when it did not save a file.
  QString PassReason() const { return pass_reason_; }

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
  // The picture of the video of a page, as its page or yt-dlp names it.
  void ThumbnailKnown(const QString& page_address, const QString& thumbnail_address);

 private:
  enum class PassState {
    kIdle,            // no pass: the window is idle
    kCancelled,       // idle since the close request; a transfer ending now saves nothing
    kBegun,           // begun by BeginPass(); the caller hands the video over itself
    kWaitingForSave,  // requested while the last file is saved: fetches its page after it
    kFetchingPage,    // the page, or the watch page of the one video it embeds
    kResolving,       // its extractor and the extractor's requests, the found videos' titles,
                      // yt-dlp's search
    kStartingSoon,    // an extractor's "a moment later" before the main channel (Timer2)
    kTransferring,    // a channel or yt-dlp fetches the video
    kCancelling,      // the close request stops everything; the pass ends cancelled
  };
  // The save of the last fetched file. It runs on while the window is idle and the next pass
  // begins, so it has a state of its own beside the pass's.
  enum class SaveState {
    kNone,
    kUnreported,  // its transfer ended outside a pass: the save reports no outcome
    kReporting,   // the save's end is its pass's end, reported then
  };

  // The pass moves on to `state`; nothing when no pass runs.
  void MoveTo(PassState state);
  void SetDisplay(DownloadDisplay display, const QString& text);
  void FetchPage();
  void OnVideoNamed(const std::optional<QString>& address, const std::optional<QString>& title);
  void OnFound(const ResolvedVideo& video);
  void OnRestartAt(const QString& page_address);
  void OnPageMoved(const QString& page_address);
  // Nothing found by the extractors: yt-dlp may still read the page; else the message.
  void NothingFound();
  void ShowNothingFound();
  void OnResolveFailed(const QString& error_text);
  void OnFoundVideosListed(const QString& caption);
  void OnYtDlpDownloaded(bool ok, const QString& extension, const QString& error);
  void OnTransferFinished(Channel channel, FileTransfer::Outcome outcome, const QString& error);
  void OnSaveFinished(const SaveOutcome& saved);
  // When the options ask for them, the subtitles of a video yt-dlp found go beside it.
  void SaveSubtitles(const QString& video_file);
  // A transfer that is not saved moves its file out of the download folder.
  void KeepUnsavedTransferFile();
  void AddToHistory();
  // Shown to the user, or kept as PassReason() when nobody watches.
  void ShowError(const QString& text);
  void ShowError(const QString& text, bool unattended);
  // The user's prompts, or the answers of an unattended pass; none without the user's.
  UserPrompts* Prompts(bool unattended);
  // Ends the pass with `outcome`, once: nothing when it has ended already.
  void EndPassWith(PassOutcome outcome);

  AppContext& context_;
  PageResolver resolver_;
  TransferPass transfer_;
  QTimer deferred_start_timer_;  // Timer2
  SubtitleSaver subtitle_saver_;

  PassState state_ = PassState::kIdle;
  SaveState save_ = SaveState::kNone;
  QString page_address_;
  QString video_address_ = QStringLiteral("La dirreccion a descargar");
  QString video_title_;
  QString temp_file_name_;
  QString transfer_file_;
  QString displays_[5];
  QString transfer_headers_;  // sent with the main channel's request
  QString saved_suffix_;      // empty: by site and quality
  QJsonObject subtitles_;     // of the video yt-dlp found in this pass
  bool next_pass_unattended_ = false;
  bool pass_unattended_ = false;
  bool save_unattended_ = false;  // of the save under way
  QString pass_reason_;
  // Answers for an unattended pass, telling its messages to pass_reason_.
  std::unique_ptr<UserPrompts> unattended_prompts_;
  QString saved_file_;
  QString error_shown_;
};
