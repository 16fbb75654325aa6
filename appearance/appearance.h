#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "appearance/skin_engine.h"

class MainWindowSkin;
class SettingsStore;
class QWidget;

// The program's skins: Skin1 for the octopus background of the main window, Skin2 for the
// skin the user chose, which every window wears when SkinName is not "Normal".
class Appearance : public QObject {
  Q_OBJECT

 public:
  // `logon_start` tells whether this run is still the log-on start ("kvzt").
  Appearance(SettingsStore& settings, std::function<bool()> logon_start, QObject* parent = nullptr);

  SkinEngine& Skin1() { return skin1_; }
  SkinEngine& Skin2() { return skin2_; }
  SettingsStore& Settings() { return settings_; }
  bool LogonStart() const { return logon_start_ && logon_start_(); }

  // Loads and activates a chosen skin; SkinName itself is set by the caller.
  void ApplySkinByName(const QString& name);
  // Skin2 dresses `window`.
  void ApplySkinToWindow(QWidget* window);
  // Skin2 leaves every window it dressed.
  void RemoveSkin();
  // The load step of every window: ApplySkinToWindow when SkinName is not "Normal".
  void ApplySkinAtLoad(QWidget* window);
  // True when SkinName is not "Normal" (an empty name included).
  bool SkinChosen() const;

  // The main window's skin labels and background; set by MainWindowSkin itself.
  MainWindowSkin* MainSkin() const;
  void SetMainSkin(MainWindowSkin* skin);
  // The options window while it is open: its border follows the skin.
  void SetOptionsWindow(QWidget* window) { options_window_ = window; }

 private:
  SettingsStore& settings_;
  std::function<bool()> logon_start_;
  SkinEngine skin1_;
  SkinEngine skin2_;
  QPointer<MainWindowSkin> main_skin_;
  QPointer<QWidget> options_window_;
};
