#include "download/saved_files.h"

#include <cerrno>
#include <memory>
#include <utility>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QThread>
#include <QThreadPool>

#include "common/file_names.h"
#include "common/list_file.h"
#include "common/paths.h"
#include "common/user_prompts.h"
#include "download/download_log.h"
#include "download/file_transfer.h"
#include "download/save_folders.h"
#include "i18n/text_keys.h"

namespace {

constexpr qsizetype kMaxNameBytes = 255;  // a Linux file name, in UTF-8

const QString kPrefix = QStringLiteral("Brisol ");

// The length of a name as the file system gets it.
qsizetype NameBytes(const QString& name) { return QFile::encodeName(name).size(); }

// prefix + name + suffix, the name shortened on a character boundary until the whole fits
// in one file name.
QString FittedName(const QString& prefix, QString name, const QString& suffix) {
  const qsizetype fixed = NameBytes(prefix) + NameBytes(suffix);
  qsizetype bytes = NameBytes(name);
  while (fixed + bytes > kMaxNameBytes && !name.isEmpty()) {
    qsizetype cut = name.size() - 1;
    if (cut > 0 && name[cut].isLowSurrogate() && name[cut - 1].isHighSurrogate()) --cut;
    bytes -= NameBytes(name.sliced(cut));
    name.truncate(cut);
  }
  return prefix + name + suffix;
}

QString CopyError(const QString& target, const QString& reason) {
  return RuntimeText(RuntimeTextKey::kNoguardado, {target, reason});
}

SaveOutcome Saved(const QString& folder, const QString& file_name) {
  return {true, folder + u'/' + file_name, QString(), QString()};
}

SaveOutcome NotSaved(const QString& error) { return {false, QString(), error, QString()}; }

// The video could not be saved: it keeps its name in the writable folder instead, where the
// next download's temporary file cannot overwrite it, and the message says where.
SaveOutcome NotSavedButKept(const QString& temp_file, const QString& error, const QString& name,
                            const QString& suffix) {
  const QString kept = KeepInWritableFolder(
      temp_file, FittedName(kPrefix, name, suffix),
      [&](int n) { return FittedName(kPrefix, name, QStringLiteral(" (%1)").arg(n) + suffix); });
  if (kept.isEmpty()) return NotSaved(error);
  return {false, QString(),
          error + QStringLiteral("\n\n") + RuntimeText(RuntimeTextKey::kGuardadoen) +
              QStringLiteral(" \"") + kept + u'"',
          kept};
}

}  // namespace

// One save: names the file, asking when needed, and puts the fetched file in its place. Each
// placing ends through a callback, at once when a rename does it, later when `copier_` copies
// the bytes in the background.
class SaveRun : public std::enable_shared_from_this<SaveRun> {
 public:
  using Done = std::function<void(const SaveOutcome&)>;

  SaveRun(SaveRequest request, UserPrompts& prompts, SaveCopier copier, Done done)
      : request_(std::move(request)),
        prompts_(prompts),
        copier_(std::move(copier)),
        done_(std::move(done)) {}

  void Start() {
    // Names never hold "/", so every file lands directly in this folder.
    folder_ = QDir(request_.download_folder).canonicalPath();
    suffix_ = request_.suffix.isEmpty()
                  ? SavedFileSuffix(request_.site_key, request_.youtube_quality, request_.channel)
                  : request_.suffix;
    name_ = BlankTitle(request_.video_title, request_.channel);
    if (folder_.isEmpty() || !QFileInfo(folder_).isDir()) {
      Finish(NotSavedButKept(
          request_.temp_file,
          CopyError(request_.download_folder, RuntimeText(RuntimeTextKey::kNoexistecarpeta)), name_,
          suffix_));
      return;
    }
    if (request_.channel == Channel::kMain) {
      StartMainChannel();
    } else {
      StartSecondChannel();
    }
  }

