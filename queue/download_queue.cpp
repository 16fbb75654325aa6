#include "queue/download_queue.h"

#include <algorithm>
#include <cerrno>

#include "queue/main_window_link.h"
#include "queue/queue_file.h"
#include "queue/queue_log.h"

DownloadQueue::DownloadQueue(MainWindowLink& main_window, QString file_path, int poll_ms,
                             QObject* parent)
    : QObject(parent), main_window_(main_window), file_path_(std::move(file_path)) {
  timer_.setParent(this);
  timer_.setObjectName(QStringLiteral("Timer1"));
  timer_.setInterval(poll_ms);
  connect(&timer_, &QTimer::timeout, this, &DownloadQueue::Tick);
  connect(&main_window_, &MainWindowLink::PassEnded, this, &DownloadQueue::OnPassEnded);
  connect(&main_window_, &MainWindowLink::Progress, this, &DownloadQueue::OnProgress);
}

DownloadQueue::~DownloadQueue() { Save(); }

void DownloadQueue::Load() {
  timer_.stop();
  entries_.clear();
  QStringList waiting;
  bool all_waiting = true;
  for (QueueFileEntry& read : ReadQueueFile(file_path_)) {
    all_waiting = all_waiting && read.status != kQueueDone;
    waiting << read.address;
    entries_.append({std::move(read.address), std::move(read.status), {}, -1, ++last_id_});
  }
  ResetRun();
  // The file reads as these entries, so an add may append to it; a line read as done would
  // stay in it, so then the next change rewrites it.
  written_ = all_waiting ? std::optional<QStringList>(waiting) : std::nullopt;
  loaded_ = true;
  Q_EMIT RowsReset();
  Q_EMIT Changed();
}

void DownloadQueue::ResetRun() {
  selected_ = -1;
  started_ = false;
  started_id_ = 0;
  retry_id_ = 0;
  outcome_.reset();
  paused_ = false;
  pause_visible_ = false;
  step_enabled_ = true;
}

void DownloadQueue::Unload() {
  if (!loaded_) return;
  Save();
  // A run leaves the main address box read-only; nothing would make it editable again.
  if (pause_visible_) main_window_.SetAddressReadOnly(false);
  timer_.stop();
  loaded_ = false;
  entries_.clear();
  ResetRun();
  Q_EMIT RowsReset();
  Q_EMIT Changed();
}

QStringList DownloadQueue::Addresses() const {
  QStringList addresses;
  for (const Entry& entry : entries_) addresses << entry.address;
  return addresses;
}

QStringList DownloadQueue::Statuses() const {
  QStringList statuses;
  for (const Entry& entry : entries_) statuses << entry.status;
  return statuses;
}

int DownloadQueue::NextIndex() const {
  if (const int retry = RowOf(retry_id_); retry >= 0 && !entries_[retry].reached) return retry;
  const auto next = std::find_if(entries_.cbegin(), entries_.cend(),
                                 [](const Entry& entry) { return !entry.reached; });
  return static_cast<int>(next - entries_.cbegin());
}

int DownloadQueue::RowOf(quint64 id) const {
  if (id == 0) return -1;
  for (int row = 0; row < entries_.size(); ++row) {
    if (entries_[row].id == id) return row;
  }
  return -1;
}

void DownloadQueue::SetEntryText(const QString& text) {
  if (text == entry_text_) return;
  entry_text_ = text;
  Q_EMIT Changed();
}

bool DownloadQueue::Add() {
  if (entry_text_.isEmpty()) return false;
  const QString address = entry_text_;
  entry_text_.clear();
  Append(address);
  Q_EMIT Changed();
  return true;
}

void DownloadQueue::AddExternal(const QString& address) {
  if (!loaded_) Load();
  Append(address);
}

void DownloadQueue::Append(const QString& address) {
  entries_.append({address, kQueueWaiting.toString(), {}, -1, ++last_id_});
  Save();
  Q_EMIT RowsInserted(static_cast<int>(entries_.size() - 1), 1);
}

void DownloadQueue::MarkStartedEntry() {
  if (!started_) return;
  started_ = false;
  const int index = RowOf(started_id_);
  const std::optional<PassOutcome> outcome = std::exchange(outcome_, std::nullopt);
  if (index < 0) return;
  Entry& entry = entries_[index];
  // Only a saved file counts as downloaded: anything else stays waiting in the file for the
  // next run, and this run goes on past it.
  const bool saved = outcome == PassOutcome::kSaved;
  if (!saved) {
    qCDebug(lcQueue) << "entry" << index + 1 << "not downloaded; it stays waiting in the file";
  }
  entry.status = (saved ? kQueueDone : kQueueError).toString();
  entry.reason = saved ? QString() : outcome_reason_;
  entry.percent = -1;
  Save();
  Q_EMIT RowChanged(index);
}

