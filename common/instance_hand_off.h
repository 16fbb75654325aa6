#pragma once

#include <optional>

#include <QObject>
#include <QString>

// The longest text a running copy takes, in bytes of UTF-8: far more than a command line can be.
inline constexpr qint32 kHandOffMaxMessageBytes = 64 * 1024;
// How many connections a running copy holds at once while their texts arrive; any more are
// closed at once. The held texts thus never pass this many times the longest.
inline constexpr int kHandOffMaxHeldConnections = 4;

// The receiving end of the hand-off: one signal per handed-over text, the same text twice
// included.
class HandOffChannel : public QObject {
  Q_OBJECT

 public:
  explicit HandOffChannel(QObject* parent = nullptr) : QObject(parent) {}

 Q_SIGNALS:
  void messageReceived(const QString& text);
};

// One running copy per user desktop: the user and the display (or the session) are part of the
// name. The copy that registers a name first holds it; a later copy that finds it hands its
// command line over and ends. The rendezvous is a local socket in the user's runtime folder
// (the temporary folder without one), open to that user only, guarded by a lock file (which
// also settles two copies started at the same moment); it lives as long as `own_window`.
//
// - own_window: the receiving window; nothing happens without one.
// - name: marker followed by the program's title; nothing happens when it is blank.
// - channel: where each handed-over text arrives while this copy holds the name; null
//   receives nothing.
// - send_command_line: whether to send `command_line` + " " to a running copy.
//
// Gives the process id of the running copy when one holds the name (the text has then been
// received there: the call waits for its answer, at most a few seconds), or nothing when this
// copy now holds it.
std::optional<qint64> RegisterOrHandOff(QObject* own_window, const QString& name,
                                        HandOffChannel* channel, bool send_command_line,
                                        const QString& command_line);

// For a start that never receives (the splash's test, a converter-only start): hands `command_line`
// + " " to the copy that holds `name`, as RegisterOrHandOff does, and gives its process id; with no
// copy running it gives nothing and leaves the name free. Nothing happens when `name` is blank.
std::optional<qint64> HandOffToRunningCopy(const QString& name, const QString& command_line);

// The socket path of `name` for this user and desktop, in the user's runtime folder (the lock
// file adds ".lock").
QString HandOffSocketPath(const QString& name);
