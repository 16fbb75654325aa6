#include "download/temp_files.h"

#include <QFile>

#include "common/paths.h"

void RemoveTransferFiles() {
  for (const QString& name : {kFirstTransferFile, kSecondTransferFile}) {
    QFile::remove(WritableFile(name));
  }
}
