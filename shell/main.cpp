#include <memory>

#include <QApplication>
#include <QNetworkAccessManager>
#include <QSystemTrayIcon>

#include "appearance/appearance.h"
#include "browser/browser_launcher.h"
#include "browser/web_engine_setup.h"
#include "common/desktop_services.h"
#include "common/host_settings.h"
#include "common/is_online.h"
#include "common/qt_user_prompts.h"
#include "converter/converter_window.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "settings/start_mode.h"
#include "shell/main_window.h"
#include "shell/program_values.h"
#include "shell/settings_store.h"
#include "shell/splash_window.h"
#include "upload/upload_flow.h"
#include "upload/upload_window.h"

namespace {

// What the uploader takes from the program, until the entry builds one context for all.
struct UploadParts {
  UploadParts() { settings.LoadSettings(); }
  QtUserPrompts prompts;
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  AppContext context{&prompts, {}, {}, IsOnline, {}, &settings, &values, &network, HostSetting};
};

// The windows read the old program-wide settings while the skins follow the settings store:
// the store starts from them and every change of it is copied back.
void ShareSettings(SettingsStore& store) {
  store.SetBackgroundChoice(BackgroundChoice());
  store.SetHideWhenMinimised(HideWhenMinimised());
  store.SetSkinName(SkinName());
  store.SetLanguageValue(LanguageValue());
  store.SetRestorePage(RestorePage());
  QObject::connect(&store, &SettingsStore::Changed, [&store] {
    SetBackgroundChoice(store.BackgroundChoice());
    SetHideWhenMinimised(store.HideWhenMinimised());
    SetSkinName(store.SkinName());
    SetLanguageValue(store.LanguageValue());
    SetRestorePage(store.RestorePage());
  });
}

}  // namespace

int main(int argc, char** argv) {
  PrepareWebEngine();
  QApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("dunmora"));
  QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
  // The main window may sit in the tray with no window shown; the program ends at its unload.
  QApplication::setQuitOnLastWindowClosed(false);

  // Skins are style sheets over Fusion, whatever style the desktop asks for.
  QApplication::setStyle(QStringLiteral("Fusion"));

  SetStartupMode(CommandLineText(QCoreApplication::arguments().mid(1)));
  LoadSettings();
  SettingsStore settings;
  ShareSettings(settings);
  Appearance appearance(settings, [] { return StartupMode() == u"kvzt"; });
  if (SkinName() != u"Normal") appearance.ApplySkinByName(SkinName());

  switch (ChooseStartMode(StartupMode())) {
    case StartMode::kConverter: {
      SetExitOnTaskClose(QStringLiteral("salirconv"));
      const ConverterStart start = ConverterStartFor(StartupMode());
      QtUserPrompts prompts;
      DesktopSoundPlayer sounds;
      // This run has no main window to go back to: every close of the converter ends it.
      ConverterWindow converter({&prompts, &sounds, ExitOnTaskClose, QCoreApplication::quit,
                                 QCoreApplication::quit, &appearance});
      prompts = QtUserPrompts(&converter);
      converter.Session().OpenOnFile(start.file_path);
      converter.show();
      return app.exec();
    }
    case StartMode::kUpload: {
      SetExitOnTaskClose(QStringLiteral("salirconv"));
      UploadParts parts;
      parts.values.SetExitOnTaskClose(QStringLiteral("salirconv"));
      UploadFlow upload(parts.context, QCoreApplication::quit);
      parts.prompts = QtUserPrompts(upload.Window());
      upload.Open();
      return app.exec();
    }
    case StartMode::kLogon:
    case StartMode::kNormal:
      break;
  }

  QtUserPrompts prompts;
  DesktopSoundPlayer sounds;
  UploadParts upload_parts;
  UploadFlow upload(upload_parts.context, {});
  upload_parts.prompts = QtUserPrompts(upload.Window());
  std::unique_ptr<MainWindow> main_window;
  std::unique_ptr<BrowserLauncher> browser;
  auto* splash = new SplashWindow([&] {
    main_window = std::make_unique<MainWindow>(
        MainWindowServices{&prompts, IsOnline, QSystemTrayIcon::isSystemTrayAvailable,
                           [&sounds](const QString& wav) { sounds.Play(wav); },
                           [](const QString& file) { OpenWithDefaultApp(file); }, &appearance});
    prompts = QtUserPrompts(main_window.get());
    main_window->SetUploadHooks(
        [&upload_parts] { return !upload_parts.values.UploadInProgress().isEmpty(); },
        [&upload] { upload.ShowProgressIfUploading(); });
    upload_parts.values.SetBrowserHome(BrowserHome());
    browser = std::make_unique<BrowserLauncher>(
        AppContext{nullptr,
                   {},
                   OpenWithDefaultApp,
                   IsOnline,
                   {},
                   &settings,
                   &upload_parts.values,
                   &upload_parts.network,
                   HostSetting},
        BrowserMainWindow{main_window.get(), main_window->Link(), &main_window->Session(),
                          main_window->Queue()},
        &appearance);
    QObject::connect(main_window.get(), &MainWindow::BrowserRequested, browser.get(),
                     &BrowserLauncher::Open);
    main_window->Load();
    main_window->ShowAtStart();
  });
  splash->Load();
  if (StartupMode() != u"kvzt") splash->show();
  return app.exec();
}
