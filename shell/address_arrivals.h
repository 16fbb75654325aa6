#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QLineEdit;
class QueueWindow;
class QWidget;

// Addresses that reach the main window without being typed: a link dropped on it, and, while
// the clipboard watch is on, an address of a known site copied anywhere. An idle window takes
// one address into its address box; while the box is busy (a download, a queue run), or for
// several addresses, they go onto the queue. Each is checked as ArrivingAddress says before
// it goes anywhere. Nothing that arrives starts a download.
class AddressArrivals : public QObject {
  Q_OBJECT

 public:
  AddressArrivals(QWidget* window, QLineEdit* address_box, QueueWindow* queue);

  // Where `addresses` go, as a drop would send them.
  void Take(const QStringList& addresses);
  // The box takes an address now: enabled and editable.
  bool BoxIdle() const;
  // The clipboard's text changed: taken when the watch is on and it is a known site's address.
  void ClipboardChanged(const QString& text);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* window_;
  QLineEdit* address_box_;
  QueueWindow* queue_;
  QString last_copied_;  // a copy of the same address again is taken once
};
