#include "queue/download_queue.h"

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
}

DownloadQueue::~DownloadQueue() { Save(); }

void DownloadQueue::Load() {
  timer_.stop();
  entries_ = ReadQueueFile(file_path_);
  ResetRun();
  written_.reset();
  loaded_ = true;
  Q_EMIT Changed();
}

void DownloadQueue::ResetRun() {
  next_index_ = 0;
  selected_ = -1;
  started_ = false;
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
  return true;
}

void DownloadQueue::AddExternal(const QString& address) {
  if (!loaded_) Load();
  Append(address);
}

void DownloadQueue::Append(const QString& address) {
  entries_.append({address, kQueueWaiting.toString()});
  ListsChanged();
}

void DownloadQueue::MarkStartedEntry() {
  if (!started_) return;
  started_ = false;
  const int index = next_index_ - 1;
  if (index < 0 || index >= entries_.size()) return;
  // Only a saved file counts as downloaded: anything else stays waiting in the file for the
  // next run, and NextIndex has moved past it for this one.
  if (outcome_ != PassOutcome::kSaved)
    qCDebug(lcQueue) << "entry" << index + 1 << "not downloaded; it stays waiting in the file";
  entries_[index].status = (outcome_ == PassOutcome::kSaved ? kQueueDone : kQueueError).toString();
  outcome_.reset();
  ListsChanged();
}

void DownloadQueue::Step() {
  main_window_.SetAddressReadOnly(true);
  MarkStartedEntry();
  if (next_index_ > entries_.size() - 1) {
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
    const int index = next_index_;
    started_ = true;
    outcome_.reset();
    main_window_.SetAddress(entries_[index].address);
    ++next_index_;
    entries_[index].status = kQueueDownloading.toString();
    main_window_.PressDownload();
  }
  timer_.start();
  pause_visible_ = true;
  ListsChanged();
}

void DownloadQueue::Tick() {
  if (!main_window_.AddressBoxEnabled()) return;
  // The box is enabled again before the file is saved (which may ask for another name);
  // the pass reports once that is over.
  if (started_ && !outcome_) return;
  Step();
}

void DownloadQueue::OnPassEnded(PassOutcome outcome) {
  if (started_ && !outcome_) outcome_ = outcome;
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
  next_index_ = 0;
  started_ = false;
  outcome_.reset();
  selected_ = -1;
  ListsChanged();
}

void DownloadQueue::ListsChanged() {
  Save();
  Q_EMIT Changed();
}

bool DownloadQueue::Save() {
  // Before the load the lists are not the file's: writing them would empty it.
  if (!loaded_) return false;
  QStringList waiting;
  for (const Entry& entry : entries_) {
    if (entry.status != kQueueDone) waiting << entry.address;
  }
  if (written_ == waiting) return true;
  const bool written = WriteQueueFile(file_path_, waiting);
  write_notice_.Written(file_path_, written, errno);
  if (!written) {
    qCDebug(lcQueue) << "queue file not written; the last one stays:" << file_path_;
    return false;
  }
  written_ = waiting;
  return true;
}
