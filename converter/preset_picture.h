#pragma once

#include <QLabel>

class QEvent;

// Space or Enter (the keypad's too) with no other modifier: what presses a focused button.
bool PressesLikeAButton(const QEvent* event);

// One of the converter's preset pictures: a picture that is pressed like a button, by a left
// click on it or, once it has the focus, by Space or Enter. It shows the focus with a frame,
// and screen readers see a button named by its accessible name, with a press action.
class PresetPicture : public QLabel {
  Q_OBJECT

 public:
  explicit PresetPicture(QWidget* parent = nullptr);

  void Press();

 Q_SIGNALS:
  void Pressed();

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
};
