#pragma once

#include <functional>

#include <QPoint>

class QAbstractButton;
class QWidget;

// Escape anywhere in `window` does what its close button does: presses `close_button`, or,
// with none, closes the window as its title bar's button would, so closeEvent keeps every rule.
void CloseOnEscape(QWidget& window, QAbstractButton* close_button = nullptr);

// The Menu key and Shift+F10, while `window` or a control in it has the focus, call `open_at`
// with the global place of the focused control. The platform's own keyboard context menu in that
// window gives way to it, so one key opens one menu.
void OpenMenuOnKeys(QWidget& window, std::function<void(QPoint)> open_at);

// Where a menu opened from the keyboard in `window` lies: at the current item of a focused
// list, at the text cursor of a focused box, in the middle of any other focused control, or
// of the window when nothing in it has the focus.
QPoint KeyboardMenuPlace(const QWidget& window);
