/*
 * Turns the choices of the options window into stored settings, registry entries and signals. Load
 * must run first, as it reads the stored state and marks the background being shown, so that
 * showing it does not count as a choice. Most setters store at once, while the language waits in
 * language_ until Accept. Skins and pictures are not applied here: signals pass them on to the
 * code that shows them.
 */
#include "appearance/options_session.h"

#include "appearance/appearance_log.h"
#include "common/paths.h"
#include "common/registry.h"
#include "common/skin_names.h"
#include "settings/opt_in_ticks.h"
#include "settings/settings_store.h"

namespace {

// The stored HideWhenMinimised texts.
constexpr QStringView kHides = u"1";
constexpr QStringView kStaysShown = u"0";

}  // namespace

OptionsSession::OptionsSession(SettingsStore& settings,
                               std::function<bool(const QString&)> is_picture, QObject* parent)
    : QObject(parent), settings_(settings), is_picture_(std::move(is_picture)) {}

// Accept writes these texts and LanguageShown compares against them, so a changed spelling would
// no longer match a value stored before.
QString OptionsSession::LanguageText(Language language) {
  switch (language) {
    case Language::kSpanish:
      return QStringLiteral("español");
    case Language::kEnglish:
      return QStringLiteral("ingles");
    case Language::kFrench:
      return QStringLiteral("frances");
  }
  return {};
}

// Serves both to store a choice and to recognise it in Load, so the two directions cannot drift
// apart.
QString OptionsSession::BackgroundText(BackgroundEntry entry) {
  switch (entry) {
    case BackgroundEntry::kOctopus:
      return QStringLiteral("pulpo");
    case BackgroundEntry::kClassic:
      return QStringLiteral("clasico");
    case BackgroundEntry::kPicture:
      return QStringLiteral("misimagenes");
  }
  return {};
}

void OptionsSession::Load() {
  // Only an entry equal to the present command counts as ticked; an entry holding another command
  // reads as unticked.
  logon_entry_ = RegRead(kLogonRunValue) == LogonRunCommand();
  settings_.ReadLanguageValue();
  // With an unknown stored value language_ keeps what it held, Spanish in a new session, and
  // Accept would write that.
  if (const std::optional<Language> shown = LanguageShown()) language_ = *shown;

  background_shown_.reset();
  for (BackgroundEntry entry :
       {BackgroundEntry::kOctopus, BackgroundEntry::kClassic, BackgroundEntry::kPicture}) {
    if (settings_.BackgroundChoice() == BackgroundText(entry)) background_shown_ = entry;
  }
  // Only these two entries need a marker, because choosing them sends a signal: one takes the skin
  // off, the other asks for a picture. Choosing the octopus merely stores its text again.
  if (background_shown_ == BackgroundEntry::kClassic) classic_marker_ = LoadMarker::kShownAtLoad;
  if (background_shown_ == BackgroundEntry::kPicture) picture_marker_ = LoadMarker::kShownAtLoad;
}

std::optional<OptionsSession::Language> OptionsSession::LanguageShown() const {
  for (Language language : {Language::kSpanish, Language::kEnglish, Language::kFrench}) {
    if (settings_.LanguageValue() == LanguageText(language)) return language;
  }
  return std::nullopt;
}

OptionsSession::Minimised OptionsSession::MinimisedShown() const {
  return settings_.HideWhenMinimised() == kHides ? Minimised::kHidesInTray
                                                 : Minimised::kStaysOnTaskBar;
}

QString OptionsSession::SkinShown() const { return settings_.SkinName(); }

bool OptionsSession::SubtitlesSaved() { return SubtitlesSavedOn(); }

void OptionsSession::SetSubtitlesSaved(bool ticked) {
  if (!SetSubtitlesSavedOn(ticked))
    qCWarning(lcAppearance) << "the subtitles choice was not stored";
}

bool OptionsSession::ClipboardWatched() { return ClipboardWatchOn(); }

void OptionsSession::SetClipboardWatched(bool ticked) {
  if (!SetClipboardWatchOn(ticked)) qCWarning(lcAppearance) << "the clipboard watch was not stored";
}

// logon_entry_ follows the tick and not the result of the registry call.
void OptionsSession::SetLogonEntry(bool ticked) {
  if (ticked) {
    RegWrite(kLogonRunValue, LogonRunCommand());
  } else {
    RegDelete(kLogonRunValue);
  }
  logon_entry_ = ticked;
}

void OptionsSession::SetMinimised(Minimised choice) {
  settings_.SetHideWhenMinimised(
      (choice == Minimised::kHidesInTray ? kHides : kStaysShown).toString());
}

// The settings take the new value only after the registry did, so a failed write leaves both at
// the old language.
void OptionsSession::Accept() {
  const QString value = LanguageText(language_);
  if (RegWrite(kLanguageValueKey, value)) settings_.SetLanguageValue(value);
}

void OptionsSession::ChooseSkin(const QString& name) {
  Q_EMIT SkinChosen(name, OptionsBorder::kFollow);
}

// Works once per load: the first call finds the marker, clears it and returns false; the next
// returns true. With "clasico" stored, the load's own call is swallowed and the user's first click
// on that entry acts.
bool OptionsSession::PassesLoadMarker(LoadMarker& marker) {
  if (marker == LoadMarker::kNone) return true;
  marker = LoadMarker::kNone;
  return false;
}

void OptionsSession::ChooseBackground(BackgroundEntry entry) {
  switch (entry) {
    case BackgroundEntry::kOctopus:
      settings_.SetBackgroundChoice(BackgroundText(entry));
      break;
    case BackgroundEntry::kClassic:
      if (!PassesLoadMarker(classic_marker_)) return;
      settings_.SetBackgroundChoice(BackgroundText(entry));
      // kKeep leaves the options window's border alone, whereas kFollow would change its flags and
      // so hide and show it again.
      Q_EMIT SkinChosen(kNoSkinName.toString(), OptionsBorder::kKeep);
      break;
    case BackgroundEntry::kPicture:
      if (!PassesLoadMarker(picture_marker_)) return;
      // Stored before a file is picked, so cancelling the dialog still leaves "misimagenes" as the
      // background choice.
      settings_.SetBackgroundChoice(BackgroundText(entry));
      Q_EMIT PictureWanted();
      break;
  }
}

// A cancelled dialog ends here without a signal. PictureReplaced goes out only after the copy
// succeeded, because its receiver reads imagen.jpg at once.
void OptionsSession::UsePicture(const QString& chosen) {
  if (chosen == u"?" || chosen.isEmpty()) return;
  const QString picture = WritableFile(QStringLiteral("imagen.jpg"));
  if (!ReplacePicture(chosen, picture, is_picture_)) {
    qCDebug(lcAppearance) << chosen << "is not a picture or did not copy whole to" << picture
                          << "; the old picture and background stay";
    return;
  }
  Q_EMIT PictureReplaced();
}

bool OptionsSession::NoticesShown() const { return settings_.NoticesWanted(); }

void OptionsSession::SetNotices(bool ticked) {
  // Ticking the box during the window's load repeats the stored value, and this test spares that
  // write.
  if (ticked != settings_.NoticesWanted()) settings_.SetNoticesWanted(ticked);
}
