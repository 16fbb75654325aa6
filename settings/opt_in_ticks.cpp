/*
 * Keeps two on/off choices as registry text; only "1" means on, so an absent value is off.
 */
#include "settings/opt_in_ticks.h"

#include "common/registry.h"

namespace {

constexpr QStringView kClipboardWatchKey = u"HKCU\\Software\\Brisol\\VigilarPortapapeles";

}  // namespace

bool ClipboardWatchOn() { return RegRead(kClipboardWatchKey).value_or(QString()) == u"1"; }

bool SetClipboardWatchOn(bool on) {
  // An unchanged choice succeeds without a write, so setting off leaves an absent value absent.
  if (on == ClipboardWatchOn()) return true;
  return RegWrite(kClipboardWatchKey, on ? QStringLiteral("1") : QStringLiteral("0"));
}

bool SubtitlesSavedOn() { return RegRead(kSubtitlesValueKey).value_or(QString()) == u"1"; }

bool SetSubtitlesSavedOn(bool on) {
  return on ? RegWrite(kSubtitlesValueKey, QStringLiteral("1")) : RegDelete(kSubtitlesValueKey);
}
