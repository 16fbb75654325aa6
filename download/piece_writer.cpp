#include "download/piece_writer.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace {

// What a piece holds in memory: a piece read short keeps the room it was read into.
qint64 Footprint(const QByteArray& piece) { return std::max(piece.size(), piece.capacity()); }

// 0, or the errno of the failed write. Straight to the descriptor, so the reason is the
// system's, not the "Unknown error" of a short write.
int WriteAll(int fd, const QByteArray& piece) {
  for (qint64 done = 0; done < piece.size();) {
    const ssize_t written =
        ::write(fd, piece.constData() + done, static_cast<size_t>(piece.size() - done));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return errno;
    if (written == 0) return EIO;
    done += written;
  }
  return 0;
}

}  // namespace

PieceWriter::PieceWriter(std::function<void()> written)
    : written_callback_(std::move(written)), thread_([this] { Run(); }) {}

PieceWriter::~PieceWriter() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    queue_.clear();
  }
  changed_.notify_all();
  thread_.join();
}

void PieceWriter::Start(int fd) {
  Stop();
  std::lock_guard lock(mutex_);
  fd_ = fd;
  written_ = 0;
  error_ = 0;
}

QByteArray PieceWriter::TakeBuffer(qsizetype size) {
  QByteArray buffer;
  {
    std::lock_guard lock(mutex_);
    if (!spare_.empty()) {
      buffer = std::move(spare_.back());
      spare_.pop_back();
    }
  }
  // Within its capacity a resize moves nothing.
  buffer.resize(size);
  return buffer;
}

void PieceWriter::ReturnBuffer(QByteArray buffer) {
  std::lock_guard lock(mutex_);
  Keep(std::move(buffer));
}

void PieceWriter::Add(QByteArray piece) {
  {
    std::lock_guard lock(mutex_);
    queued_bytes_ += Footprint(piece);
    queue_.push_back(std::move(piece));
  }
  changed_.notify_all();
}

bool PieceWriter::Full() const {
  std::lock_guard lock(mutex_);
  return queued_bytes_ >= kMaxQueuedBytes;
}

bool PieceWriter::Idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && !busy_;
}

void PieceWriter::WaitForRoom() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queued_bytes_ < kMaxQueuedBytes; });
}

void PieceWriter::Flush() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void PieceWriter::Stop() {
  std::unique_lock lock(mutex_);
  for (const QByteArray& piece : queue_) queued_bytes_ -= Footprint(piece);
  queue_.clear();
  changed_.wait(lock, [this] { return !busy_; });
  fd_ = -1;
}

void PieceWriter::Keep(QByteArray buffer) {
  // As many as the queue can hold, and the one being read into.
  constexpr size_t kSpares = kMaxQueuedBytes / (1 << 20) + 1;
  if (spare_.size() < kSpares && buffer.isDetached()) spare_.push_back(std::move(buffer));
}

void PieceWriter::Run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    changed_.wait(lock, [this] { return quit_ || !queue_.empty(); });
    if (quit_) return;
    QByteArray piece = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    const int fd = fd_;
    lock.unlock();
    // After a failed write the rest would leave a hole: it is dropped.
    if (error_.load() == 0) {
      if (const int error = WriteAll(fd, piece)) {
        error_ = error;
      } else {
        written_ += piece.size();
      }
    }
    lock.lock();
    queued_bytes_ -= Footprint(piece);
    busy_ = false;
    Keep(std::move(piece));
    changed_.notify_all();
    lock.unlock();
    written_callback_();
    lock.lock();
  }
}
