#include "appearance/appearance.h"

#include <QWidget>

#include "appearance/appearance_log.h"
#include "appearance/skin_files.h"
#include "settings/settings_store.h"

namespace {

// The options window's border: a tool window's while no skin is active, a fixed single one
// under a skin. A change of flags hides a window, so a shown one is shown again.
void SetToolBorder(QWidget* window, bool tool) {
  if (window == nullptr) return;
  const bool shown = window->isVisible();
  Qt::WindowFlags flags = window->windowFlags() & ~Qt::WindowType_Mask;
  flags |= tool ? Qt::Tool : Qt::Dialog;
  window->setWindowFlags(flags);
  window->setWindowTitle(window->windowTitle());
  if (shown) window->show();
}

}  // namespace

Appearance::Appearance(SettingsStore& settings, std::function<bool()> logon_start, QObject* parent)
    : QObject(parent), settings_(settings), logon_start_(std::move(logon_start)) {
  skin1_.setObjectName(QStringLiteral("Skin1"));
  skin2_.setObjectName(QStringLiteral("Skin2"));
}

void Appearance::ChooseSkin(const QString& name, OptionsBorder border) {
  if (SkinChoiceOf(name) == SkinChoice::kNoSkin) {
    skin2_.RemoveSkin();
    if (border == OptionsBorder::kFollow) SetToolBorder(Registered(SkinnedRole::kOptions), true);
    settings_.SetSkinName(name);
    Q_EMIT SkinRemoved();
    return;
  }
  SetToolBorder(Registered(SkinnedRole::kOptions), false);
  const QString file = SkinFileFor(name);
  // Nothing loaded, the skin before included, leaves the windows it dresses plain.
  if (!skin2_.LoadSkinFile(file)) {
    if (file.isEmpty()) {
      qCDebug(lcAppearance) << "skin" << name << "has no file; windows wear no skin";
    } else {
      qCDebug(lcAppearance) << "skin" << name << "did not load from" << file
                            << "; windows wear no skin";
    }
  }
  // Only a stored "clasico", not an empty choice, dresses the main window here.
  if (settings_.BackgroundChoice() == u"clasico" && !LogonStart()) Q_EMIT MainWindowSkinChosen();
  settings_.SetSkinName(name);
  for (const RoleWindow& each : registered_) {
    if (each.window != nullptr) ApplySkinToWindow(each.window);
  }
}

void Appearance::ApplySkinToWindow(QWidget* window) { skin2_.ApplySkin(window); }

void Appearance::ApplySkinAtLoad(QWidget* window) {
  if (SkinChosen()) ApplySkinToWindow(window);
}

bool Appearance::SkinChosen() const { return settings_.SkinNameChoice() == SkinChoice::kSkin; }

void Appearance::RegisterWindow(SkinnedRole role, QWidget* window) {
  registered_.removeIf([role](const RoleWindow& each) { return each.role == role; });
  registered_.append({role, window});
}

QWidget* Appearance::Registered(SkinnedRole role) const {
  for (const RoleWindow& each : registered_) {
    if (each.role == role) return each.window;
  }
  return nullptr;
}
