#include <memory>

#include <QApplication>
#include <QIcon>

#include "appearance/appearance.h"
#include "browser/browser_launcher.h"
#include "browser/web_engine_setup.h"
#include "common/paths.h"
#include "common/qt_translations.h"
#include "common/qt_user_prompts.h"
#include "common/window_roles.h"
#include "converter/converter_window.h"
#include "download/save_folders.h"
#include "i18n/lookup_text.h"
#include "i18n/program_options.h"
#include "menus/menu_window.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "settings/start_mode.h"
#include "shell/browser_menus.h"
#include "shell/desktop_parts.h"
#include "shell/end_signals.h"
#include "shell/main_window.h"
#include "shell/second_start_receiver.h"
#include "shell/splash_window.h"
#include "upload/upload_flow.h"

int main(int argc, char** argv) {
  QCoreApplication::setApplicationName(QStringLiteral("dunmora"));
  QCoreApplication::setOrganizationName(QStringLiteral("dunmora"));
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  // --help, --version and any other "--" option are answered here, without a display and
  // whether a copy runs or not.
  if (AsksProgramOptions(arguments)) {
    const QCoreApplication core(argc, argv);
    SettingsStore settings;
    settings.ReadLanguageValue();
    SetLanguageFile(LanguageFileFor(settings.LanguageValue()));
    return AnswerProgramOptions(arguments,
                                {QStringLiteral("dunmora"),
                                 RuntimeTextKey::kUsodunmora,
                                 {RuntimeTextKey::kAyudakvzt, RuntimeTextKey::kAyudasubirvideo,
                                  RuntimeTextKey::kAyudaconvertir}});
  }
  const QString command_line = CommandLineText(arguments);
  // A copy already runs: it gets this command line, and this one ends. Asked before anything
  // is built (the application, the web engine, the settings), as the answer is all such a
  // start needs. The converter-only and upload-only starts hand over too, so a file joins the
  // running converter's list and two uploads never run at once.
  if (HandOffToRunningMainProgram(command_line)) return 0;

  PrepareWebEngine();
  QApplication app(argc, argv);
  QuitOnEndSignals();
  // Compositors match the windows to the installed entry by this name.
  QGuiApplication::setDesktopFileName(QStringLiteral("io.dunmora.Dunmora"));
  // Prompts raised without a title bear the program's name.
  SetProgramTitle(MainWindow::ProgramName());
  InstallWindowRoles();
  // The main window may sit in the tray with no window shown; the program ends at its unload.
  QApplication::setQuitOnLastWindowClosed(false);
  // Skins are style sheets over Fusion, whatever style the desktop asks for.
  QApplication::setStyle(QStringLiteral("Fusion"));

  // The one composition root: every window and session takes its parts from here.
  DesktopParts parts;
  SettingsStore& settings = parts.settings;
  ProgramValues& values = parts.values;
  QtUserPrompts& prompts = parts.prompts;
  AppContext& context = parts.context;

  values.SetStartupMode(ChooseStartMode(command_line));
  Appearance appearance(settings, [&values] { return values.StartupMode() == StartMode::kLogon; });
  settings.LoadSettings([&appearance](const QString& name) { appearance.ChooseSkin(name); });
  // The language of the whole run, chosen once.
  SetLanguageFile(LanguageFileFor(settings.LanguageValue()));
  // Qt's own buttons and dialogs speak the same language, from the first window on.
  InstallQtTranslations(QtLanguageFor(settings.LanguageValue()));
  // Every window without an icon of its own, the prompts included.
  QApplication::setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));

  switch (values.StartupMode()) {
    case StartMode::kConverter: {
      values.SetExitOnTaskClose(TaskClose::kEndProgram);
      const ConverterStart start = ConverterStartFor(command_line);
      // This run has no main window to go back to: every close of the converter ends it.
      ConverterWindow converter(context, QCoreApplication::quit, &appearance);
      prompts = QtUserPrompts(&converter);
      converter.Session().OpenOnFile(start.file_path);
      converter.show();
      return app.exec();
    }
    case StartMode::kUpload: {
      values.SetExitOnTaskClose(TaskClose::kEndProgram);
      UploadFlow upload(context, QCoreApplication::quit);
      upload.SetAppearance(&appearance);
      prompts = QtUserPrompts(upload.Window());
      upload.Open();
      return app.exec();
    }
    case StartMode::kLogon:
    case StartMode::kNormal:
      break;
  }

  PrepareSaving(prompts);
  UploadFlow upload(context, {});
  upload.SetAppearance(&appearance);
  std::unique_ptr<MainWindow> main_window;
  std::unique_ptr<MenuWindow> menus;
  std::unique_ptr<BrowserLauncher> browser;
  auto* splash = new SplashWindow(context, [&] {
    main_window = std::make_unique<MainWindow>(context, PassTimings{}, &appearance);
    prompts = QtUserPrompts(main_window.get());
    main_window->SetShowUploadProgress([&upload] { upload.ShowProgressIfUploading(); });
    if (RegisterMainWindowOrHandOff(*main_window, command_line,
                                    {&context, &appearance, [&upload] { upload.Open(); },
                                     [&upload] { upload.ShowProgressIfUploading(); }})) {
      QCoreApplication::quit();
      return;
    }
    // However the run ends from here on (the close, the session manager, a signal), conf.dat is
    // written once. A copy that handed over never gets here: it leaves the settings alone.
    const auto save_at_end = [&settings] { settings.SaveSettingsAtEnd(); };
    QObject::connect(&app, &QCoreApplication::aboutToQuit, &settings, save_at_end);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &settings, save_at_end,
                     Qt::DirectConnection);
    // No prompts of the program's: the browser's questions open over its own window, as the
    // main window is hidden while it is open.
    AppContext browser_context = context;
    browser_context.prompts = nullptr;
    browser = std::make_unique<BrowserLauncher>(
        browser_context,
        BrowserMainWindow{main_window.get(), main_window->Link(), &main_window->Session(),
                          main_window->Queue()},
        &appearance);
    QObject::connect(main_window.get(), &MainWindow::BrowserRequested, browser.get(),
                     &BrowserLauncher::Open);
    menus = std::make_unique<MenuWindow>(
        context, MenuLinks{main_window.get(), &appearance, main_window->Queue(), &upload, {}});
    menus->Load();
    // The browser menu's items act on the open browser window.
    ConnectBrowserMenus(*menus, *browser, context);
    QObject::connect(main_window.get(), &MainWindow::MainMenuRequested, menus.get(),
                     &MenuWindow::PopupMainMenu);
    QObject::connect(main_window.get(), &MainWindow::GalleryRequested, &menus->Actions(),
                     &MenuActions::OpenGallery);
    QObject::connect(menus.get(), &MenuWindow::YouTubeQualityChosen, &main_window->Session(),
                     &DownloadSession::SetYouTubeQuality);
    main_window->Load();
    main_window->ShowAtStart();
  });
  splash->Load();
  if (values.StartupMode() != StartMode::kLogon) splash->show();
  return app.exec();
}
