/*
 * Builds the program's parts and fills the context with pointers to them and functions that use
 * them; the context owns none.
 */
#include "shell/desktop_parts.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "common/host_settings.h"
#include "common/is_online.h"
#include "shell/main_window.h"

DesktopParts::DesktopParts()
    : notifier(MainWindow::ProgramName(), QStringLiteral("io.dunmora.Dunmora"),
               OpenWithDefaultApp) {
  context.prompts = &prompts;
  // The lambdas capture this and the pointers aim at members, so the struct must stay where it was
  // built.
  context.play_sound = [this](const QString& wav) { sounds.Play(wav); };
  context.open_with_desktop = OpenWithDefaultApp;
  context.show_notice = [this](const DesktopNotice& notice) { notifier.Show(notice); };
  context.is_online = IsOnline;
  context.tray_available = QSystemTrayIcon::isSystemTrayAvailable;
  context.settings = &settings;
  context.values = &values;
  context.network = &network.Manager();
  context.host_setting = HostSetting;
  context.end_program = QCoreApplication::quit;
}
