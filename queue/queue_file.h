#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// descargas.txt, the waiting entries of the download queue: a list file of two text fields
// per line, the page address and its status ("Espere..." as written).
struct QueueFileEntry {
  QString address;
  QString status;
};

// The records of the file in order; a missing file has none, and a line that is not a whole
// record (a cut-short last line among them) is passed over.
QList<QueueFileEntry> ReadQueueFile(const QString& path);

// Replaces the file with one waiting line per address (none: an empty file), through a safe
// whole-file save: on failure the old file stays. An address is stored so that its record
// reads back whole and means the same page: a double quote as %22, a character that
// Windows-1252 lacks as the %-escapes of its UTF-8 bytes.
bool WriteQueueFile(const QString& path, const QStringList& addresses);

// Adds one waiting line at the end, stored as WriteQueueFile stores it, without touching the
// lines before it: a last line torn by an earlier crash stays a line of its own, which the
// reader passes over. On failure the file keeps its former length.
bool AppendQueueFile(const QString& path, const QString& address);

// The address as WriteQueueFile stores it.
QString StoredQueueAddress(const QString& address);
