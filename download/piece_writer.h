#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <QByteArray>

// Writes the pieces of a file in order on a thread of its own, so that the thread reading the
// network never waits on the disk: page-cache writes cost more than the network itself. Pieces
// are queued up to kMaxQueuedBytes; `written` is called on the writer's thread after each piece
// (the owner posts itself a call from there).
class PieceWriter {
 public:
  static constexpr qint64 kMaxQueuedBytes = 4 << 20;

  explicit PieceWriter(std::function<void()> written);
  ~PieceWriter();
  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

  // Pieces from here on go to `fd`; Written() and Error() start anew.
  void Start(int fd);
  // A buffer of `size` bytes to read a piece into, one the writer is done with when there is
  // one: a fresh 1 MiB allocation per piece, freed on another thread, costs page faults on
  // every byte.
  QByteArray TakeBuffer(qsizetype size);
  // Takes back a buffer that was not filled.
  void ReturnBuffer(QByteArray buffer);
  // Queues `piece`; the queue may then be Full().
  void Add(QByteArray piece);
  bool Full() const;
  // Nothing waits and nothing is being written.
  bool Idle() const;
  // Waits until the queue is not Full().
  void WaitForRoom();
  // Waits until every queued piece is written (or dropped after a failed write).
  void Flush();
  // Drops what waits and waits for the piece being written; nothing more reaches the file.
  void Stop();
  // Bytes written since Start().
  qint64 Written() const { return written_.load(); }
  // The errno of the first failed write since Start(), 0 when none; the pieces after it are
  // dropped.
  int Error() const { return error_.load(); }

 private:
  void Run();
  // Keeps a written buffer for TakeBuffer(); mutex_ held.
  void Keep(QByteArray buffer);

  const std::function<void()> written_callback_;
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<QByteArray> queue_;   // guarded by mutex_
  std::vector<QByteArray> spare_;  // written, kept for reuse; guarded by mutex_
  qint64 queued_bytes_ = 0;        // their memory, the one being written included; guarded
                                   // by mutex_
  bool busy_ = false;              // a piece is being written; guarded by mutex_
  bool quit_ = false;              // guarded by mutex_
  int fd_ = -1;                    // guarded by mutex_
  std::atomic<qint64> written_{0};
  std::atomic<int> error_{0};
  std::thread thread_;  // last: it starts once the rest is built
};
