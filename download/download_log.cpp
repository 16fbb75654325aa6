#include "download/download_log.h"

#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDownload, "dunmora.download")

QString WithoutUserInfo(const QString& text) {
  // A scheme, "//", then anything up to an "@" that comes before the path: the user info.
  static const QRegularExpression kUserInfo(
      QStringLiteral("([A-Za-z][A-Za-z0-9+.-]*://)[^/?#@\\s]*@"));
  QString cleaned = text;
  return cleaned.replace(kUserInfo, QStringLiteral("\\1"));
}
