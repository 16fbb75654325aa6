#include "download/file_transfer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QLocale>

#include "common/format_time_left.h"
#include "download/download_log.h"
#include "i18n/text_keys.h"

namespace {

// The control keeps at most 1 MiB unread, so one read takes all that is there.
constexpr qint64 kPieceBytes = 1 << 20;
// The speed is counted in the chunks the old control delivered.
constexpr qint64 kChunkBytes = 1024;
constexpr int kSpeedSampleMs = 10000;
constexpr int kSpeedDisplayMs = 1000;
constexpr double kBytesPerMb = 1048576.0;
// About 30 changes a second: smooth to the eye, and a fast transfer no longer spends the
// window's thread on painting texts nobody can read.
constexpr qint64 kProgressMs = 33;

qint64 ChunksIn(qint64 bytes) { return (bytes + kChunkBytes - 1) / kChunkBytes; }

// Megabytes with two decimals in the user's separator, "2,86  Mb"; no thousands grouping.
QString MegabyteText(qint64 hundredths) {
  QLocale locale;
  locale.setNumberOptions(QLocale::OmitGroupSeparator);
  return locale.toString(hundredths / 100.0, 'f', 2) + QStringLiteral("  Mb");
}

qint64 HundredthsOfMb(qint64 bytes) { return std::llround(bytes * 100 / kBytesPerMb); }

// Answers that are pages, not videos.
bool IsWebPage(const QString& content_type) {
  return content_type == u"text/html" || content_type == u"application/xhtml+xml";
}

}  // namespace

QString MegabytesText(qint64 bytes) { return MegabyteText(HundredthsOfMb(bytes)); }

QString SystemReasonText(int error_number) {
  switch (error_number) {
    case ENOSPC:
      return RuntimeText(RuntimeTextKey::kDiscolleno);
    case EDQUOT:
      return RuntimeText(RuntimeTextKey::kCuotadisco);
    case EROFS:
      return RuntimeText(RuntimeTextKey::kSololectura);
    case EACCES:
    case EPERM:
      return RuntimeText(RuntimeTextKey::kSinpermiso);
    case EFBIG:
      return RuntimeText(RuntimeTextKey::kArchgrande);
    case EIO:
      return RuntimeText(RuntimeTextKey::kErrordisco);
    case ENOENT:
    case ENOTDIR:
      return RuntimeText(RuntimeTextKey::kNoexistecarpeta);
    case ENAMETOOLONG:
      return RuntimeText(RuntimeTextKey::kNombrelargo);
    default:
      return QString::fromLocal8Bit(std::strerror(error_number));
  }
}

std::optional<QString> SpeedAndTimeLeftText(std::optional<double> speed_kbps, double remaining_kb) {
  if (!speed_kbps || *speed_kbps <= 0) return std::nullopt;
  return QStringLiteral("%1").arg(std::llround(*speed_kbps), 2, 10, QLatin1Char('0')) +
         QStringLiteral(" kb/s     ") + FormatTimeLeft(remaining_kb / *speed_kbps);
}

FileTransfer::FileTransfer(TransferControl& control, Channel channel, QObject* parent,
                           TransferLimits limits)
    : QObject(parent), control_(control), channel_(channel), limits_(limits), writer_([this] {
        if (!written_posted_.exchange(true)) {
          QMetaObject::invokeMethod(this, &FileTransfer::OnWritten, Qt::QueuedConnection);
        }
      }) {
  if (channel_ == Channel::kMain) {
    speed_sample_timer_ = new QTimer(this);
    speed_sample_timer_->setObjectName(QStringLiteral("Timer3"));
    speed_sample_timer_->setInterval(kSpeedSampleMs);
    connect(speed_sample_timer_, &QTimer::timeout, this, &FileTransfer::SampleSpeed);
    speed_display_timer_ = new QTimer(this);
    speed_display_timer_->setObjectName(QStringLiteral("Timer4"));
    speed_display_timer_->setInterval(kSpeedDisplayMs);
    connect(speed_display_timer_, &QTimer::timeout, this, &FileTransfer::ShowSpeed);
  }
  retry_timer_.setSingleShot(true);
  progress_timer_.setSingleShot(true);
  // A coarse timer may fire early, and the progress would wait another round.
  progress_timer_.setTimerType(Qt::PreciseTimer);
  connect(&progress_timer_, &QTimer::timeout, this, [this] {
    if (running_) ShowProgress();
  });
  connect(&retry_timer_, &QTimer::timeout, this, [this] {
    if (running_) SendAttempt();
  });
  connect(&control_, &TransferControl::StateChanged, this, &FileTransfer::OnStateChanged);
  connect(&control_, &TransferControl::BodyBytesAvailable, this, [this] {
    if (running_ && file_.isOpen()) DrainBody();
  });
  connect(&control_, &TransferControl::BodyEnded, this, &FileTransfer::OnBodyEnded);
}

