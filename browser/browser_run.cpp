/*
 * Carries the browser's state from one window to the next: the opening addresses come from the
 * stored home and restore page, and closing writes both back with the address history. The history
 * file is loaded once, on construction, so each later window starts from the same list in memory.
 */
#include "browser/browser_run.h"

#include "browser/browser_log.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"

BrowserRun::BrowserRun(SettingsStore& settings, ProgramValues& values,
                       HostSettingLookup host_setting, const QString& history_path, QObject* parent)
    : QObject(parent),
      settings_(settings),
      values_(values),
      host_setting_(std::move(host_setting)),
      history_(history_path) {
  history_.Load();
}

void BrowserRun::SetRestoreMark(bool checked) {
  // Setting the same value again emits nothing, so OpeningAddresses() can set the mark at every
  // opening without repeated signals.
  if (restore_mark_ == checked) return;
  restore_mark_ = checked;
  Q_EMIT RestoreMarkChanged(checked);
}

QStringList BrowserRun::OpeningAddresses() {
  QStringList addresses{values_.BrowserHome()};
  if (settings_.RestorePage() != u"No") {
    addresses << settings_.RestorePage();
    SetRestoreMark(true);
  }
  return addresses;
}

void BrowserRun::SetHomeTo(const QString& current_address) {
  values_.SetBrowserHome(current_address);
}

void BrowserRun::RecordClose(const QString& current_address, const QString& address_box_text) {
  if (values_.BrowserHome().isEmpty()) {
    // The two branches exclude each other: the close that fills an empty BrowserHome with the host
    // setting does not store the current address as well.
    values_.SetBrowserHome(
        LookUpHostSetting(host_setting_, QStringLiteral("hosts"), QStringLiteral("YoutubeHost")));
  } else if (!current_address.isEmpty()) {
    values_.SetBrowserHome(current_address);
  }
  settings_.SetRestorePage(restore_mark_ ? address_box_text.trimmed() : QStringLiteral("No"));
  if (!history_.Save()) qCDebug(lcBrowser) << "address history not written";
}
