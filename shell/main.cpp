#include <memory>

#include <QApplication>
#include <QMessageBox>
#include <QSystemTrayIcon>

#include "common/desktop_services.h"
#include "common/is_online.h"
#include "common/qt_user_prompts.h"
#include "converter/converter_window.h"
#include "download/save_folders.h"
#include "settings/start_mode.h"
#include "shell/main_window.h"
#include "shell/program_values.h"
#include "shell/settings_store.h"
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

  SetStartupMode(CommandLineText(QCoreApplication::arguments().mid(1)));
  LoadSettings();

  switch (ChooseStartMode(StartupMode())) {
    case StartMode::kConverter: {
      SetExitOnTaskClose(QStringLiteral("salirconv"));
      const ConverterStart start = ConverterStartFor(StartupMode());
      QtUserPrompts prompts;
      DesktopSoundPlayer sounds;
      // This run has no main window to go back to: every close of the converter ends it.
      ConverterWindow converter(
          {&prompts, &sounds, ExitOnTaskClose, QCoreApplication::quit, QCoreApplication::quit});
      prompts = QtUserPrompts(&converter);
      converter.Session().OpenOnFile(start.file_path);
      converter.show();
      return app.exec();
    }
    case StartMode::kUpload:
      SetExitOnTaskClose(QStringLiteral("salirconv"));
      return NotAvailable(QStringLiteral("La subida de videos"));
    case StartMode::kLogon:
    case StartMode::kNormal:
      break;
  }

  QtUserPrompts prompts;
  PrepareSaving(prompts);
  DesktopSoundPlayer sounds;
  std::unique_ptr<MainWindow> main_window;
  auto* splash = new SplashWindow([&] {
    main_window = std::make_unique<MainWindow>(
        MainWindowServices{&prompts, IsOnline, QSystemTrayIcon::isSystemTrayAvailable,
                           [&sounds](const QString& wav) { sounds.Play(wav); },
                           [](const QString& file) { OpenWithDefaultApp(file); }});
    prompts = QtUserPrompts(main_window.get());
    main_window->Load();
    main_window->ShowAtStart();
  });
  splash->Load();
  if (StartupMode() != u"kvzt") splash->show();
  return app.exec();
}
