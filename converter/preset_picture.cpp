#include "converter/preset_picture.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

bool PressesLikeAButton(const QEvent* event) {
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<const QKeyEvent*>(event);
  const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
  return modifiers == Qt::NoModifier &&
         (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return ||
          key->key() == Qt::Key_Enter);
}

PresetPicture::PresetPicture(QWidget* parent) : QLabel(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
}

void PresetPicture::focusInEvent(QFocusEvent* event) {
  QLabel::focusInEvent(event);
  update();
}

void PresetPicture::focusOutEvent(QFocusEvent* event) {
  QLabel::focusOutEvent(event);
  update();
}

void PresetPicture::keyPressEvent(QKeyEvent* event) {
  if (PressesLikeAButton(event)) {
    Q_EMIT Pressed();
    return;
  }
  QLabel::keyPressEvent(event);
}

void PresetPicture::mouseReleaseEvent(QMouseEvent* event) {
  // As a button: the release must land on the picture the press began on.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
    Q_EMIT Pressed();
    return;
  }
  QLabel::mouseReleaseEvent(event);
}

void PresetPicture::paintEvent(QPaintEvent* event) {
  QLabel::paintEvent(event);
  if (!hasFocus()) return;
  QStylePainter painter(this);
  QStyleOptionFocusRect option;
  option.initFrom(this);
  option.rect = rect().adjusted(1, 1, -1, -1);
  option.backgroundColor = palette().color(QPalette::Window);
  painter.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}
