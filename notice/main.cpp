// dunhook: the installer runs it with "instalar" or "desinstalar"; it opens the matching
// notice page in the default browser and ends without waiting for it.
#include <QCoreApplication>
#include <QProcess>

#include "common/host_settings.h"
#include "i18n/lookup_text.h"
#include "i18n/program_options.h"
#include "notice/notice_page.h"
#include "settings/settings_store.h"

int main(int argc, char** argv) {
  // No window is shown, so no display is needed: an installer without one still ends cleanly.
  QCoreApplication app(argc, argv);
  const QStringList arguments = QCoreApplication::arguments().mid(1);
  if (AsksProgramOptions(arguments)) {
    SettingsStore settings;
    settings.ReadLanguageValue();
    SetLanguageFile(LanguageFileFor(settings.LanguageValue()));
    return AnswerProgramOptions(
        arguments, {QStringLiteral("dunhook"),
                    RuntimeTextKey::kUsodunhook,
                    {RuntimeTextKey::kAyudainstalar, RuntimeTextKey::kAyudadesinstalar}});
  }
  const QString key = NoticePageKey(ArgumentText(arguments));
  if (key.isEmpty()) return 0;
  const QString address = HostSetting(QStringLiteral("services"), key);
  // The address goes to xdg-open as one argument, never through a shell. A failed start is
  // not reported.
  if (!address.isEmpty()) QProcess::startDetached(QStringLiteral("xdg-open"), {address});
  return 0;
}
