#pragma once

#include <functional>

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include "appearance/skin_engine.h"
#include "appearance/skin_rules.h"

class SettingsStore;
class QWidget;

// The windows that wear a newly chosen skin at once, each registered by the code that makes it.
// The other windows put the skin on when they load (ApplySkinAtLoad).
enum class SkinnedRole {
  kOptions,         // Form13; its border also follows whether a skin is active
  kUpload,          // Form3
  kUploadProgress,  // Form10
};

// The program's skins: Skin1 for the octopus background of the main window, Skin2 for the
// skin the user chose, which every window wears when SkinName chooses a skin.
class Appearance : public QObject {
  Q_OBJECT

 public:
  // `logon_start` tells whether this run is still the log-on start ("kvzt").
  Appearance(SettingsStore& settings, std::function<bool()> logon_start, QObject* parent = nullptr);

  SkinEngine& Skin1() { return skin1_; }
  SkinEngine& Skin2() { return skin2_; }
  SettingsStore& Settings() { return settings_; }
  bool LogonStart() const { return logon_start_ && logon_start_(); }

  // The one writer of SkinName: sets it to `name` and activates that skin, or takes the skin
  // off every window for kNoSkinName. A skin goes at once on every registered window and, on
  // the classic background outside the log-on start, on the main window.
  void ChooseSkin(const QString& name, OptionsBorder border = OptionsBorder::kFollow);
  // Skin2 dresses `window`.
  void ApplySkinToWindow(QWidget* window);
  // The load step of every window: ApplySkinToWindow when SkinName chooses a skin.
  void ApplySkinAtLoad(QWidget* window);
  // True when SkinName chooses a skin (an empty name included).
  bool SkinChosen() const;

  // `window` wears every later choice of skin at once, until it is destroyed; it takes the
  // place of an earlier window of its role.
  void RegisterWindow(SkinnedRole role, QWidget* window);

 Q_SIGNALS:
  // The classic main window is to wear the skin just loaded, skin labels shown.
  void MainWindowSkinChosen();
  // The chosen skin is off every window; the main window's skin labels hide.
  void SkinRemoved();
  // AppFolder's imagen.jpg was replaced; the main window shows it as its background.
  void PictureReplaced();

 private:
  // The registered window of `role` that exists now, or null.
  QWidget* Registered(SkinnedRole role) const;

  struct RoleWindow {
    SkinnedRole role;
    QPointer<QWidget> window;
  };

  SettingsStore& settings_;
  std::function<bool()> logon_start_;
  SkinEngine skin1_;
  SkinEngine skin2_;
  QList<RoleWindow> registered_;
};
