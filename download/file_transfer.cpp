#include "download/file_transfer.h"

#include <cerrno>
#include <cmath>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

#include <QLocale>

#include "common/format_time_left.h"
#include "i18n/text_keys.h"

namespace {

// The control keeps at most 1 MiB unread, so one read takes all that is there.
constexpr qint64 kPieceBytes = 1 << 20;
// The speed is counted in the chunks the old control delivered.
constexpr qint64 kChunkBytes = 1024;
constexpr int kSpeedSampleMs = 10000;
constexpr int kSpeedDisplayMs = 1000;
constexpr double kBytesPerMb = 1048576.0;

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
    : QObject(parent), control_(control), channel_(channel), limits_(limits) {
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
  connect(&control_, &TransferControl::StateChanged, this, &FileTransfer::OnStateChanged);
  connect(&control_, &TransferControl::BodyBytesAvailable, this, [this] {
    if (running_) DrainBody();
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
  size_ = 0;
  declared_length_.reset();
  received_ = 0;
  shown_hundredths_mb_ = -1;
  shown_percent_ = -1;
  shown_.fill(QString());
  transfer_chunks_ = 0;
  control_.SetResponseTimeouts(limits_.head_ms, limits_.silence_ms);
  control_.Execute(address.trimmed(), QStringLiteral("GET"), QString(), headers);
}

void FileTransfer::Cancel() {
  if (!running_) return;
  control_.Cancel();
  Finish(Outcome::kCancelled, QString());
}

bool FileTransfer::Running() const { return running_; }

void FileTransfer::OnStateChanged(int state) {
  if (!running_) return;
  if (state == TransferControl::kResponseCompleted) {
    OnHeaders();
  } else if (state == TransferControl::kError) {
    Finish(Outcome::kFailed, control_.ResponseInfo());
  }
}

void FileTransfer::OnHeaders() {
  const int status = control_.StatusCode();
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
  bool is_number = false;
  const qint64 length = control_.GetHeader(QStringLiteral("Content-length")).toLongLong(&is_number);
  if (is_number && length >= 0) {
    declared_length_ = length;
    size_ = length;
  }
  // Opened here, so the reason of a failure is the call's own errno.
  const int fd = ::open(QFile::encodeName(file_path_).constData(),
                        O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0 ||
      !file_.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    const int error_number = fd < 0 ? errno : EBADF;
    if (fd >= 0) ::close(fd);
    control_.Cancel();
    FailFile(RuntimeText(RuntimeTextKey::kNocreatemp) + u' ', error_number);
  }
}

void FileTransfer::FailFile(const QString& what, int error_number) {
  Finish(Outcome::kFailed,
         what + file_path_ + QStringLiteral(" (") + SystemReasonText(error_number) + u')');
}

bool FileTransfer::DrainBody() {
  const quint64 id = transfer_id_;
  for (;;) {
    const QByteArray piece = control_.GetChunkBytes(kPieceBytes);
    if (piece.isEmpty()) return true;
    if (const int error_number = WriteAll(piece)) {
      control_.Cancel();
      FailFile(RuntimeText(RuntimeTextKey::kNoescribetemp) + u' ', error_number);
      return false;
    }
    CountPiece(piece.size());
    // A display sink may have cancelled or restarted the transfer.
    if (!Current(id)) return false;
  }
}

int FileTransfer::WriteAll(const QByteArray& piece) {
  // Straight to the descriptor, so the reason is the system's errno, not the "Unknown error"
  // of a short write.
  for (qint64 done = 0; done < piece.size();) {
    const ssize_t written =
        ::write(file_.handle(), piece.constData() + done, static_cast<size_t>(piece.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += written;
  }
  return 0;
}

void FileTransfer::OnBodyEnded() {
  if (!running_ || !DrainBody()) return;
  // A 200 with nothing in it is no video.
  if (received_ == 0) {
    Finish(Outcome::kFailed, RuntimeText(RuntimeTextKey::kRespvacia));
    return;
  }
  if (declared_length_ && received_ != *declared_length_) {
    Finish(Outcome::kFailed,
           RuntimeText(RuntimeTextKey::kIncompleto,
                       {QString::number(received_), QString::number(*declared_length_)}));
    return;
  }
  Finish(Outcome::kCompleted, QString());
}

void FileTransfer::CountPiece(qint64 piece_bytes) {
  const qint64 before = received_;
  received_ += piece_bytes;
  // Without a size nothing counts as fetched, so the displays stay at zero.
  const qint64 fetched = size_ > 0 ? received_ : 0;
  if (channel_ == Channel::kMain) {
    if (!speed_sample_timer_->isActive()) {
      speed_sample_timer_->start();
      speed_display_timer_->start();
    }
    transfer_chunks_ += ChunksIn(received_) - ChunksIn(before);
    transfer_remaining_kb_ = (size_ - fetched) / static_cast<double>(kChunkBytes);
  }
  // The sink may end or restart the transfer; then this piece shows nothing more.
  const quint64 id = transfer_id_;
  if (before == 0) SetDisplay(DownloadDisplay::kText6, MegabyteText(HundredthsOfMb(size_)));
  const qint64 hundredths = HundredthsOfMb(fetched);
  if (Current(id) && hundredths != shown_hundredths_mb_) {
    shown_hundredths_mb_ = hundredths;
    SetDisplay(DownloadDisplay::kText5, MegabyteText(hundredths));
  }
  const int percent = size_ > 0 ? static_cast<int>(fetched * 100 / size_) : shown_percent_;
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
  if (const auto text = SpeedAndTimeLeftText(transfer_speed_kbps_, transfer_remaining_kb_)) {
    SetDisplay(DownloadDisplay::kLabel4, *text);
  }
}

void FileTransfer::Finish(Outcome outcome, const QString& error_text) {
  running_ = false;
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
