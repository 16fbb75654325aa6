#pragma once

#include <functional>
#include <memory>

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include "common/user_prompts.h"
#include "download/channel.h"

class QFile;
class QThread;

// The title with the characters of the channel's rule blanked (and trimmed on the main
// channel), safe as part of a file name.
QString BlankTitle(const QString& title, Channel channel);

// ".mp3", " (HQ).flv", " (HD).flv" or ".flv".
QString SavedFileSuffix(const QString& site_key, const QString& youtube_quality, Channel channel);

struct SaveOutcome {
  bool saved = false;
  QString path;   // where the file was saved
  QString error;  // what to tell the user when it was not
  QString kept;   // where the video was kept instead when it was not saved; may be empty
};

struct SaveRequest {
  QString temp_file;  // the fetched file
  QString download_folder;
  QString video_title;
  QString site_key;
  QString youtube_quality;
  Channel channel = Channel::kMain;
  // When not empty, replaces SavedFileSuffix() (a container the resolver named).
  QString suffix;
};

// Copies the opened `source` into the part file of `folder` (CopyToPartFile) and then calls
// `done` with its errno (0 on success), on the caller's thread, at once or later.
using SaveCopier = std::function<void(std::unique_ptr<QFile> source, const QString& folder,
                                      std::function<void(int error_number)> done)>;

// Names the fetched file after its title and moves it into the download folder, asking through
// `prompts` when the name is taken (main channel) or the save fails (second channel). On one
// file system a rename moves it; across file systems `copier` copies the bytes, and the fetched
// file is removed once the copy has its name. The saved name always stays inside the download
// folder; a save that fails leaves nothing under it, and the file it would have replaced stays
// whole. A video that cannot be saved there is moved under its name into WritableFolder() (see
// KeepInWritableFolder). `done` gets the outcome, once.
void StartSave(SaveRequest request, UserPrompts& prompts, SaveCopier copier,
               std::function<void(const SaveOutcome&)> done);

// StartSave with every byte copied before it returns.
SaveOutcome SaveDownloadedFile(const QString& temp_file, const QString& download_folder,
                               const QString& video_title, const QString& site_key,
                               const QString& youtube_quality, Channel channel,
                               UserPrompts& prompts, const QString& suffix = {});

// StartSave with the copy across file systems on a thread of its own, so the window's thread
// never waits on the disk. One save at a time.
class DownloadSaver : public QObject {
  Q_OBJECT

 public:
  explicit DownloadSaver(QObject* parent = nullptr);
  // A copy under way is finished and named first (without asking anything), so that closing
  // the program loses no video.
  ~DownloadSaver() override;

  // Finished follows, at once when nothing must be copied.
  void Save(SaveRequest request, UserPrompts& prompts);
  // From Save() until Finished.
  bool Saving() const { return saving_; }

 Q_SIGNALS:
  void Finished(const SaveOutcome& outcome);

 private:
  // Asks through the prompts of the save under way; while the saver closes, answers as a
  // closed box would, since the windows are gone.
  class Prompts : public UserPrompts {
   public:
    void Message(const QString& text, const QString& title, Icon icon) override;
    Answer Question(const QString& text, const QString& title) override;
    QString Input(const QString& prompt, const QString& title,
                  const QString& default_text) override;
    UserPrompts* target = nullptr;
  };

  void Copy(std::unique_ptr<QFile> source, const QString& folder, std::function<void(int)> done);
  void CopyEnded();

  std::unique_ptr<Prompts> prompts_;
  bool saving_ = false;
  QThread* copy_thread_ = nullptr;
  std::shared_ptr<QFile> copy_source_;  // open from the copy's start until its name is gone
  int copy_error_ = 0;                  // written by the copy thread, read once it has ended
  std::function<void(int)> copy_done_;
};

// Tells the user, once, that a list or settings file could not be written and why; nothing
// more while it keeps failing, and once again after a write of it has succeeded. The data
// stays with its owner, which writes it again at its next change or at exit.
class WriteFailureNotice {
 public:
  explicit WriteFailureNotice(UserPrompts* prompts = nullptr) : prompts_(prompts) {}
  void SetPrompts(UserPrompts* prompts) { prompts_ = prompts; }
  // The outcome of one write of `path`; `error_number` is the errno of a failure.
  void Written(const QString& path, bool written, int error_number);

 private:
  UserPrompts* prompts_;
  bool failing_ = false;
};

// historial.dat in WritableFolder().
struct HistoryEntry {
  QString page_address;
  QDateTime started;
};
// A record that could not be appended stays in memory, is read back with the file's and goes
// to the file before the next one; `prompts` hears of the failure (once until an append works).
bool AppendHistory(const QString& page_address, const QDateTime& started,
                   UserPrompts* prompts = nullptr);
QList<HistoryEntry> ReadHistory();
// The same records handed over one by one as the file is read, for a history too large to
// hold as a list.
void ForEachHistoryRecord(
    const std::function<void(const QString& page_address, const QDateTime& started)>& visit);
// The file's place, and the records that wait in memory to follow the file's: what
// ForEachHistoryRecord reads, for a reader that goes through the file by itself.
QString HistoryFilePath();
QList<HistoryEntry> UnwrittenHistoryEntries();
void ClearHistory();
