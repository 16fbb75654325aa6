#pragma once

#include <functional>

#include <QObject>
#include <QString>

#include "common/skin_names.h"

// The user settings of the main program: five in conf.dat (WritableFolder()), the language in
// the registry facade. Empty texts are what a missing or short conf.dat leaves. One store per
// program; every window that shows a setting follows Changed().
class SettingsStore : public QObject {
  Q_OBJECT

 public:
  enum class Key {
    kPlayWhileLoading,
    kBackgroundChoice,
    kHideWhenMinimised,
    kSkinName,
    kRestorePage,
    kLanguageValue,
  };

  explicit SettingsStore(QObject* parent = nullptr) : QObject(parent) {}

  // The check mark of "Reproducir Video".
  bool PlayWhileLoading() const { return play_while_loading_; }
  void SetPlayWhileLoading(bool checked);

  // "pulpo", "clasico", "misimagenes" or empty.
  QString BackgroundChoice() const { return background_choice_; }
  void SetBackgroundChoice(const QString& value);

  // "1", "0" or empty; only "1" hides the minimised main window into the tray.
  QString HideWhenMinimised() const { return hide_when_minimised_; }
  void SetHideWhenMinimised(const QString& value);

  // kNoSkinName, a skin's name, or empty (which chooses a skin: SkinChoiceOf).
  QString SkinName() const { return skin_name_; }
  SkinChoice SkinNameChoice() const { return SkinChoiceOf(skin_name_); }
  // Past the load, only Appearance::ChooseSkin writes it, so the active skin follows it.
  void SetSkinName(const QString& value);

  // "No", the browser page to reopen, or empty.
  QString RestorePage() const { return restore_page_; }
  void SetRestorePage(const QString& value);

  // "español", "ingles", "frances" or empty. Chosen for the run at start-up: a change is
  // written to the registry by the options window and applies at the next start.
  QString LanguageValue() const { return language_value_; }
  void SetLanguageValue(const QString& value);

  // Reads the language value of the registry into LanguageValue(); an absent value leaves it
  // as it was.
  void ReadLanguageValue();

  // The start-up step: reads conf.dat (creating it empty when missing) and the language value,
  // then hands SkinName() to `apply_skin_by_name` unless it chooses no skin.
  void LoadSettings(const std::function<void(const QString&)>& apply_skin_by_name = {});

  // The exit step: writes the five records over conf.dat, keeping the bytes of a longer old
  // file after them. The old file stays untouched unless the whole new one could be written.
  bool SaveSettings();

  // The exit step of a run that can end several ways at once (the close, the session manager,
  // a signal): SaveSettings() unless this run has already written the settings as they are.
  bool SaveSettingsAtEnd();
  // Why the last SaveSettings() failed (an errno); 0 after one that succeeded.
  int SaveErrorNumber() const { return save_error_; }

  // Whether work that ends out of sight is told by a desktop notice; on unless the user
  // switched it off. Kept in the registry facade beside the language, not in conf.dat, whose
  // five records stay as they are. A write that fails leaves the old choice and says false.
  bool NoticesWanted() const;
  bool SetNoticesWanted(bool wanted);

  // True when LanguageValue() is "ingles" or "frances".
  bool UsesLanguageFile() const;

  // The main window's load step: runs `apply_main_window_texts` when UsesLanguageFile().
  void ApplyLanguageAtLoad(const std::function<void()>& apply_main_window_texts) const;

 Q_SIGNALS:
  void Changed(SettingsStore::Key key);

 private:
  void Set(QString& field, const QString& value, Key key);

  bool play_while_loading_ = false;
  QString background_choice_;
  QString hide_when_minimised_;
  QString skin_name_;
  QString restore_page_;
  QString language_value_;
  // This run wrote conf.dat and no setting changed since.
  bool saved_ = false;
  int save_error_ = 0;
};

// The language file of a language value: AppFolder's Ing.lng or Fra.lng, or empty for the
// built-in Spanish texts. The entry sets it once, at start-up.
QString LanguageFileFor(const QString& language_value);

// The language of Qt's own texts for a language value: "en" for "ingles", "fr" for "frances",
// else the built-in Spanish, "es".
QString QtLanguageFor(const QString& language_value);
