#include "common/paths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "common/common_log.h"

namespace {

QString& AppFolderOverride() {
  static QString folder;
  return folder;
}

}  // namespace

QString AppFolder() {
  const QString& forced = AppFolderOverride();
  return forced.isEmpty() ? QCoreApplication::applicationDirPath() : forced;
}

void SetAppFolder(const QString& folder) { AppFolderOverride() = folder; }

QString WritableFolder() {
  const QString app = AppFolder();
  if (QFileInfo(app).isWritable()) return app;
  const QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  if (!QDir().mkpath(data)) qCWarning(lcCommon) << "could not make the data folder" << data;
  return data;
}

QString WritableFile(const QString& name) { return WritableFolder() + u'/' + name; }

QString AppFile(const QString& name) { return AppFolder() + u'/' + name; }

QString DownloadFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) +
         QStringLiteral("/Brisol Flv");
}
