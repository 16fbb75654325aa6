#pragma once

class QWidget;

// Moves `window` to the middle of the free area of its screen (the primary screen's while it
// has none): left = (area width - window width) / 2, top likewise.
void CentreOnScreen(QWidget& window);

// Centres `window` at its first show only, so a window the user has moved stays there when it
// is shown again. `centred` is the window's own flag, false until then.
void CentreAtFirstShow(QWidget& window, bool& centred);
