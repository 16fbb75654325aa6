#pragma once

#include <functional>

#include <QString>

#include "settings/host_setting_lookup.h"

class QNetworkAccessManager;
class ProgramValues;
class SettingsStore;
class UserPrompts;
struct DesktopNotice;

// What the program's windows and sessions get from the platform and from each other: built
// once by the entry (with the real parts) and by tests (with their own). Nothing here owns
// anything; the entry keeps the parts alive for the whole run.
struct AppContext {
  UserPrompts* prompts = nullptr;
  std::function<void(const QString& wav_file)> play_sound;
  // Hands a file path or web address to the desktop's default application; false when it
  // could not take it.
  std::function<bool(const QString& file_or_address)> open_with_desktop;
  std::function<bool()> is_online;
  std::function<bool()> tray_available;
  SettingsStore* settings = nullptr;
  ProgramValues* values = nullptr;
  // The program's one network stack with its one cookie jar.
  QNetworkAccessManager* network = nullptr;
  HostSettingLookup host_setting;
  // Ends the run (the event loop's quit); tests count the calls.
  std::function<void()> end_program;
  // Shows a notice of work that ended on the desktop; empty, or without a notification
  // service, nothing is shown.
  std::function<void(const DesktopNotice& notice)> show_notice;
};
