#pragma once

#include <QStringList>

#include "queue/main_window_link.h"

// The main window as the queue sees it, driven by the test: a press of "Descargar" starts a
// pass (the address box turns disabled, as the real window does) and EndPass() ends it.
class ScriptedMainWindow : public MainWindowLink {
  Q_OBJECT

 public:
  bool AddressBoxEnabled() const override { return enabled_; }
  void SetAddress(const QString& address) override { address_ = address; }
  void SetAddressReadOnly(bool read_only) override { read_only_ = read_only; }
  void PressDownload() override {
    pressed_ << address_;
    enabled_ = false;
  }
  void PressDownloadUnattended() override {
    PressDownload();
    ++unattended_;
  }

  // The pass ends: the box enabled again, then the outcome (left out: not reported yet).
  void EndPass(std::optional<PassOutcome> outcome = PassOutcome::kSaved,
               const QString& reason = QString()) {
    enabled_ = true;
    if (outcome) Q_EMIT PassEnded(*outcome, reason);
  }
  // A pass the queue did not start, as the user's own.
  void StartOwnPass() { enabled_ = false; }

  QString address() const { return address_; }
  bool read_only() const { return read_only_; }
  // The address in the box at each press of "Descargar".
  const QStringList& pressed() const { return pressed_; }
  // How many of those presses were for a pass with nobody to ask.
  int unattended() const { return unattended_; }

 private:
  bool enabled_ = true;
  bool read_only_ = false;
  QString address_ = QStringLiteral("http://");
  QStringList pressed_;
  int unattended_ = 0;
};
