#include "download/temp_files.h"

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
  // Only creating a file tells: permission bits do not bind root, a read-only mount does.
  const int fd = hidden.isEmpty() ? -1
                                  : ::open(QFile::encodeName(hidden).constData(),
                                           O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) return WritableFile(name);
  ::close(fd);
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