 private:
  void StartMainChannel() {
    QString file_name = FittedName(kPrefix, name_, suffix_);
    if (QFileInfo::exists(folder_ + u'/' + file_name)) {
      const QString typed = prompts_.Input(RuntimeText(RuntimeTextKey::kMismonombre),
                                           RuntimeText(RuntimeTextKey::kNombrevideo));
      if (!typed.isEmpty()) {
        // Typing a taken name again replaces that file, as the user asked.
        file_name = FittedName(kPrefix, BlankNameCharacters(typed), suffix_);
      } else {
        // Cancel keeps both: the new video takes the first free numbered name.
        for (int n = 2; QFileInfo::exists(folder_ + u'/' + file_name); ++n) {
          file_name = FittedName(kPrefix, name_, QStringLiteral(" (%1)").arg(n) + suffix_);
        }
      }
    }
    PlaceOrKeep(file_name);
  }

  void StartSecondChannel() {
    const QString file_name = FittedName(kPrefix, name_, suffix_);
    Place(file_name, [self = shared_from_this(), file_name](const QString& error) {
      if (error.isEmpty()) {
        self->Finish(Saved(self->folder_, file_name));
      } else {
        self->RetrySecondChannel(error);
      }
    });
  }

  void RetrySecondChannel(const QString& error) {
    const QString typed = prompts_.Input(RuntimeText(RuntimeTextKey::kEscribenombre),
                                         RuntimeText(RuntimeTextKey::kNombrevideo));
    // Cancel gives up the save rather than writing a hidden ".flv".
    if (typed.isEmpty()) {
      Finish(Kept(error));
      return;
    }
    const QString typed_name =
        FittedName(QString(), BlankNameCharacters(typed), QStringLiteral(".flv"));
    PlaceOrKeep(typed_name);
  }

  SaveOutcome Kept(const QString& error) const {
    return NotSavedButKept(request_.temp_file, error, name_, suffix_);
  }

  // Places the file at `file_name` and finishes: saved, or kept in the writable folder.
  void PlaceOrKeep(const QString& file_name) {
    Place(file_name, [self = shared_from_this(), file_name](const QString& error) {
      self->Finish(error.isEmpty() ? Saved(self->folder_, file_name) : self->Kept(error));
    });
  }

  // Puts the fetched file at `file_name` in the folder, replacing a file of that name; `done`
  // gets the error text, empty on success. On one file system a rename moves it; across file
  // systems the bytes are copied and the fetched file removed once the copy has its name. A
  // failure leaves the fetched file where it was and nothing under the new name.
  void Place(const QString& file_name, std::function<void(const QString&)> done) {
    const QString target = folder_ + u'/' + file_name;
    QString error;
    switch (MoveToPartFile(request_.temp_file, folder_, &error)) {
      case PartMove::kMoved:
        error = NamePartFile(folder_, file_name);
        if (!error.isEmpty() && !ReturnPartFile(folder_, request_.temp_file)) {
          qCWarning(lcDownload) << "a video could not be put back from its part file in" << folder_;
        }
        done(error.isEmpty() ? QString() : CopyError(target, error));
        return;
      case PartMove::kFailed:
        done(CopyError(target, error));
        return;
      case PartMove::kOtherFileSystem:
        break;
    }
    std::unique_ptr<QFile> source = OpenForCopy(request_.temp_file, &error);
    if (!source) {
      done(CopyError(target, error));
      return;
    }
    copier_(std::move(source), folder_,
            [self = shared_from_this(), file_name, target, done = std::move(done)](int copy_error) {
              QString error = copy_error != 0 ? SystemReasonText(copy_error) : QString();
              if (error.isEmpty()) {
                error = NamePartFile(self->folder_, file_name);
                if (!error.isEmpty()) RemovePartFile(self->folder_);
              }
              if (!error.isEmpty()) {
                done(CopyError(target, error));
                return;
              }
              QFile::remove(self->request_.temp_file);
              done(QString());
            });
  }

  void Finish(const SaveOutcome& outcome) {
    if (done_) std::exchange(done_, {})(outcome);
  }

