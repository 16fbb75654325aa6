#pragma once

#include <QRect>
#include <QSize>

// Where the about window draws its credits, in pixels of the scroll box: a rectangle that
// starts just below the box and moves up one pixel per step. The text height H is measured
// without word wrap while the drawing wraps, so a wrapped text restarts once its unwrapped
// height has gone by.
class CreditsScroll {
 public:
  // `box`: the scroll box's size; `text_height`: H. A text 0 pixels high does not scroll.
  CreditsScroll(QSize box, int text_height);

  int TextHeight() const { return text_height_; }
  bool Scrolls() const { return text_height_ > 0; }
  // The edges as drawn: left 0, right the box width; bottom - top is H.
  int Left() const { return 0; }
  int Top() const { return top_; }
  int Right() const { return box_.width(); }
  int Bottom() const { return top_ + text_height_; }
  QRect Rect() const { return QRect(Left(), Top(), Right() - Left(), text_height_); }

  // One tick: up one pixel; once the top has passed -H (the text has left the box at the
  // top), back to just below the box.
  void Step();

 private:
  QSize box_;
  int text_height_;
  int top_;
};
