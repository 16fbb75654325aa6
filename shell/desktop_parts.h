#pragma once

#include "common/desktop_notifier.h"
#include "common/desktop_services.h"
#include "common/qt_user_prompts.h"
#include "net/program_network.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"

// The program's own parts on the desktop, joined in one context as the entry hands them out:
// the settings, the program-wide values, the one network stack, the Qt prompts, the desktop's
// sounds, notices and opener, the connection and tray checks, sites.ini, and the program's end.
struct DesktopParts {
  DesktopParts();
  DesktopParts(const DesktopParts&) = delete;
  DesktopParts& operator=(const DesktopParts&) = delete;

  SettingsStore settings;
  ProgramValues values;
  ProgramNetwork network;
  QtUserPrompts prompts;
  DesktopSoundPlayer sounds;
  DesktopNotifier notifier;
  AppContext context;
};
