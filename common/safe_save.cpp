#include "common/safe_save.h"

#include <cerrno>

#include <QSaveFile>

bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return false;
  // commit() alone can report success over a short write when the disk fills.
  if (!write(file) || !file.flush() || file.error() != QFileDevice::NoError) {
    const int reason = errno;
    file.cancelWriting();
    errno = reason;
    return false;
  }
  return file.commit();
}

bool SaveFileSafely(const QString& path, QByteArrayView bytes) {
  return SaveFileSafely(path, [bytes](QIODevice& out) {
    return out.write(bytes.data(), bytes.size()) == bytes.size();
  });
}
