#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QElapsedTimer>
#include <QFile>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include "download/channel.h"
#include "download/displays.h"
#include "download/piece_writer.h"
#include "net/transfer_control.h"

// Label4's text for a speed of `speed_kbps` and `remaining_kb` still to come: the speed rounded,
// at least two digits, " kb/s     ", then the time left. None before the first speed sample or
// after a sample of 0, when Label4 keeps its text.
std::optional<QString> SpeedAndTimeLeftText(std::optional<double> speed_kbps, double remaining_kb);

// `bytes` as megabytes with two decimals in the user's separator, "2,86  Mb".
QString MegabytesText(qint64 bytes);

// The time limits of a video transfer, in ms (0: none). It has no overall limit, since a slow
// large file is fine: only the wait for the answer's head and a silence in its body are bounded.
struct TransferLimits {
  int head_ms = 60'000;
  int silence_ms = 120'000;
};

// Why a file could not be created or written, from its errno: the user's text for the common
// system reasons (full disk, quota, read-only, permission, size, I/O, missing folder, long
// name), the system's text for any other.
QString SystemReasonText(int error_number);

// One transfer channel: fetches an address through its TransferControl into a file, streaming
// the body to disk in large pieces, and keeps the displays of the main window up to date.
// The main channel also measures the speed (Timer3, a sample every 10 s) and shows it (Timer4,
// every 1 s); the speed survives from one transfer to the next, as the window shows it.
class FileTransfer : public QObject {
  Q_OBJECT

 public:
  enum class Outcome {
    kCompleted,  // every byte arrived and reached the file
    kCancelled,  // Cancel() was called
    kFailed,     // transport error, error status, a web page or empty answer in place of the
                 // video, short body or a failed write: see error text
  };

  FileTransfer(TransferControl& control, Channel channel, QObject* parent = nullptr,
               TransferLimits limits = {});

  // Taken by the next Start().
  void SetLimits(TransferLimits limits) { limits_ = limits; }

  // The waits, in ms, before the first, second, ... retry of a transfer cut short; as many
  // retries as waits. A transfer is resumed with a Range request only when its answer had a
  // length, "Accept-Ranges: bytes" and an ETag or Last-Modified, sent back as If-Range so a
  // changed file comes whole again. A retry that brings new bytes starts the count anew.
  void SetRetryDelays(QList<int> delays_ms) { retry_delays_ms_ = std::move(delays_ms); }

  // The main channel's speed sample and display intervals, in ms (10000 and 1000 unless set).
  void SetSpeedTimes(int sample_ms, int display_ms);

  // Where display changes go.
  void SetDisplaySink(std::function<void(DownloadDisplay, const QString&)> sink);

  // GET of `address` (blanks at both ends removed) with `headers` (extra request lines, each
  // preceded by CR LF) into `file_path`, replacing it, within the limits. Returns at once.
  void Start(const QString& address, const QString& headers, const QString& file_path);
  // Stops the transfer; Finished(kCancelled) follows.
  void Cancel();
  bool Running() const;

  // The main channel's counters: 1024-byte chunks since the last speed sample, kilobytes still
  // to come (kept after the end), and the last sample's speed (kept across transfers; none
  // before the first sample).
  qint64 TransferChunks() const { return transfer_chunks_; }
  double TransferRemainingKb() const { return transfer_remaining_kb_; }
  std::optional<double> TransferSpeedKbps() const { return transfer_speed_kbps_; }

 Q_SIGNALS:
  void Finished(FileTransfer::Outcome outcome, const QString& error_text);