void FileTransfer::SetDisplaySink(std::function<void(DownloadDisplay, const QString&)> sink) {
  sink_ = std::move(sink);
}

void FileTransfer::Start(const QString& address, const QString& headers, const QString& file_path) {
  Cancel();
  ++transfer_id_;
  running_ = true;
  file_path_ = file_path;
  address_ = address.trimmed();
  headers_ = headers;
  declared_length_.reset();
  received_ = 0;
  // Nothing of an earlier transfer, a write error included, carries over.
  DropGathered();
  writer_.Start(-1);
  counted_ = 0;
  shown_hundredths_mb_ = -1;
  shown_percent_ = -1;
  progress_clock_.invalidate();
  progress_timer_.stop();
  shown_.fill(QString());
  transfer_chunks_ = 0;
  resumable_ = false;
  if_range_.clear();
  etag_.clear();
  cut_error_.clear();
  failed_attempts_ = 0;
  SendAttempt();
}

void FileTransfer::SendAttempt() {
  attempt_start_bytes_ = received_;
  range_attempt_ = received_ > 0;
  QString headers = headers_;
  if (range_attempt_) {
    headers += QStringLiteral("\r\nRange: bytes=%1-").arg(received_);
    headers += QStringLiteral("\r\nIf-Range: ") + if_range_;
  }
  control_.SetResponseTimeouts(limits_.head_ms, limits_.silence_ms);
  control_.Execute(address_, QStringLiteral("GET"), QString(), headers);
}

void FileTransfer::Cancel() {
  if (!running_) return;
  retry_timer_.stop();
  control_.Cancel();
  Finish(Outcome::kCancelled, QString());
}

bool FileTransfer::Running() const { return running_; }

void FileTransfer::OnStateChanged(int state) {
  if (!running_) return;
  if (state == TransferControl::kResponseCompleted) {
    OnHeaders();
  } else if (state == TransferControl::kError) {
    OnCut(control_.ResponseInfo());
  }
}

void FileTransfer::OnHeaders() {
  const int status = control_.StatusCode();
  if (range_attempt_ && status == 206) {
    if (ContinuesFile()) return;
    // Some other part, or another file: the next attempt fetches it from byte 0.
    qCInfo(lcDownload) << "a resumed answer does not continue the file:"
                       << control_.GetHeader(QStringLiteral("Content-Range"));
    control_.Cancel();
    if (RestartFile()) OnCut(cut_error_);
    return;
  }
  if (range_attempt_ && status != 200) {
    // A range the server refuses (416) ends the transfer as the cut would have.
    qCInfo(lcDownload) << "a resumed request was answered" << control_.ResponseInfo();
    Finish(Outcome::kFailed, cut_error_);
    return;
  }
  if (status < 200 || status > 299) {
    // An error page is no video: nothing of it reaches the file. The page is left unread
    // rather than aborted from inside Qt's header signal of an error reply, which Qt warns of;
    // the control drops it with its next request.
    Finish(Outcome::kFailed,
           RuntimeText(RuntimeTextKey::kServidorrespondio, {control_.ResponseInfo()}));
    return;
  }
  const QString content_type =
      control_.GetHeader(QStringLiteral("Content-Type")).section(u';', 0, 0).trimmed().toLower();
  if (IsWebPage(content_type)) {
    control_.Cancel();
    Finish(Outcome::kFailed, RuntimeText(RuntimeTextKey::kRespweb).arg(content_type));
    return;
  }
  // A whole answer, also the 200 of a server that ignores the range: from byte 0.
  TakeWholeAnswer();
}

