#include "common/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include "common/common_log.h"

namespace {

// The web engine's catalogue as Debian ships it predates the engine's renaming of its page
// menu's texts: they moved to their own context, some reworded. Asked for one, this looks up
// its older wording under the page's context.
class WebEngineTranslator : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* context, const char* source_text, const char* disambiguation,
                    int n) const override {
    if (qstrcmp(context, "RenderViewContextMenuQt") != 0) {
      return QTranslator::translate(context, source_text, disambiguation, n);
    }
    static const struct {
      const char* now;
      const char* before;
    } kReworded[] = {
        {"Select all", "Select All"},
        {"Paste and match style", "Paste and Match Style"},
        {"Open link in new window", "Open Link in New Window"},
        {"Open link in new tab", "Open Link in New Tab"},
        {"Copy link address", "Copy Link URL"},
        {"Copy image", "Copy Image"},
        {"Copy image address", "Copy Image URL"},
        {"Copy media address", "Copy Media URL"},
        {"Show controls", "Toggle Media Controls"},
        {"Loop", "Toggle Looping"},
        {"Inspect", "Inspect Element"},
        {"Exit full screen", "Exit Full Screen Mode"},
    };
    const char* before = source_text;
    for (const auto& reworded : kReworded) {
      if (qstrcmp(source_text, reworded.now) == 0) before = reworded.before;
    }
    return QTranslator::translate("QWebEnginePage", before, disambiguation, n);
  }
};

}  // namespace

QList<QTranslator*> InstallQtTranslations(const QString& locale) {
  QList<QTranslator*> installed;
  if (locale.isEmpty() || locale == u"en") return installed;
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  // Owned by the application: they live as long as the program's windows.
  QTranslator* const catalogues[] = {new QTranslator(QCoreApplication::instance()),
                                     new WebEngineTranslator(QCoreApplication::instance())};
  const QString names[] = {QStringLiteral("qtbase_"), QStringLiteral("qtwebengine_")};
  for (int i = 0; i < 2; ++i) {
    if (!catalogues[i]->load(names[i] + locale, folder) ||
        !QCoreApplication::installTranslator(catalogues[i])) {
      qCInfo(lcCommon) << "no Qt translation" << names[i] + locale << "in" << folder;
      delete catalogues[i];
      continue;
    }
    installed << catalogues[i];
  }
  return installed;
}
