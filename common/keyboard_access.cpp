#include "common/keyboard_access.h"

#include <utility>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

namespace {

// Swallows a keyboard context menu for any control of its window: where the platform turns
// the Menu key into one for the focused control (Windows does; Qt 6.4 on xcb does not), the
// key's shortcut already opens the window's own menu.
class KeyboardMenuFilter : public QObject {
 public:
  explicit KeyboardMenuFilter(QWidget& window) : QObject(&window), window_(window) {
    qApp->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() != QEvent::ContextMenu) return false;
    if (static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Keyboard)
      return false;
    const auto* widget = qobject_cast<const QWidget*>(watched);
    return widget != nullptr && widget->window() == &window_;
  }

 private:
  QWidget& window_;
};

QRect PlaceInControl(const QWidget& control) {
  if (const auto* view = qobject_cast<const QAbstractItemView*>(&control)) {
    const QRect item = view->visualRect(view->currentIndex());
    if (item.isValid()) {
      return QRect(view->viewport()->mapTo(&control, item.topLeft()), item.size()) & control.rect();
    }
    return control.rect();
  }
  if (control.testAttribute(Qt::WA_InputMethodEnabled)) {
    const QRect cursor = control.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    if (cursor.isValid() && control.rect().intersects(cursor)) return cursor & control.rect();
  }
  return control.rect();
}

}  // namespace

void CloseOnEscape(QWidget& window, QAbstractButton* close_button) {
  auto* shortcut = new QShortcut(QKeySequence(Qt::Key_Escape), &window);
  shortcut->setObjectName(QStringLiteral("EscapeCloses"));
  if (close_button != nullptr) {
    // A disabled button cannot be pressed by Escape either.
    QObject::connect(shortcut, &QShortcut::activated, close_button, [close_button] {
      if (close_button->isEnabled()) close_button->click();
    });
  } else {
    QObject::connect(shortcut, &QShortcut::activated, &window, &QWidget::close);
  }
}

void OpenMenuOnKeys(QWidget& window, std::function<void(QPoint)> open_at) {
  new KeyboardMenuFilter(window);
  const auto open = [&window, open_at = std::move(open_at)] { open_at(KeyboardMenuPlace(window)); };
  for (const QKeySequence& keys :
       {QKeySequence(Qt::Key_Menu), QKeySequence(Qt::SHIFT | Qt::Key_F10)}) {
    auto* shortcut = new QShortcut(keys, &window);
    shortcut->setObjectName(QStringLiteral("MenuKeyOpens"));
    // Not the whole window's: Qt lends a window's shortcuts to its tool windows while they are
    // active, and a tool window with its own menu would find the key taken twice.
    shortcut->setContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(shortcut, &QShortcut::activated, &window, open);
  }
}

QPoint KeyboardMenuPlace(const QWidget& window) {
  const QWidget* control = window.focusWidget();
  if (control == nullptr || !control->isVisible() || control->window() != &window)
    control = &window;
  return control->mapToGlobal(PlaceInControl(*control).center());
}