bool FileTransfer::TakeWholeAnswer() {
  bool is_number = false;
  const qint64 length = control_.GetHeader(QStringLiteral("Content-length")).toLongLong(&is_number);
  declared_length_.reset();
  if (is_number && length >= 0) declared_length_ = length;
  // A weak ETag may not be sent as If-Range; Last-Modified may.
  etag_ = control_.GetHeader(QStringLiteral("ETag")).trimmed();
  const QString last_modified = control_.GetHeader(QStringLiteral("Last-Modified")).trimmed();
  if_range_ = !etag_.isEmpty() && !etag_.startsWith(u"W/") ? etag_ : last_modified;
  const bool byte_ranges = control_.GetHeader(QStringLiteral("Accept-Ranges"))
                               .split(u',')
                               .contains(QStringLiteral("bytes"), Qt::CaseInsensitive);
  bool caller_asks_range = false;
  for (const auto& [name, value] : transfer_rules::ParseHeaderBlock(headers_)) {
    caller_asks_range = caller_asks_range || name.compare("Range", Qt::CaseInsensitive) == 0 ||
                        name.compare("If-Range", Qt::CaseInsensitive) == 0;
  }
  // Without a validator a changed file would be joined to the old one's first bytes unseen.
  resumable_ = byte_ranges && Size() > 0 && !if_range_.isEmpty() && !caller_asks_range;

  if (file_.isOpen()) return RestartFile();
  // Opened here, so the reason of a failure is the call's own errno.
  const int fd = ::open(QFile::encodeName(file_path_).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 ||
      !file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    const int error_number = fd < 0 ? errno : EBADF;
    if (fd >= 0) ::close(fd);
    control_.Cancel();
    FailFile(RuntimeText(RuntimeTextKey::kNocreatemp) + u' ', error_number);
    return false;
  }
  writer_.Start(file_.handle());
  counted_ = 0;
  return true;
}

bool FileTransfer::ContinuesFile() const {
  // "bytes first-last/total"
  const QString range = control_.GetHeader(QStringLiteral("Content-Range")).trimmed();
  if (!range.startsWith(u"bytes ")) return false;
  const QStringList span = range.sliced(6).split(u'/');
  const QStringList ends = span.value(0).split(u'-');
  bool ok_first = false, ok_last = false, ok_total = false;
  const qint64 first = ends.value(0).toLongLong(&ok_first);
  const qint64 last = ends.value(1).toLongLong(&ok_last);
  const qint64 total = span.value(1).toLongLong(&ok_total);
  if (span.size() != 2 || ends.size() != 2 || !ok_first || !ok_last || !ok_total) return false;
  if (first != received_ || total != Size() || last != total - 1) return false;
  bool is_number = false;
  const qint64 length = control_.GetHeader(QStringLiteral("Content-length")).toLongLong(&is_number);
  if (is_number && length != total - first) return false;
  // A server that ignores If-Range but names another version.
  const QString etag = control_.GetHeader(QStringLiteral("ETag")).trimmed();
  return etag.isEmpty() || etag_.isEmpty() || etag == etag_;
}

bool FileTransfer::RestartFile() {
  // What waits belongs to the old start of the file.
  DropGathered();
  writer_.Stop();
  const int fd = file_.handle();
  if (::ftruncate(fd, 0) != 0 || ::lseek(fd, 0, SEEK_SET) != 0) {
    const int error_number = errno;
    control_.Cancel();
    FailFile(RuntimeText(RuntimeTextKey::kNoescribetemp) + u' ', error_number);
    return false;
  }
  writer_.Start(fd);
  counted_ = 0;
  received_ = 0;
  shown_hundredths_mb_ = -1;
  shown_percent_ = -1;
  return true;
}

