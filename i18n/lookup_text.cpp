#include "i18n/lookup_text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>

#include "common/ini_reader.h"

namespace {

QString& LanguageFileHolder() {
  static QString path;
  return path;
}

// The section of the language file as last read, and the file as it was then. A file that
// changes size or modification time is read again, so the texts always follow the file.
struct SectionCache {
  QString path;
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  QHash<QString, QString> values;
};

const QHash<QString, QString>& LanguageSection(const QString& path) {
  static SectionCache cache;
  const QFileInfo info(path);
  const bool exists = !path.isEmpty() && info.exists();
  const qint64 size = exists ? info.size() : -1;
  const QDateTime modified = exists ? info.lastModified() : QDateTime();
  if (path != cache.path || exists != cache.exists || size != cache.size ||
      modified != cache.modified) {
    cache.path = path;
    cache.exists = exists;
    cache.size = size;
    cache.modified = modified;
    cache.values = exists ? ReadIniSection(path, QStringLiteral("Kelvaro Youtube Lenguajes"),
                                           IniEncoding::kAnsi)
                          : QHash<QString, QString>();
  }
  return cache.values;
}

}  // namespace

QString LanguageFile() { return LanguageFileHolder(); }

void SetLanguageFile(const QString& path) { LanguageFileHolder() = path; }

QString LookupText(const QString& key, const QString& default_text) {
  const QHash<QString, QString>& section = LanguageSection(LanguageFile());
  const auto found = section.constFind(key.toCaseFolded());
  if (found != section.constEnd()) return *found;
  // No such key: the default, shaped as the reader shapes it.
  return ReadProfileString(QString(), QString(), QString(), default_text, IniEncoding::kAnsi);
}
