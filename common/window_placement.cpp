#include "common/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

void CentreOnScreen(QWidget& window) {
  const QScreen* screen =
      window.screen() != nullptr ? window.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QRect area = screen->availableGeometry();
  window.move(area.x() + (area.width() - window.width()) / 2,
              area.y() + (area.height() - window.height()) / 2);
}

void CentreAtFirstShow(QWidget& window, bool& centred) {
  if (centred) return;
  centred = true;
  CentreOnScreen(window);
}

QPoint PlaceInside(const QRect& frame, const QRect& area) {
  const int x = qMax(area.left(), qMin(frame.left(), area.right() + 1 - frame.width()));
  const int y = qMax(area.top(), qMin(frame.top(), area.bottom() + 1 - frame.height()));
  return {x, y};
}

void ClampToAvailableScreen(QWidget& window, QSize outer) {
  const QRect frame(window.pos(), outer.isEmpty() ? window.frameGeometry().size() : outer);
  const QScreen* screen = QGuiApplication::screenAt(frame.center());
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return;
  const QPoint place = PlaceInside(frame, screen->availableGeometry());
  if (place != frame.topLeft()) window.move(place);
}
