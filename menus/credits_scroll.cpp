/*
 * Moves the credits up one pixel a step, wrapping back below the box.
 */
#include "menus/credits_scroll.h"

CreditsScroll::CreditsScroll(QSize box, int text_height)
    : box_(box), text_height_(text_height > 0 ? text_height : 0), top_(box.height()) {}

void CreditsScroll::Step() {
  if (!Scrolls()) return;
  --top_;
  if (top_ < -text_height_) top_ = box_.height();
}
