#pragma once

#include <QList>
#include <QString>

// A notice of work that ended, shown by the desktop's notification service.
struct DesktopNotice {
  // An act the notice offers: `label` shown, `target` (a file or folder) handed to the desktop.
  struct Action {
    QString label;
    QString target;
  };
  QString summary;  // what ended, and how
  QString body;     // the file's name and where it is, or why it failed
  bool failed = false;
  // The first is also the notice's own click.
  QList<Action> actions;
};

// Work that ends is told by a notice only when the user may not see its window: hidden,
// minimised or behind another program's window, and while notices are wanted.
bool NoticeDue(bool wanted, bool window_visible, bool window_minimised, bool window_active);
