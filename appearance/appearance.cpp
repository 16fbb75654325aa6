#include "appearance/appearance.h"

#include <QWidget>

#include "appearance/main_window_skin.h"
#include "appearance/skin_files.h"
#include "appearance/skin_rules.h"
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

void Appearance::ApplySkinByName(const QString& name) {
  if (name == u"Normal") {
    RemoveSkin();
    SetToolBorder(options_window_, true);
    settings_.SetSkinName(name);
    if (main_skin_ != nullptr) main_skin_->skinlabepdes();
    return;
  }
  SetToolBorder(options_window_, false);
  // A name outside the list gives no file: nothing is loaded and windows draw plain.
  skin2_.LoadSkinFile(SkinFileFor(name));
  if (settings_.BackgroundChoice() == u"clasico" && !LogonStart() && main_skin_ != nullptr) {
    main_skin_->WearSkin();
  }
}

void Appearance::ApplySkinToWindow(QWidget* window) { skin2_.ApplySkin(window); }

void Appearance::RemoveSkin() { skin2_.RemoveSkin(); }

void Appearance::ApplySkinAtLoad(QWidget* window) {
  if (SkinChosen()) ApplySkinToWindow(window);
}

bool Appearance::SkinChosen() const { return settings_.SkinName() != u"Normal"; }

MainWindowSkin* Appearance::MainSkin() const { return main_skin_; }

void Appearance::SetMainSkin(MainWindowSkin* skin) { main_skin_ = skin; }
