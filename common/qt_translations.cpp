#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/common_log.h"

QTranslator* InstallQtTranslations(const QString& locale) {
  if (locale.isEmpty() || locale == u"en") return nullptr;
  // Owned by the application: it lives as long as the program's windows.
  auto* translator = new QTranslator(QCoreApplication::instance());
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator->load(QStringLiteral("qtbase_") + locale, folder) ||
      !QCoreApplication::installTranslator(translator)) {
    qCInfo(lcCommon) << "no Qt translation for" << locale << "in" << folder;
    delete translator;
    return nullptr;
  }
  return translator;
}
