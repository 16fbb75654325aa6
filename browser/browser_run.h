#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include "browser/address_history.h"
#include "browser/browser_sites.h"

class ProgramValues;
class SettingsStore;

// What the browser keeps for the whole run, past each opening of its window: the check mark of
// "Restaurar pagina que se abrio ultima vez" (unchecked at every start), BrowserHome and
// RestorePage through the program's values and settings, and the address completion.
class BrowserRun : public QObject {
  Q_OBJECT

 public:
  // `history_path`: the file of the address completion.
  BrowserRun(SettingsStore& settings, ProgramValues& values, HostSettingLookup host_setting,
             const QString& history_path, QObject* parent = nullptr);

  bool RestoreMark() const { return restore_mark_; }
  void SetRestoreMark(bool checked);
  void ToggleRestoreMark() { SetRestoreMark(!restore_mark_); }

  // The opening: the addresses the browser is sent to, in order. First BrowserHome; then, when
  // RestorePage is not "No" (an empty one included), RestorePage, and the mark is set.
  QStringList OpeningAddresses();

  // "Descargar Video": BrowserHome becomes the current address.
  void SetHomeTo(const QString& current_address);

  // The closing steps. BrowserHome: the current address when BrowserHome is not empty, else
  // YoutubeHost; an empty current address (no page ever finished) keeps BrowserHome. Then
  // RestorePage: the address box's text without blanks at its ends while the mark is set,
  // else "No". The completion is written to its file.
  void RecordClose(const QString& current_address, const QString& address_box_text);

  AddressHistory& History() { return history_; }
  const HostSettingLookup& HostSettings() const { return host_setting_; }

 Q_SIGNALS:
  void RestoreMarkChanged(bool checked);

 private:
  SettingsStore& settings_;
  ProgramValues& values_;
  HostSettingLookup host_setting_;
  AddressHistory history_;
  bool restore_mark_ = false;
};
