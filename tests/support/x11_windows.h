#pragma once

#include <functional>

#include <QString>

// The top-level windows of an X display, seen as a window manager sees them. Xlib's macros
// stay inside the .cpp, away from Qt's headers and moc.
class X11Windows {
 public:
  using Id = unsigned long;

  // Opens $DISPLAY; IsOpen() tells whether that worked.
  X11Windows();
  ~X11Windows();
  X11Windows(const X11Windows&) = delete;
  X11Windows& operator=(const X11Windows&) = delete;

  bool IsOpen() const { return display_ != nullptr; }

  // The first viewable top-level window that `matches`, or 0.
  Id Find(const std::function<bool(Id)>& matches) const;
  // Find() again every 50 ms until it gives a window or `ms` have passed.
  Id WaitFor(const std::function<bool(Id)>& matches, int ms) const;

  bool IsSplash(Id window) const;
  bool IsDialog(Id window) const;
  QString Title(Id window) const;
  // The process that owns the window (_NET_WM_PID), or 0.
  qint64 Pid(Id window) const;

  // What a window manager sends when the user clicks the close box.
  void Close(Id window) const;

 private:
  bool HasType(Id window, const char* type) const;

  void* display_;
};
