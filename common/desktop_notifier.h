#pragma once

#include <functional>

#include <QHash>
#include <QObject>
#include <QString>

#include "common/desktop_notice.h"

class QDBusPendingCallWatcher;

// Shows DesktopNotices through org.freedesktop.Notifications on the session bus and hands the
// target of a chosen action to `open`. Where there is no bus or no notification service a
// notice is dropped without a word: it only repeats what the window shows.
class DesktopNotifier : public QObject {
  Q_OBJECT

 public:
  // `app_name` and `desktop_entry` name the program to the service; `open` is the program's
  // desktop opener.
  DesktopNotifier(QString app_name, QString desktop_entry, std::function<bool(const QString&)> open,
                  QObject* parent = nullptr);

  void Show(const DesktopNotice& notice);

 private Q_SLOTS:
  void OnActionInvoked(uint id, const QString& action_key);
  void OnClosed(uint id, uint reason);

 private:
  void Send(const DesktopNotice& notice, bool markup);

  QString app_name_;
  QString desktop_entry_;
  std::function<bool(const QString&)> open_;
  // The targets of each shown notice's actions, by notice id and action key.
  QHash<uint, QHash<QString, QString>> targets_;
};
