#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QNetworkAccessManager>
#include <QSystemTrayIcon>

#include "common/desktop_services.h"
#include "common/host_settings.h"
#include "common/is_online.h"
#include "common/program_network.h"
#include "common/qt_user_prompts.h"
#include "converter/converter_window.h"
#include "i18n/lookup_text.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "settings/start_mode.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"

namespace {

// The windows of these modes come with their own work; until then say so and end.
int NotAvailable(const QString& what) {
  QMessageBox::information(nullptr, QStringLiteral("Kelvaro Youtube"),
                           what + QStringLiteral(" todavía no está disponible."));
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("dunmora"));
  QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
  // The main window may sit in the tray with no window shown; the program ends at its unload.
  QApplication::setQuitOnLastWindowClosed(false);

  // The one composition root: every window and session takes its parts from here.
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  PrepareProgramNetwork(network);
  QtUserPrompts prompts;
  DesktopSoundPlayer sounds;
  AppContext context;
  context.prompts = &prompts;
  context.play_sound = [&sounds](const QString& wav) { sounds.Play(wav); };
  context.open_with_desktop = OpenWithDefaultApp;
  context.is_online = IsOnline;
  context.tray_available = QSystemTrayIcon::isSystemTrayAvailable;
  context.settings = &settings;
  context.values = &values;
  context.network = &network;
  context.host_setting = HostSetting;
  context.end_program = QCoreApplication::quit;

  const QString command_line = CommandLineText(QCoreApplication::arguments().mid(1));
  values.SetStartupMode(ChooseStartMode(command_line));
  settings.LoadSettings();
  // The language of the whole run, chosen once.
  SetLanguageFile(LanguageFileFor(settings.LanguageValue()));

  switch (values.StartupMode()) {
    case StartMode::kConverter: {
      values.SetExitOnTaskClose(QStringLiteral("salirconv"));
      const ConverterStart start = ConverterStartFor(command_line);
      // This run has no main window to go back to: every close of the converter ends it.
      ConverterWindow converter(context, QCoreApplication::quit);
      prompts = QtUserPrompts(&converter);
      converter.Session().OpenOnFile(start.file_path);
      converter.show();
      return app.exec();
    }
    case StartMode::kUpload:
      values.SetExitOnTaskClose(QStringLiteral("salirconv"));
      return NotAvailable(QStringLiteral("La subida de videos"));
    case StartMode::kLogon:
    case StartMode::kNormal:
      break;
  }

  std::unique_ptr<MainWindow> main_window;
  auto* splash = new SplashWindow(context, [&] {
    main_window = std::make_unique<MainWindow>(context);
    prompts = QtUserPrompts(main_window.get());
    main_window->Load();
    main_window->ShowAtStart();
  });
  splash->Load();
  if (values.StartupMode() != StartMode::kLogon) splash->show();
  return app.exec();
}
