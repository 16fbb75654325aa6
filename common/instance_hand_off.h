#pragma once

#include <optional>

#include <QObject>
#include <QString>

// One running copy per user desktop. The copy that registers a name first holds it; a later
// copy that finds it hands its command line over and ends. The rendezvous is a local socket in
// the user's runtime folder, open to that user only, guarded by a lock file (which also settles
// two copies started at the same moment); it lives as long as `own_window`.
//
// - own_window: the receiving window; nothing happens without one.
// - name: marker followed by the program's title; nothing happens when it is blank.
// - text_box: the hidden box whose "text" property receives each handed-over text (a
//   QLineEdit, so its textChanged is the receiving event); null receives nothing.
// - send_command_line: whether to send `command_line` + " " to a running copy.
//
// Gives the process id of the running copy when one holds the name (the text has then been
// received there: the call waits for its answer, at most a few seconds), or nothing when this
// copy now holds it.
std::optional<qint64> RegisterOrHandOff(QObject* own_window, const QString& name, QObject* text_box,
                                        bool send_command_line, const QString& command_line);

// The socket path of `name` in the user's runtime folder (the lock file adds ".lock").
QString HandOffSocketPath(const QString& name);
