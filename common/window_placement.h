#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QMenu;
class QWidget;

// Whether the program may place its top-level windows and keep one above the others. Wayland
// leaves both to the compositor: there the program neither moves a window nor changes its
// stacking flag, which would only hide and show it again elsewhere.
bool WindowsArePlacedByProgram();

// Moves `window` to the middle of the free area of its screen (the primary screen's while it
// has none), with its frame once that is known, and never past the area's top left: a window
// larger than the area keeps its title bar on the screen.
void CentreOnScreen(QWidget& window);

// Centres `window` at its first show only, so a window the user has moved stays there when it
// is shown again. `centred` is the window's own flag, false until then.
void CentreAtFirstShow(QWidget& window, bool& centred);

// The top-left that brings `frame` inside `area`, moved as little as possible. A frame larger
// than the area keeps its top and left edges on the area's, so its title bar stays reachable.
QPoint PlaceInside(const QRect& frame, const QRect& area);

// Moves `window` inside the free area of the screen under its middle (the primary screen's
// when no screen is there). `outer`: the window's size with its frame; empty, its frame
// geometry's, which is known only once the window has been shown.
void ClampToAvailableScreen(QWidget& window, QSize outer = QSize());

// Moves the children of `window` onto a surface inside a scroll area that fills the window, so
// that a window drawn taller than the screen can be shortened. Returns the surface.
QWidget* PutOnScrolledSurface(QWidget& window);

// Gives the surface of PutOnScrolledSurface() the size `drawn`, and the window the same size,
// as much shorter as the free height of its screen asks (beside the frame); a shortened
// window is wider by the scroll bar.
void FitScrolledWindow(QWidget& window, QWidget& surface, const QSize& drawn);

// Pops `menu` up at `global_position` as a pop-up of the active window, or of `under` (when
// shown) while none is active. Wayland makes a menu a pop-up only over a window it shows; the
// menu's own parent may be a window that is never shown.
void PopUpMenu(QMenu& menu, QPoint global_position, const QWidget* under = nullptr);
