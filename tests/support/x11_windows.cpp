/*
 * Finds, inspects and closes windows of an X display through plain Xlib requests. Find hands each
 * viewable child of the root window to the caller's test, which can use IsSplash, IsDialog, Title
 * or Pid; these all read their answer through Property. A window that vanishes midway gives an
 * empty value instead of ending the process, because the constructor installs an error handler
 * that ignores errors. The display must be open before any of these calls.
 */
#include "tests/support/x11_windows.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QThread>

// Xlib defines Bool and Status, which Qt's headers refuse to follow.
// clang-format off
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// clang-format on

namespace {

Display* Dpy(void* display) { return static_cast<Display*>(display); }

// Windows of other programs on the display come and go between two requests; a request about
// one that has just gone fails, which Xlib's default handler answers by ending the process.
int IgnoreGoneWindows(Display*, XErrorEvent*) { return 0; }

// Empty when the window is gone, the property is absent or its type is not `type`. Reads at most
// 4096 units of 32 bits, 16384 bytes.
QByteArray Property(Display* display, Window window, const char* name, Atom type) {
  Atom actual = 0;
  int format = 0;
  unsigned long count = 0;
  unsigned long rest = 0;
  unsigned char* data = nullptr;
  QByteArray bytes;
  if (XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 4096, False, type,
                         &actual, &format, &count, &rest, &data) == Success &&
      data != nullptr) {
    // Xlib hands 32-bit items as longs.
    const int item = format == 32 ? int(sizeof(long)) : format / 8;
    // Where long has 8 bytes, two 32-bit items take 2 * 8 = 16, so callers step by sizeof(long).
    bytes = QByteArray(reinterpret_cast<const char*>(data), int(count) * item);
    XFree(data);
  }
  return bytes;
}

}  // namespace

// The error handler holds for the whole process and outlives this object.
X11Windows::X11Windows() : display_(XOpenDisplay(nullptr)) { XSetErrorHandler(IgnoreGoneWindows); }

X11Windows::~X11Windows() {
  if (display_ != nullptr) XCloseDisplay(Dpy(display_));
}

X11Windows::Id X11Windows::Find(const std::function<bool(Id)>& matches) const {
  Display* display = Dpy(display_);
  Window root = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Id found = 0;
  if (XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count) != 0) {
    // Children come in stacking order from the bottom up, so the lowest match wins.
    for (unsigned int i = 0; i < count && found == 0; ++i) {
      XWindowAttributes attributes;
      if (XGetWindowAttributes(display, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable && matches(children[i])) {
        found = children[i];
      }
    }
    if (children != nullptr) XFree(children);
  }
  return found;
}

X11Windows::Id X11Windows::WaitFor(const std::function<bool(Id)>& matches, int ms) const {
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < ms) {
    if (Id window = Find(matches)) return window;
    // Blocks without serving the event loop, so windows of this thread make no progress meanwhile.
    QThread::msleep(50);
  }
  return 0;
}

bool X11Windows::HasType(Id window, const char* type) const {
  Display* display = Dpy(display_);
  const QByteArray types = Property(display, window, "_NET_WM_WINDOW_TYPE", XA_ATOM);
  const Atom wanted = XInternAtom(display, type, False);
  // A window may list several types; a match with any of them counts.
  for (qsizetype i = 0; i + qsizetype(sizeof(long)) <= types.size(); i += sizeof(long)) {
    if (Atom(*reinterpret_cast<const long*>(types.constData() + i)) == wanted) return true;
  }
  return false;
}

bool X11Windows::IsSplash(Id window) const { return HasType(window, "_NET_WM_WINDOW_TYPE_SPLASH"); }

bool X11Windows::IsDialog(Id window) const { return HasType(window, "_NET_WM_WINDOW_TYPE_DIALOG"); }

QString X11Windows::Title(Id window) const {
  Display* display = Dpy(display_);
  return QString::fromUtf8(
      Property(display, window, "_NET_WM_NAME", XInternAtom(display, "UTF8_STRING", False)));
}

qint64 X11Windows::Pid(Id window) const {
  const QByteArray pid = Property(Dpy(display_), window, "_NET_WM_PID", XA_CARDINAL);
  return pid.size() >= qsizetype(sizeof(long)) ? *reinterpret_cast<const long*>(pid.constData())
                                               : 0;
}

void X11Windows::Close(Id window) const {
  Display* display = Dpy(display_);
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window, which decides itself
  // whether to close.
  XSendEvent(display, window, False, NoEventMask, &event);
  // No reply is awaited, so without the flush the event could stay in Xlib's buffer.
  XFlush(display);
}
