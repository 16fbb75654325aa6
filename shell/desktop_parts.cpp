#include "shell/desktop_parts.h"

#include <QCoreApplication>
#include <QSystemTrayIcon>

#include "common/host_settings.h"
#include "common/is_online.h"

DesktopParts::DesktopParts() {
  context.prompts = &prompts;
  context.play_sound = [this](const QString& wav) { sounds.Play(wav); };
  context.open_with_desktop = OpenWithDefaultApp;
  context.is_online = IsOnline;
  context.tray_available = QSystemTrayIcon::isSystemTrayAvailable;
  context.settings = &settings;
  context.values = &values;
  context.network = &network.Manager();
  context.host_setting = HostSetting;
  context.end_program = QCoreApplication::quit;
}
