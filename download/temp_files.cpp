#include "download/temp_files.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "common/paths.h"

namespace {

// A link in the download folder's path is resolved once, so the save finds the transfer's
// folder even when the link is changed meanwhile.
QString HiddenInDownloadFolder(const QString& name) {
  const QString folder = QDir(DownloadFolder()).canonicalPath();
  return folder.isEmpty() ? QString() : folder + QStringLiteral("/.") + name;
}

}  // namespace

QString TransferFilePath(const QString& name) {
  const QString hidden = HiddenInDownloadFolder(name);
  if (hidden.isEmpty()) return WritableFile(name);
  // Only creating a file tells: permission bits do not bind root, a read-only mount does.
  const QByteArray path = QFile::encodeName(hidden);
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno != EEXIST) return WritableFile(name);
  if (fd >= 0) ::close(fd);
  // The transfer creates it anew: on ext4 a file truncated to nothing and then written has all
  // its data flushed when it is closed, which would stall the window's thread at the end.
  ::unlink(path.constData());
  return hidden;
}

void RemoveTransferFiles() {
  for (const QString& name : {kFirstTransferFile, kSecondTransferFile}) {
    QFile::remove(WritableFile(name));
    const QString hidden = HiddenInDownloadFolder(name);
    if (!hidden.isEmpty()) QFile::remove(hidden);
  }
}

bool TransferFileLeft(const QString& name) {
  const QString hidden = HiddenInDownloadFolder(name);
  return QFile::exists(WritableFile(name)) || (!hidden.isEmpty() && QFile::exists(hidden));
}
