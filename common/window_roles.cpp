#include "common/window_roles.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace {

// Asked for each class of the object from the most derived up: it answers only when the walk
// has reached QWidget itself, so QDialog, QMainWindow and every control keep Qt's own.
QAccessibleInterface* WindowInterface(const QString& class_name, QObject* object) {
  if (class_name != u"QWidget" || !object->isWidgetType()) return nullptr;
  auto* widget = static_cast<QWidget*>(object);
  if (!widget->isWindow()) return nullptr;
  const bool dialog = widget->windowType() == Qt::Dialog || widget->isModal();
  return new QAccessibleWidget(widget, dialog ? QAccessible::Dialog : QAccessible::Window);
}

}  // namespace

void InstallWindowRoles() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  QAccessible::installFactory(WindowInterface);
}
