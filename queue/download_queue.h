#pragma once

#include <optional>

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QTimer>

#include "download/pass_outcome.h"
#include "download/saved_files.h"
#include "queue/queue_file.h"

class MainWindowLink;

// The statuses of the status list, as the logic and the file hold them; the window shows
// them in the user's language.
inline constexpr QStringView kQueueWaiting = u"Espere...";
inline constexpr QStringView kQueueDownloading = u"Descargando...";
inline constexpr QStringView kQueueDone = u"Video descargado";
inline constexpr QStringView kQueueError = u"Error";

// One entry of the queue as the window shows it. The file keeps only its address, and its
// status as "Espere..." while it is not downloaded.
struct QueueRow {
  QString address;
  QString status;    // kQueueWaiting, kQueueDownloading, kQueueDone or kQueueError
  QString reason;    // why its last pass saved nothing, when known
  int percent = -1;  // while it downloads, once the transfer has told
  // The queue's own bookkeeping: which row a pass belongs to, whatever moved around it, and
  // whether this run has started it yet.
  quint64 id = 0;
  bool reached = false;
};

// Everything the queue window Form14 decides: the address list and the status list (kept
// in step, one entry each), NextIndex, the run with its poll timer, and descargas.txt. It
// downloads nothing itself: each entry goes into the main window's address box and through
// its "Descargar", and the run waits for that pass to end before the next entry starts.
//
// The file follows every change of the lists and is written when the queue unloads or is
// destroyed, so quitting or a crash loses no waiting entry: an add appends one line, any other
// change rewrites it. A queue run asks nobody anything: an entry whose pass fails shows
// "Error" with its reason and stays waiting in the file for the next run. A failed write keeps the
// lists and tells the user through the prompts once; the next change or the unload writes them
// again.
class DownloadQueue : public QObject {
  Q_OBJECT

 public:
  using Entry = QueueRow;
  static constexpr int kPollMs = 3000;

  // `file_path` is descargas.txt; `poll_ms` the poll timer's interval.
  DownloadQueue(MainWindowLink& main_window, QString file_path, int poll_ms = kPollMs,
                QObject* parent = nullptr);
  ~DownloadQueue() override;

  // The window's load: NextIndex 0 and the lists from the file. Nothing is written before it.
  void Load();
  bool Loaded() const { return loaded_; }
  // The window's unload: writes the file, ends a run (the main address box editable again)
  // and forgets the lists.
  void Unload();

  const QList<Entry>& Entries() const { return entries_; }
  QStringList Addresses() const;
  QStringList Statuses() const;
  // The 0-based entry the next step starts: one the user asked to retry, else the first this
  // run has not reached; the count when none is left.
  int NextIndex() const;

  // Text1, the entry box.
  QString EntryText() const { return entry_text_; }
  void SetEntryText(const QString& text);
  // "Agregar", or Enter in the entry box: appends the box's text, waiting, and empties the
  // box; nothing for an empty box. True when it added, which is when Enter is swallowed.
  bool Add();
  // Another window appends an address (loading the queue first when it is not loaded).
  void AddExternal(const QString& address);

  // "Descargar ", also pressed by the poll timer: marks the entry started last by its pass's
  // outcome, and starts the next one or ends the run.
  void Step();
  // One tick of the poll timer: a step once the main window's pass has ended and reported.
  void Tick();
  // "Pausar" / "Reiniciar".
  void Pause();

  bool PollActive() const { return timer_.isActive(); }
  // Command2 shows "Reiniciar" rather than "Pausar".
  bool Paused() const { return paused_; }
  bool PauseVisible() const { return pause_visible_; }
  bool StepEnabled() const { return step_enabled_; }

  // Both lists show the same selected index; -1 for none.
  int Selected() const { return selected_; }
  void Select(int index);

  // "Borrar listas": empties both lists; the next run starts at the first new entry.
  void ClearLists();

  // The queue menu's items for chosen rows. A removed entry's running pass goes on in the
  // main window, and its outcome is dropped.
  void Remove(QList<int> rows);
  // A failed entry waits again and goes next; without a run, one starts.
  void Retry(int row);
  void MoveUp(int row);
  void MoveDown(int row);
  bool CanRetry(int row) const;

  // Writes the file now; true when it holds the waiting entries.
  bool Save();
  // Where a failed write is told; none: it is only logged. A run tells nobody (its box would
  // hold up the run); the first failure after it is told.
  void SetPrompts(UserPrompts* prompts) { prompts_ = prompts; }

 Q_SIGNALS:
  // The run's state, the selection or the entry box changed.
  void Changed();
  // The rows changed: all of them, some added or removed, or one changed in place.
  void RowsReset();
  void RowsInserted(int first, int count);
  void RowsRemoved(int first, int count);
  void RowChanged(int row);

 private:
  // No run, nothing chosen, nothing paused: the state of a freshly loaded queue.
  void ResetRun();
  void OnPassEnded(PassOutcome outcome, const QString& reason);
  void OnProgress(int percent);
  void Append(const QString& address);
  void MarkStartedEntry();
  int RowOf(quint64 id) const;
  void Swap(int row, int other);

  MainWindowLink& main_window_;
  QString file_path_;
  QTimer timer_;  // Timer1, the poll
  bool loaded_ = false;
  QList<Entry> entries_;
  quint64 last_id_ = 0;
  quint64 retry_id_ = 0;  // the entry the user asked to retry; 0: none
  QString entry_text_ = QStringLiteral("http://");
  bool paused_ = false;
  bool pause_visible_ = false;
  bool step_enabled_ = true;
  int selected_ = -1;
  // The entry started last is not marked yet; its pass's outcome once that pass has reported.
  bool started_ = false;
  quint64 started_id_ = 0;
  std::optional<PassOutcome> outcome_;
  QString outcome_reason_;
  // What the file holds, so a change that leaves it alike writes nothing.
  std::optional<QStringList> written_;
  WriteFailureNotice write_notice_;
  UserPrompts* prompts_ = nullptr;
};
