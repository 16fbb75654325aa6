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

// Everything the queue window Form14 decides: the address list and the status list (kept
// in step, one entry each), NextIndex, the run with its poll timer, and descargas.txt. It
// downloads nothing itself: each entry goes into the main window's address box and through
// its "Descargar", and the run waits for that pass to end before the next entry starts.
//
// The file is rewritten after every change of the lists and when the queue unloads or is
// destroyed, so quitting or a crash loses no waiting entry. A failed write keeps the lists and
// tells the user through the prompts once; the next change or the unload writes them again.
class DownloadQueue : public QObject {
  Q_OBJECT

 public:
  // An entry is what descargas.txt holds of it.
  using Entry = QueueFileEntry;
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
  // The 0-based entry the next step starts.
  int NextIndex() const { return next_index_; }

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

  // Writes the file now; true when it holds the waiting entries.
  bool Save();
  // Where a failed write is told; none: it is only logged.
  void SetPrompts(UserPrompts* prompts) { write_notice_.SetPrompts(prompts); }

 Q_SIGNALS:
  void Changed();

 private:
  // No run, nothing chosen, nothing paused: the state of a freshly loaded queue.
  void ResetRun();
  void OnPassEnded(PassOutcome outcome);
  void Append(const QString& address);
  void MarkStartedEntry();
  void ListsChanged();

  MainWindowLink& main_window_;
  QString file_path_;
  QTimer timer_;  // Timer1, the poll
  bool loaded_ = false;
  QList<Entry> entries_;
  int next_index_ = 0;
  QString entry_text_ = QStringLiteral("http://");
  bool paused_ = false;
  bool pause_visible_ = false;
  bool step_enabled_ = true;
  int selected_ = -1;
  // The entry at NextIndex - 1 was started and is not marked yet; its pass's outcome once
  // that pass has reported.
  bool started_ = false;
  std::optional<PassOutcome> outcome_;
  // What the file holds, so a change that leaves it alike writes nothing.
  std::optional<QStringList> written_;
  WriteFailureNotice write_notice_;
};