void FileTransfer::OnCut(const QString& error_text) {
  // A resume asks from the last byte in the file.
  if (!SettleWrites()) return;
  cut_error_ = error_text;
  // Only an answer already taken in may be resumed; a first request that fails just fails.
  if (!resumable_ || !file_.isOpen()) {
    Finish(Outcome::kFailed, error_text);
    return;
  }
  if (received_ > attempt_start_bytes_) failed_attempts_ = 0;
  if (failed_attempts_ >= retry_delays_ms_.size()) {
    Finish(Outcome::kFailed, error_text);
    return;
  }
  qCInfo(lcDownload) << "transfer cut at" << received_ << "of" << Size() << "bytes:" << error_text;
  control_.Cancel();
  const int wait_ms = retry_delays_ms_[failed_attempts_];
  ++failed_attempts_;
  SetDisplay(
      DownloadDisplay::kLabel4,
      RuntimeText(RuntimeTextKey::kReanudando).arg(failed_attempts_).arg(retry_delays_ms_.size()));
  retry_timer_.start(wait_ms);
}

void FileTransfer::FailFile(const QString& what, int error_number) {
  Finish(Outcome::kFailed,
         what + file_path_ + QStringLiteral(" (") + SystemReasonText(error_number) + u')');
}

bool FileTransfer::DrainBody() {
  // Everything there is gets read: the control drops what is unread when the connection
  // fails, and a resume asks from the last byte that arrived. Reads gather in one buffer
  // while the writer is busy, since small writes cost the disk most.
  for (;;) {
    if (gathered_.isEmpty()) gathered_ = writer_.TakeBuffer(kPieceBytes);
    const qint64 got = control_.GetChunkBytes(gathered_.data() + gathered_bytes_,
                                              gathered_.size() - gathered_bytes_);
    gathered_bytes_ += got;
    if (gathered_bytes_ == gathered_.size() || writer_.Idle()) HandOverGathered();
    if (got <= 0) break;
  }
  return CountWritten();
}

void FileTransfer::HandOverGathered() {
  if (gathered_bytes_ == 0) return;
  gathered_.resize(gathered_bytes_);
  // A full writer is waited for, as a write to the disk would be.
  writer_.WaitForRoom();
  writer_.Add(std::exchange(gathered_, QByteArray()));
  gathered_bytes_ = 0;
}

void FileTransfer::DropGathered() {
  if (!gathered_.isEmpty()) writer_.ReturnBuffer(std::exchange(gathered_, QByteArray()));
  gathered_bytes_ = 0;
}

bool FileTransfer::DrainAll() { return DrainBody() && SettleWrites(); }

bool FileTransfer::SettleWrites() {
  HandOverGathered();
  if (file_.isOpen()) writer_.Flush();
  return CountWritten();
}

bool FileTransfer::CountWritten() {
  const quint64 id = transfer_id_;
  if (const int error_number = writer_.Error()) {
    control_.Cancel();
    FailFile(RuntimeText(RuntimeTextKey::kNoescribetemp) + u' ', error_number);
    return false;
  }
  const qint64 written = writer_.Written();
  if (written > counted_) {
    const qint64 piece = written - counted_;
    counted_ = written;
    CountPiece(piece);
  }
  // A display sink may have cancelled or restarted the transfer.
  return Current(id);
}

void FileTransfer::OnWritten() {
  written_posted_ = false;
  if (!running_ || !file_.isOpen() || !CountWritten()) return;
  if (writer_.Idle()) HandOverGathered();
}

void FileTransfer::OnBodyEnded() {
  if (!running_ || !DrainAll()) return;
  const auto incomplete = [this] {
    return RuntimeText(RuntimeTextKey::kIncompleto,
                       {QString::number(received_), QString::number(*declared_length_)});
  };
  if (declared_length_ && received_ < *declared_length_ && (received_ > 0 || resumable_)) {
    OnCut(incomplete());
    return;
  }
  // A 200 with nothing in it is no video.
  if (received_ == 0) {
    Finish(Outcome::kFailed, RuntimeText(RuntimeTextKey::kRespvacia));
    return;
  }
  if (declared_length_ && received_ != *declared_length_) {
    Finish(Outcome::kFailed, incomplete());
    return;
  }
  Finish(Outcome::kCompleted, QString());
}

