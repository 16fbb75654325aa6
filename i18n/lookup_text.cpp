#include "i18n/lookup_text.h"

#include <QDateTime>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include "common/ini_reader.h"
#include "i18n/i18n_log.h"

namespace {

// The one section of a language file the program reads.
const QString kSection = QStringLiteral("Kelvaro Youtube Lenguajes");

QString& LanguageFileHolder() {
  static QString path;
  return path;
}

// The texts of the language file as last read, and the file as it was then. A file that
// changes size or modification time is read again, so the texts always follow the file. One
// reading fetches every key the program knows and every key asked for so far, so the file is
// read once however many texts a window sets; a key asked for the first time costs one more.
struct TextCache {
  QString path;
  bool exists = false;
  qint64 size = -1;
  QDateTime modified;
  QSet<QString> read_keys;  // case-folded, looked for in the last reading
  QHash<QString, QString> values;
};

QSet<QString>& KeysReadTogether() {
  static QSet<QString> keys;
  return keys;
}

TextCache& Cache() {
  static TextCache cache;
  return cache;
}

std::optional<QString> FileText(const QString& path, const QString& folded_key) {
  TextCache& cache = Cache();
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
    cache.values.clear();
    if (cache.read_keys.isEmpty()) cache.read_keys = KeysReadTogether();
    cache.read_keys.insert(folded_key);
    if (exists) {
      cache.values = ReadIniValues(path, kSection, cache.read_keys, IniEncoding::kAnsi);
    }
  } else if (!cache.read_keys.contains(folded_key)) {
    cache.read_keys.insert(folded_key);
    if (exists) {
      if (auto value = ReadIniValue(path, kSection, folded_key, IniEncoding::kAnsi)) {
        cache.values.insert(folded_key, *value);
      }
    }
  }
  const auto found = cache.values.constFind(folded_key);
  if (found == cache.values.constEnd()) return std::nullopt;
  return *found;
}

}  // namespace

QString LanguageFile() { return LanguageFileHolder(); }

void SetLanguageFile(const QString& path) {
  // The built-in Spanish texts stand in for every text of a missing file.
  if (!path.isEmpty() && !QFileInfo::exists(path)) {
    qCWarning(lcI18n) << "no language file at" << path << "; the Spanish texts are shown";
  }
  LanguageFileHolder() = path;
}

void SetKeysReadTogether(const QSet<QString>& folded_keys) {
  KeysReadTogether() = folded_keys;
  // Read again with them: a key the last reading did not look for is not known to be absent.
  Cache() = TextCache{};
}

QString LookupText(const QString& key, const QString& default_text) {
  if (auto text = FileText(LanguageFile(), key.toCaseFolded())) return *text;
  // No such key: the default, shaped as the reader shapes it.
  return ReadProfileString(QString(), QString(), QString(), default_text, IniEncoding::kAnsi);
}
