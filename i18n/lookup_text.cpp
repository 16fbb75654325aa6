#include "i18n/lookup_text.h"

#include <QFileInfo>

#include "common/ini_reader.h"
#include "i18n/i18n_log.h"

namespace {

QString& LanguageFileHolder() {
  static QString path;
  return path;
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

QString LookupText(const QString& key, const QString& default_text) {
  return ReadProfileString(LanguageFile(), QStringLiteral("Kelvaro Youtube Lenguajes"), key,
                           default_text, IniEncoding::kAnsi);
}
