#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "appearance/skin_rules.h"

class SettingsStore;

// The rules of the options window Form13, headless: the log-on entry, hiding into the tray, the
// language (written on "Aceptar" only, for the next start), the skin and the background. The
// window binds its controls to one session per opening.
class OptionsSession : public QObject {
  Q_OBJECT

 public:
  // The entries of the language options, in their order.
  enum class Language { kSpanish, kEnglish, kFrench };
  // The entries of the background list (Combo2), in their order.
  enum class BackgroundEntry { kOctopus, kClassic, kPicture };
  // What the minimised main window does: HideWhenMinimised "1" hides it, anything else not.
  enum class Minimised { kStaysOnTaskBar, kHidesInTray };

  // `is_picture` tells whether a file holds a picture this program can show.
  OptionsSession(SettingsStore& settings, std::function<bool(const QString&)> is_picture,
                 QObject* parent = nullptr);

  // The load: reads the log-on entry and the language value again, and takes the background
  // to show without acting on it (its first choice is then the load's own).
  void Load();
  bool LogonEntry() const { return logon_entry_; }
  // Nothing for a language value outside the three.
  std::optional<Language> LanguageShown() const;
  Minimised MinimisedShown() const;
  QString SkinShown() const;
  // Nothing for a background outside the three.
  std::optional<BackgroundEntry> BackgroundShown() const { return background_shown_; }

  // Writes or deletes the log-on entry. A failed write is not reported: the box shows the
  // choice, the entry stays as it was.
  void SetLogonEntry(bool ticked);
  // Whether the subtitles of a video yt-dlp finds are saved beside it; off unless ticked.
  static bool SubtitlesSaved();
  static void SetSubtitlesSaved(bool ticked);
  // Whether a copied address of a known site is taken in; off unless ticked. Read by the watch
  // at every copy, so it takes effect at once.
  static bool ClipboardWatched();
  static void SetClipboardWatched(bool ticked);
  void SetMinimised(Minimised choice);
  // The desktop notices of work that ended out of sight; written at once, like the log-on
  // entry, and as silently when the write fails.
  bool NoticesShown() const;
  void SetNotices(bool ticked);
  // Held until Accept.
  void ChooseLanguage(Language language) { language_ = language; }
  // "Aceptar": writes the chosen language to the registry, and to LanguageValue when written.
  void Accept();

  // An entry of the skin list: Appearance::ChooseSkin acts on SkinChosen.
  void ChooseSkin(const QString& name);
  void ChooseBackground(BackgroundEntry entry);
  // The file the picture dialog gave for "Mis imagenes" ("?" on cancel). It replaces
  // AppFolder's imagen.jpg only when it is a picture and copies whole.
  void UsePicture(const QString& chosen);

  static QString LanguageText(Language language);
  static QString BackgroundText(BackgroundEntry entry);

 Q_SIGNALS:
  // A skin was chosen; kNoSkinName with OptionsBorder::kKeep when "Clásico" took it off.
  void SkinChosen(const QString& name, OptionsBorder border);
  // "Mis imagenes" was chosen: the window asks for a picture and hands it to UsePicture.
  void PictureWanted();
  void PictureReplaced();

 private:
  // Set by the load for the background it shows, cleared by that entry's first choice.
  enum class LoadMarker { kNone, kShownAtLoad };

  bool PassesLoadMarker(LoadMarker& marker);

  SettingsStore& settings_;
  std::function<bool(const QString&)> is_picture_;
  bool logon_entry_ = false;
  Language language_ = Language::kSpanish;
  std::optional<BackgroundEntry> background_shown_;
  LoadMarker classic_marker_ = LoadMarker::kNone;
  LoadMarker picture_marker_ = LoadMarker::kNone;
};
