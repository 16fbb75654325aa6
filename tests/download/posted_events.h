#pragma once

#include <QCoreApplication>
#include <QMetaObject>

// Serves the event loop until every event posted before the call has been delivered: a queued
// signal or a zero-time single shot sent so far has run when it returns.
inline void DeliverPostedEvents() {
  bool delivered = false;
  QMetaObject::invokeMethod(
      QCoreApplication::instance(), [&delivered] { delivered = true; }, Qt::QueuedConnection);
  while (!delivered) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