 private:
  void OnStateChanged(int state);
  void OnHeaders();
  // Sends the request of the current attempt: from byte 0, or from received_ with a Range.
  void SendAttempt();
  // The first answer, or a 200 to a range: the file starts from byte 0 with what it says.
  bool TakeWholeAnswer();
  // A 206: true when it goes on exactly where the file ends, for the same file.
  bool ContinuesFile() const;
  // The body stopped short, for `error_text`: retries, or fails when it may not.
  void OnCut(const QString& error_text);
  // Empties the temporary file for a transfer from byte 0; false when that failed (reported).
  bool RestartFile();
  // Hands the body bytes that have arrived to the writer; false when the transfer ended.
  bool DrainBody();
  // The gathered bytes go to the writer, or are dropped.
  void HandOverGathered();
  void DropGathered();
  // Every body byte there is, written; false when the transfer ended.
  bool DrainAll();
  // Waits for the writer and counts what it wrote; false when the transfer ended.
  bool SettleWrites();
  // Counts what the writer has written since the last call, or fails with its error; false
  // when the transfer ended.
  bool CountWritten();
  // The writer's thread wrote a piece.
  void OnWritten();
  void FailFile(const QString& what, int error_number);
  void OnBodyEnded();
  void CountPiece(qint64 piece_bytes);
  // Shows size, amount and percentage of what has reached the file.
  void ShowProgress();
  // The declared length, 0 when none: what the displays and a resume count against.
  qint64 Size() const { return declared_length_.value_or(0); }
  // Still the transfer numbered `id`, and running.
  bool Current(quint64 id) const;
  void SetDisplay(DownloadDisplay display, const QString& text);
  void SampleSpeed();
  void ShowSpeed();
  void Finish(Outcome outcome, const QString& error_text);

  TransferControl& control_;
  const Channel channel_;
  TransferLimits limits_;
  std::function<void(DownloadDisplay, const QString&)> sink_;
  // Main channel only.
  QTimer* speed_sample_timer_ = nullptr;   // Timer3
  QTimer* speed_display_timer_ = nullptr;  // Timer4

  QString file_path_;
  QFile file_;
  bool running_ = false;
  // Counts transfers, so a slot that outlived its transfer (a sink that cancelled) stops.
  quint64 transfer_id_ = 0;
  // The whole answer's Content-Length; none when absent or not a number.
  std::optional<qint64> declared_length_;
  qint64 received_ = 0;

  // Resuming.
  // A cut after new bytes is retried at once (a server that answered will likely answer
  // again); only retries that bring nothing back off.
  QList<int> retry_delays_ms_{0, 1000, 2000};
  QTimer retry_timer_;  // not a child: the second channel has no timers of its own to find
  QString address_;
  QString headers_;
  bool resumable_ = false;  // the last whole answer allows a Range request
  QString if_range_;        // its strong ETag, else its Last-Modified
  QString etag_;
  QString cut_error_;               // why the last attempt stopped short
  int failed_attempts_ = 0;         // in a row, none of them bringing a new byte
  qint64 attempt_start_bytes_ = 0;  // received_ when the current attempt was sent
  bool range_attempt_ = false;      // the current attempt asked for a range
  bool headers_in_ = false;         // the current attempt's answer head arrived
  qint64 shown_hundredths_mb_ = -1;
  int shown_percent_ = -1;
  // The progress displays change at most every kProgressMs: a piece arriving sooner waits
  // for progress_timer_, so the figure last shown is never older than that.
  QElapsedTimer progress_clock_;  // since the progress was last shown; invalid before
  QTimer progress_timer_;         // not a child, as retry_timer_
  // Texts last sent to the sink in this transfer, by DownloadDisplay.
  std::array<QString, 5> shown_;

  qint64 transfer_chunks_ = 0;
  double transfer_remaining_kb_ = 0;
  std::optional<double> transfer_speed_kbps_;

  // received_ counts the bytes the writer has written: what the file holds.
  qint64 counted_ = 0;   // of writer_.Written()
  QByteArray gathered_;  // read, not yet handed to the writer
  qint64 gathered_bytes_ = 0;
  std::atomic<bool> written_posted_{false};  // an OnWritten() call is on its way
  PieceWriter writer_;  // last: its thread goes first, before what it calls back
};
