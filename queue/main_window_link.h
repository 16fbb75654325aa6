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
  // The same press for a pass that nobody watches: it shows no message and asks nothing (a
  // taken name gets a numbered one); its failure's reason comes with PassEnded.
  virtual void PressDownloadUnattended() { PressDownload(); }

 Q_SIGNALS:
  // Once per pass, whoever started it; `reason` says why nothing was saved, when known.
  void PassEnded(PassOutcome outcome, const QString& reason = QString());
  // The running pass's percentage, 0 to 100.
  void Progress(int percent);
};