void FileTransfer::CountPiece(qint64 piece_bytes) {
  const qint64 before = received_;
  received_ += piece_bytes;
  // Without a size nothing counts as fetched, so the displays stay at zero.
  const qint64 fetched = Size() > 0 ? received_ : 0;
  if (channel_ == Channel::kMain) {
    if (!speed_sample_timer_->isActive()) {
      speed_sample_timer_->start();
      speed_display_timer_->start();
    }
    transfer_chunks_ += ChunksIn(received_) - ChunksIn(before);
    transfer_remaining_kb_ = (Size() - fetched) / static_cast<double>(kChunkBytes);
  }
  if (progress_timer_.isActive()) return;
  const qint64 since_ms = progress_clock_.isValid() ? progress_clock_.elapsed() : kProgressMs;
  if (since_ms >= kProgressMs) {
    ShowProgress();
  } else {
    progress_timer_.start(static_cast<int>(kProgressMs - since_ms));
  }
}

void FileTransfer::ShowProgress() {
  progress_timer_.stop();
  progress_clock_.start();
  const qint64 fetched = Size() > 0 ? received_ : 0;
  // The sink may end or restart the transfer; then nothing more is shown.
  const quint64 id = transfer_id_;
  SetDisplay(DownloadDisplay::kText6, MegabyteText(HundredthsOfMb(Size())));
  const qint64 hundredths = HundredthsOfMb(fetched);
  if (Current(id) && hundredths != shown_hundredths_mb_) {
    shown_hundredths_mb_ = hundredths;
    SetDisplay(DownloadDisplay::kText5, MegabyteText(hundredths));
  }
  const int percent = Size() > 0 ? static_cast<int>(fetched * 100 / Size()) : shown_percent_;
  if (Current(id) && percent != shown_percent_) {
    shown_percent_ = percent;
    SetDisplay(DownloadDisplay::kText4, QString::number(percent) + QStringLiteral(" %"));
  }
}

bool FileTransfer::Current(quint64 id) const { return running_ && id == transfer_id_; }

void FileTransfer::SetDisplay(DownloadDisplay display, const QString& text) {
  QString& shown = shown_[static_cast<size_t>(display)];
  if (shown == text) return;
  shown = text;
  if (sink_) sink_(display, text);
}

void FileTransfer::SetSpeedTimes(int sample_ms, int display_ms) {
  if (channel_ != Channel::kMain) return;
  speed_sample_timer_->setInterval(sample_ms);
  speed_display_timer_->setInterval(display_ms);
}

void FileTransfer::SampleSpeed() {
  // Chunks of 1024 bytes over the sample's seconds: kilobytes a second.
  transfer_speed_kbps_ = transfer_chunks_ * 1000.0 / speed_sample_timer_->interval();
  transfer_chunks_ = 0;
}

void FileTransfer::ShowSpeed() {
  // While a retry waits, Label4 says so.
  if (retry_timer_.isActive()) return;
  if (const auto text = SpeedAndTimeLeftText(transfer_speed_kbps_, transfer_remaining_kb_)) {
    SetDisplay(DownloadDisplay::kLabel4, *text);
  }
}

void FileTransfer::Finish(Outcome outcome, const QString& error_text) {
  // What reached the file is shown true, however soon after the last change.
  const quint64 id = transfer_id_;
  if (progress_timer_.isActive()) ShowProgress();
  // A sink that cancelled or started another transfer meanwhile has ended this one.
  if (!running_ || id != transfer_id_) return;
  running_ = false;
  retry_timer_.stop();
  // A cancel drops what waits; the other ends have written it all.
  DropGathered();
  writer_.Stop();
  file_.close();
  if (channel_ == Channel::kMain) {
    speed_sample_timer_->stop();
    speed_display_timer_->stop();
    transfer_chunks_ = 0;
  }
  // Only a whole file is shown as 100 %.
  if (outcome == Outcome::kCompleted) SetDisplay(DownloadDisplay::kText4, QStringLiteral("100 %"));
  if (channel_ == Channel::kMain) SetDisplay(DownloadDisplay::kLabel4, QStringLiteral("0 kb/s "));
  Q_EMIT Finished(outcome, error_text);
}