void DownloadQueue::Step() {
  main_window_.SetAddressReadOnly(true);
  MarkStartedEntry();
  const int index = NextIndex();
  if (index >= entries_.size()) {
    timer_.stop();
    main_window_.SetAddressReadOnly(false);
    pause_visible_ = false;
    step_enabled_ = true;
    Q_EMIT Changed();
    return;
  }
  step_enabled_ = false;
  // A pass of its own may be running in the main window: the tick starts the entry once it
  // has ended, rather than rewrite the address under it and count its outcome as this entry's.
  if (main_window_.AddressBoxEnabled()) {
    Entry& entry = entries_[index];
    started_ = true;
    started_id_ = entry.id;
    if (retry_id_ == entry.id) retry_id_ = 0;
    outcome_.reset();
    outcome_reason_.clear();
    entry.reached = true;
    entry.status = kQueueDownloading.toString();
    entry.reason.clear();
    entry.percent = -1;
    main_window_.SetAddress(entry.address);
    Q_EMIT RowChanged(index);
    main_window_.PressDownloadUnattended();
  }
  timer_.start();
  pause_visible_ = true;
  Q_EMIT Changed();
}

void DownloadQueue::Tick() {
  if (!main_window_.AddressBoxEnabled()) return;
  // The box is enabled again before the file is saved; the pass reports once that is over.
  if (started_ && !outcome_) return;
  Step();
}

void DownloadQueue::OnPassEnded(PassOutcome outcome, const QString& reason) {
  if (!started_ || outcome_) return;
  outcome_ = outcome;
  outcome_reason_ = reason;
}

void DownloadQueue::OnProgress(int percent) {
  if (!started_ || outcome_) return;
  const int row = RowOf(started_id_);
  if (row < 0 || entries_[row].percent == percent) return;
  entries_[row].percent = percent;
  Q_EMIT RowChanged(row);
}

void DownloadQueue::Pause() {
  if (!paused_) {
    timer_.stop();
  } else {
    timer_.start();
  }
  paused_ = !paused_;
  Q_EMIT Changed();
}

void DownloadQueue::Select(int index) {
  if (index < -1 || index >= entries_.size() || index == selected_) return;
  selected_ = index;
  Q_EMIT Changed();
}

void DownloadQueue::ClearLists() {
  entries_.clear();
  started_ = false;
  started_id_ = 0;
  retry_id_ = 0;
  outcome_.reset();
  selected_ = -1;
  Save();
  Q_EMIT RowsReset();
  Q_EMIT Changed();
}

void DownloadQueue::Remove(QList<int> rows) {
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  rows.erase(std::remove_if(rows.begin(), rows.end(),
                            [this](int row) { return row < 0 || row >= entries_.size(); }),
             rows.end());
  if (rows.isEmpty()) return;
  // From the last, so the rows still to go keep their indices.
  for (auto row = rows.crbegin(); row != rows.crend(); ++row) entries_.removeAt(*row);
  Save();
  for (auto row = rows.crbegin(); row != rows.crend(); ++row) Q_EMIT RowsRemoved(*row, 1);
  selected_ = entries_.isEmpty() ? -1 : std::min<int>(rows.first(), entries_.size() - 1);
  Q_EMIT Changed();
}

bool DownloadQueue::CanRetry(int row) const {
  return row >= 0 && row < entries_.size() && entries_[row].status == kQueueError;
}

void DownloadQueue::Retry(int row) {
  if (!CanRetry(row)) return;
  Entry& entry = entries_[row];
  entry.status = kQueueWaiting.toString();
  entry.reason.clear();
  entry.reached = false;
  retry_id_ = entry.id;
  Q_EMIT RowChanged(row);
  if (!pause_visible_) {
    Step();
  } else {
    Q_EMIT Changed();
  }
}

void DownloadQueue::MoveUp(int row) { Swap(row, row - 1); }

void DownloadQueue::MoveDown(int row) { Swap(row, row + 1); }

void DownloadQueue::Swap(int row, int other) {
  if (row < 0 || other < 0 || row >= entries_.size() || other >= entries_.size()) return;
  entries_.swapItemsAt(row, other);
  Save();
  Q_EMIT RowChanged(row);
  Q_EMIT RowChanged(other);
  // The selection goes with the entry moved.
  if (selected_ == row) selected_ = other;
  Q_EMIT Changed();
}

bool DownloadQueue::Save() {
  // Before the load the lists are not the file's: writing them would empty it.
  if (!loaded_) return false;
  QStringList waiting;
  waiting.reserve(entries_.size());
  for (const Entry& entry : entries_) {
    if (entry.status != kQueueDone) waiting << entry.address;
  }
  if (written_ == waiting) return true;
  bool written = false;
  // An add is one line at the end: no need to write the lines before it again.
  if (written_ && waiting.size() == written_->size() + 1 &&
      std::equal(written_->cbegin(), written_->cend(), waiting.cbegin())) {
    written = AppendQueueFile(file_path_, waiting.last());
  }
  if (!written) written = WriteQueueFile(file_path_, waiting);
  const int error_number = errno;
  write_notice_.SetPrompts(pause_visible_ ? nullptr : prompts_);
  write_notice_.Written(file_path_, written, error_number);
  if (!written) {
    qCDebug(lcQueue) << "queue file not written; the last one stays:" << file_path_;
    return false;
  }
  written_ = std::move(waiting);
  return true;
}
