/*
 * Routes addresses that are dropped on a window or copied to the clipboard into its address box or
 * the queue. An event filter on the window handles drags and drops, and the clipboard's change
 * signal runs ClipboardChanged. Both reduce their input to checked addresses and end in Take,
 * which makes the choice between box and queue; only the clipboard path also needs the opt-in tick
 * and shows a notice.
 */
#include "shell/address_arrivals.h"

#include <QClipboard>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMimeData>
#include <QToolTip>

#include "download/site_table.h"
#include "i18n/text_keys.h"
#include "queue/arriving_address.h"
#include "queue/queue_window.h"
#include "settings/opt_in_ticks.h"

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
  QClipboard* clipboard = QGuiApplication::clipboard();
  connect(clipboard, &QClipboard::dataChanged, this,
          [this, clipboard] { ClipboardChanged(clipboard->text()); });
}

void AddressArrivals::ClipboardChanged(const QString& text) {
  if (!ClipboardWatchOn()) return;
  const QString address = ArrivingAddress(text);
  // Compares with the last address taken only: copying A, A, B, A takes the first A, B and the
  // last A.
  if (address.isEmpty() || address == last_copied_ || SiteKeyFor(address) == u"todaspaginas") {
    return;
  }
  last_copied_ = address;
  // Asked before Take acts, so the notice names the place by the state the choice was made in.
  const bool into_box = BoxIdle();
  Take({address});
  const QString notice =
      RuntimeText(into_box ? RuntimeTextKey::kCopiadocaja : RuntimeTextKey::kCopiadocola);
  // A passing word by the box, not a box to dismiss.
  QToolTip::showText(address_box_->mapToGlobal(QPoint(0, address_box_->height())),
                     notice + u'\n' + address, address_box_);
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
    // QDragEnterEvent derives from QDragMoveEvent, so one cast serves both types.
    auto* drag = static_cast<QDragMoveEvent*>(event);
    if (!Addresses(drag->mimeData()).isEmpty()) drag->acceptProposedAction();
    // Consumed even when nothing in it is usable, so the window's own handlers do not see drags.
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