  const SaveRequest request_;
  UserPrompts& prompts_;
  const SaveCopier copier_;
  Done done_;
  QString folder_;
  QString suffix_;
  QString name_;
};

namespace {

void CopyHere(std::unique_ptr<QFile> source, const QString& folder, std::function<void(int)> done) {
  done(CopyToPartFile(*source, folder));
}

}  // namespace

QString BlankTitle(const QString& title, Channel channel) {
  const QString blanked = BlankNameCharacters(title);
  if (channel == Channel::kSecond) return blanked;
  qsizetype first = 0;
  qsizetype last = blanked.size();
  while (first < last && blanked[first] == u' ') ++first;
  while (last > first && blanked[last - 1] == u' ') --last;
  return blanked.sliced(first, last - first);
}

QString SavedFileSuffix(const QString& site_key, const QString& youtube_quality, Channel channel) {
  if (site_key == u"goear") return QStringLiteral(".mp3");
  if (channel == Channel::kSecond) return QStringLiteral(".flv");
  if (site_key == u"mp3tube") return QStringLiteral(".mp3");
  if (youtube_quality == u"5") return QStringLiteral(" (HQ).flv");
  if (youtube_quality == u"22") return QStringLiteral(" (HD).flv");
  return QStringLiteral(".flv");
}

SaveOutcome SaveDownloadedFile(const QString& temp_file, const QString& download_folder,
                               const QString& video_title, const QString& site_key,
                               const QString& youtube_quality, Channel channel,
                               UserPrompts& prompts, const QString& suffix) {
  SaveOutcome outcome;
  StartSave({temp_file, download_folder, video_title, site_key, youtube_quality, channel, suffix},
            prompts, CopyHere, [&outcome](const SaveOutcome& done) { outcome = done; });
  return outcome;
}

void StartSave(SaveRequest request, UserPrompts& prompts, SaveCopier copier,
               std::function<void(const SaveOutcome&)> done) {
  std::make_shared<SaveRun>(std::move(request), prompts, std::move(copier), std::move(done))
      ->Start();
}

void DownloadSaver::Prompts::Message(const QString& text, const QString& title, Icon icon) {
  if (target != nullptr) target->Message(text, title, icon);
}

UserPrompts::Answer DownloadSaver::Prompts::Question(const QString& text, const QString& title) {
  return target != nullptr ? target->Question(text, title) : Answer::kCancel;
}

QString DownloadSaver::Prompts::Input(const QString& prompt, const QString& title,
                                      const QString& default_text) {
  return target != nullptr ? target->Input(prompt, title, default_text) : QString();
}

DownloadSaver::DownloadSaver(QObject* parent)
    : QObject(parent), prompts_(std::make_unique<Prompts>()) {}

DownloadSaver::~DownloadSaver() {
  if (copy_thread_ == nullptr) return;
  // Nobody is left to hear the outcome or answer a question.
  blockSignals(true);
  prompts_->target = nullptr;
  copy_thread_->wait();
  CopyEnded();
}

void DownloadSaver::Save(SaveRequest request, UserPrompts& prompts) {
  saving_ = true;
  prompts_->target = &prompts;
  StartSave(
      std::move(request), *prompts_,
      [this](std::unique_ptr<QFile> source, const QString& folder, std::function<void(int)> done) {
        Copy(std::move(source), folder, std::move(done));
      },
      [this](const SaveOutcome& outcome) {
        saving_ = false;
        prompts_->target = nullptr;
        Q_EMIT Finished(outcome);
      });
}

void DownloadSaver::Copy(std::unique_ptr<QFile> source, const QString& folder,
                         std::function<void(int)> done) {
  copy_done_ = std::move(done);
  copy_error_ = 0;
  // The thread reads the file while it copies; the result waits in copy_error_, read once the
  // thread has finished.
  copy_source_ = std::shared_ptr<QFile>(std::move(source));
  copy_thread_ = QThread::create(
      [this, file = copy_source_.get(), folder] { copy_error_ = CopyToPartFile(*file, folder); });
  connect(copy_thread_, &QThread::finished, this, &DownloadSaver::CopyEnded);
  copy_thread_->start();
}

