#pragma once

#include <functional>

#include <QObject>
#include <QString>
#include <QTimer>

#include "download/displays.h"
#include "download/file_transfer.h"
#include "download/pass_timings.h"
#include "download/saved_files.h"
#include "net/transfer_control.h"

struct AppContext;
class UserPrompts;

// From a video address to the file in place: the main channel (Inet1) and the second one
// (Inet3) fetch into the temporary file, the saver gives it its final name, and Timer1 opens
// the player on the file while it is fetched or once it is saved.
class TransferPass : public QObject {
  Q_OBJECT

 public:
  // Takes the network, settings and desktop opener of `context`, which outlives the pass.
  TransferPass(AppContext& context, const PassTimings& timings, QObject* parent = nullptr);
  ~TransferPass() override;

  // Taken by the next transfer of each channel.
  void SetLimits(TransferLimits limits);
  // Where the channels' display changes go.
  void SetDisplaySink(const std::function<void(DownloadDisplay, const QString&)>& sink);

  // GET of `address` with `headers` (request lines, each preceded by CR LF) into `file`: on the
  // main channel, which also starts Timer1, or on the second with the lines sent as written.
  void StartMain(const QString& address, const QString& headers, const QString& file);
  void StartSecond(const QString& address, const QString& headers, const QString& file);
  // Stops Timer1 and both channels; a channel that ran reports its end as cancelled.
  void Cancel();
  // Timer1 stops: it opens only a file that was saved.
  void StopPlaying() { play_while_loading_timer_.stop(); }

  // Names the fetched file; SaveFinished follows, at once when nothing must be copied.
  void Save(const SaveRequest& request, UserPrompts& prompts);
  bool Saving() const { return saver_.Saving(); }

 Q_SIGNALS:
  void TransferFinished(Channel channel, FileTransfer::Outcome outcome, const QString& error);
  void SaveFinished(const SaveOutcome& saved);

 private:
  void OnSaveFinished(const SaveOutcome& saved);
  // Timer1: the player opens the file being fetched, or the saved file once there is one.
  void PlayWhileLoading();

  AppContext& context_;
  TransferControl main_channel_;    // Inet1
  TransferControl second_channel_;  // Inet3
  FileTransfer main_transfer_;
  FileTransfer second_transfer_;
  DownloadSaver saver_;
  QTimer play_while_loading_timer_;  // Timer1
  QString fetched_file_;             // where the last transfer fetches to
  QString saved_file_;               // where the last transfer was saved; empty before
  // Timer1 fired while the file was being saved: the player opens it once it is. A request
  // left over from the timer, which no state of the transfer tells.
  bool play_when_saved_ = false;
};
