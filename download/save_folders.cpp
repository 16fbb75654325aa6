#include "download/save_folders.h"

#include <cerrno>
#include <cstdio>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/paths.h"
#include "common/user_prompts.h"
#include "i18n/text_keys.h"

namespace {

const QString kPartPrefix = QStringLiteral(".Brisol-");
const QString kPartSuffix = QStringLiteral(".part");

// A process of that id exists (ours excepted: at start it saves nothing yet).
bool IsRunningProgram(qint64 pid) {
  if (pid <= 0 || pid == QCoreApplication::applicationPid()) return false;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

constexpr qint64 kCopyPiece = 1 << 20;  // bytes

QString PartFilePath(const QString& folder) { return folder + u'/' + PartFileName(); }

bool Rename(const QString& from, const QString& to) {
  return std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

bool CanWriteIn(const QString& folder) {
  return !folder.isEmpty() && QFileInfo(folder).isDir() && QFileInfo(folder).isWritable();
}

}  // namespace

QString PartFileName() {
  return kPartPrefix + QString::number(QCoreApplication::applicationPid()) + kPartSuffix;
}

PartMove MoveToPartFile(const QString& source, const QString& folder, QString* error) {
  if (Rename(source, PartFilePath(folder))) return PartMove::kMoved;
  if (errno == EXDEV) return PartMove::kOtherFileSystem;
  *error = qt_error_string(errno);
  return PartMove::kFailed;
}

std::unique_ptr<QFile> OpenForCopy(const QString& source, QString* error) {
  auto file = std::make_unique<QFile>(source);
  if (file->open(QIODevice::ReadOnly)) return file;
  *error = file->errorString();
  return nullptr;
}

QString CopyToPartFile(QFile& source, const QString& folder) {
  // A part file of this process's id is one an earlier program of the same id left behind.
  QFile out(PartFilePath(folder));
  out.remove();
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return out.errorString();
  QString error;
  while (error.isEmpty() && !source.atEnd()) {
    const QByteArray piece = source.read(kCopyPiece);
    if (piece.isEmpty()) {
      error = source.errorString();
    } else if (out.write(piece) != piece.size()) {
      error = out.errorString();
    }
  }
  if (error.isEmpty() && !out.flush()) error = out.errorString();
  if (error.isEmpty() && ::fsync(out.handle()) != 0) error = qt_error_string(errno);
  out.close();
  if (!error.isEmpty()) out.remove();
  return error;
}

QString NamePartFile(const QString& folder, const QString& file_name) {
  return Rename(PartFilePath(folder), folder + u'/' + file_name) ? QString()
                                                                 : qt_error_string(errno);
}

bool ReturnPartFile(const QString& folder, const QString& source) {
  return Rename(PartFilePath(folder), source);
}

void RemovePartFile(const QString& folder) { QFile::remove(PartFilePath(folder)); }

void RemoveStalePartFiles(const QString& folder) {
  const QDir dir(folder);
  const QStringList parts =
      dir.entryList({kPartPrefix + u'*' + kPartSuffix}, QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : parts) {
    bool numeric = false;
    const qint64 pid =
        QStringView(name)
            .sliced(kPartPrefix.size(), name.size() - kPartPrefix.size() - kPartSuffix.size())
            .toLongLong(&numeric);
    if (numeric && IsRunningProgram(pid)) continue;
    QFile::remove(dir.filePath(name));
  }
}

QString KeepInWritableFolder(const QString& temp_file, const QString& file_name,
                             const std::function<QString(int)>& numbered) {
  const QString folder = WritableFolder();
  QString target = folder + u'/' + file_name;
  for (int n = 2; QFileInfo::exists(target) || QFileInfo(target).isSymLink(); ++n) {
    target = folder + u'/' + numbered(n);
  }
  // The fetched file already lies in that folder: a rename moves no bytes.
  if (std::rename(QFile::encodeName(temp_file).constData(),
                  QFile::encodeName(target).constData()) != 0) {
    return QString();
  }
  return target;
}

QString NoWritableFolderMessage() {
  const QString app = AppFolder();
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (CanWriteIn(app) || (QDir().mkpath(data) && CanWriteIn(data))) return QString();
  QString text = RuntimeText(RuntimeTextKey::kSincarpeta);
  return text.replace(QStringLiteral("%1"), QDir::toNativeSeparators(app) + QStringLiteral(", ") +
                                                QDir::toNativeSeparators(data));
}

void PrepareSaving(UserPrompts& prompts) {
  RemoveStalePartFiles(DownloadFolder());
  const QString problem = NoWritableFolderMessage();
  if (!problem.isEmpty()) prompts.Message(problem, QString(), UserPrompts::Icon::kWarning);
}