void DownloadSaver::CopyEnded() {
  if (copy_thread_ == nullptr) return;
  copy_thread_->wait();
  delete std::exchange(copy_thread_, nullptr);
  // `done` may start the next copy (a retry under another name).
  std::shared_ptr<QFile> source = std::exchange(copy_source_, nullptr);
  std::exchange(copy_done_, {})(copy_error_);
  // The fetched file's name is gone by now when it was saved; its blocks are freed as its
  // last descriptor closes, which for a large file on ext4 takes tens of ms: not on the
  // window's thread.
  QThreadPool::globalInstance()->start([source = std::move(source)] {});
}

namespace {

QString HistoryFile() { return WritableFile(QStringLiteral("historial.dat")); }

// The records not appended yet, oldest first, and the notice of that failure.
struct UnwrittenHistory {
  QMutex mutex;
  QList<HistoryEntry> entries;
  WriteFailureNotice notice;
};

UnwrittenHistory& Unwritten() {
  static UnwrittenHistory unwritten;
  return unwritten;
}

}  // namespace

void WriteFailureNotice::Written(const QString& path, bool written, int error_number) {
  if (written) {
    failing_ = false;
    return;
  }
  // Untold for want of prompts: the next failure with prompts tells it.
  if (failing_ || prompts_ == nullptr) return;
  failing_ = true;
  const QString reason =
      error_number != 0 ? SystemReasonText(error_number) : RuntimeText(RuntimeTextKey::kErrordisco);
  prompts_->Message(
      RuntimeText(RuntimeTextKey::kNoescribelista, {QDir::toNativeSeparators(path), reason}),
      QString(), UserPrompts::Icon::kWarning);
}

bool AppendHistory(const QString& page_address, const QDateTime& started, UserPrompts* prompts) {
  UnwrittenHistory& unwritten = Unwritten();
  const QMutexLocker lock(&unwritten.mutex);
  unwritten.entries.append({page_address, started});
  const QString path = HistoryFile();
  while (!unwritten.entries.isEmpty()) {
    const HistoryEntry& next = unwritten.entries.first();
    if (!AppendListRecord(path, {next.page_address, next.started})) {
      const int reason = errno;
      unwritten.notice.SetPrompts(prompts);
      unwritten.notice.Written(path, false, reason);
      return false;
    }
    unwritten.entries.removeFirst();
  }
  unwritten.notice.Written(path, true, 0);
  return true;
}

QList<HistoryEntry> ReadHistory() {
  QList<HistoryEntry> entries;
  ForEachHistoryRecord([&entries](const QString& address, const QDateTime& started) {
    entries.append({address, started});
  });
  return entries;
}

void ForEachHistoryRecord(
    const std::function<void(const QString& page_address, const QDateTime& started)>& visit) {
  ForEachListRecord(HistoryFile(), 2, [&visit](ListRecord&& record) {
    const auto* address = std::get_if<QString>(&record[0]);
    const auto* started = std::get_if<QDateTime>(&record[1]);
    if (address && started) visit(*address, *started);
  });
  UnwrittenHistory& unwritten = Unwritten();
  QList<HistoryEntry> entries;
  {
    const QMutexLocker lock(&unwritten.mutex);
    entries = unwritten.entries;
  }
  for (const HistoryEntry& entry : entries) visit(entry.page_address, entry.started);
}

QString HistoryFilePath() { return HistoryFile(); }

QList<HistoryEntry> UnwrittenHistoryEntries() {
  UnwrittenHistory& unwritten = Unwritten();
  const QMutexLocker lock(&unwritten.mutex);
  return unwritten.entries;
}

void ClearHistory() {
  {
    UnwrittenHistory& unwritten = Unwritten();
    const QMutexLocker lock(&unwritten.mutex);
    unwritten.entries.clear();
  }
  QFile::remove(HistoryFile());
}
