#pragma once

// Makes screen readers see every top-level window of the program as a frame, or as a dialog
// when it is modal or of the dialog type. A window built on a plain QWidget is otherwise
// exposed as a client area ("filler"), which screen readers do not announce as a window.
// Call once, after the QApplication is made.
void InstallWindowRoles();
