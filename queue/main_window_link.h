#pragma once

#include <QObject>
#include <QString>

#include "download/pass_outcome.h"

// What the queue needs of the main window, which owns every download: its address box and its
// "Descargar" button. Pressing "Descargar" disables the address box at once; the end of the
// pass enables it again and then reports the pass's outcome through PassEnded.
class MainWindowLink : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;

  virtual bool AddressBoxEnabled() const = 0;
  virtual void SetAddress(const QString& address) = 0;
  // Read-only keeps the box's enabled state: the user just cannot edit it.
  virtual void SetAddressReadOnly(bool read_only) = 0;
  virtual void PressDownload() = 0;

 Q_SIGNALS:
  // Once per pass, whoever started it.
  void PassEnded(PassOutcome outcome);
};
