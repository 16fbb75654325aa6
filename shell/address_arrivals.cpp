#include "shell/address_arrivals.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>

#include "queue/arriving_address.h"
#include "queue/queue_window.h"

namespace {

QStringList Addresses(const QMimeData* data) {
  return data == nullptr ? QStringList() : ArrivingAddresses(data->urls(), data->text());
}

}  // namespace

AddressArrivals::AddressArrivals(QWidget* window, QLineEdit* address_box, QueueWindow* queue)
    : QObject(window), window_(window), address_box_(address_box), queue_(queue) {
  window_->setAcceptDrops(true);
  // Its own drop would put the raw text in, unchecked; the window's takes it instead.
  address_box_->setAcceptDrops(false);
  window_->installEventFilter(this);
}

bool AddressArrivals::BoxIdle() const {
  return address_box_->isEnabled() && !address_box_->isReadOnly();
}

void AddressArrivals::Take(const QStringList& addresses) {
  if (addresses.isEmpty()) return;
  if (addresses.size() == 1 && BoxIdle()) {
    address_box_->setText(addresses.first());
    return;
  }
  for (const QString& address : addresses) queue_->AddFromOutside(address);
}

bool AddressArrivals::eventFilter(QObject* watched, QEvent* event) {
  if (watched != window_) return false;
  if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!Addresses(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
    return true;
  }
  if (event->type() == QEvent::Drop) {
    auto* drop = static_cast<QDropEvent*>(event);
    const QStringList addresses = Addresses(drop->mimeData());
    if (!addresses.isEmpty()) {
      drop->acceptProposedAction();
      Take(addresses);
    }
    return true;
  }
  return false;
}
