#pragma once

#include <functional>
#include <variant>

#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>

// The list files (historial.dat, descargas.txt, favori.dat): Windows-1252 text, one record per
// line ended by CR LF, fields separated by commas. The writer puts each text field in double
// quotes without escaping the ones inside it, and a date between two "#": #2010-07-15 14:03:22#,
// or #2010-07-15# at exactly midnight (local time, seconds precision).
//
// A CR or LF inside a text field is written as a blank, so that no outside text (a page
// address, a name) can end its record early and add records of its own. A text field holding
// an address ("scheme://...") loses the user and password part of it ("user:secret@"), and the
// files are readable and writable by their owner only.

using ListField = std::variant<QString, QDateTime>;
using ListRecord = QList<ListField>;

// A date as the files hold it, between its "#": "2010-07-15 14:03:22", or "2010-07-15" at
// exactly midnight. `when` is taken as it is, in its own time zone.
QString ListDateText(const QDateTime& when);

// Appends one record to the file, creating it when missing; a file whose last line lacks its
// line end gets one first. False when the record holds an invalid date (nothing is written) or
// the file cannot be written, and then the file keeps its former length and errno tells why.
bool AppendListRecord(const QString& path, const ListRecord& record);

// Replaces the file with `records` (none: an empty file). On any failure the previous file
// stays as it was, errno tells why and the result is false.
bool RewriteListFile(const QString& path, const QList<ListRecord>& records);

// The records of a list file in file order, each cut to its first `field_count` (at least 1)
// fields. A line is one record, its fields read as the old reader read them: blanks before a
// field are skipped; a field in double quotes ends at its closing quote and one between "#" at
// the second "#" (what follows either, up to the next comma, is dropped); an unquoted field
// ends at the next comma or line end and loses its blanks. A line with fewer fields, an unclosed
// quote or a date that does not read is passed over, and the lines after it still count; so is
// a last line without its line end unless its last field was closed by a quote or "#", since it
// may have been cut short.
QList<ListRecord> ParseListRecords(QByteArrayView bytes, int field_count);

// ParseListRecords over the file's bytes; a missing or unreadable file has no records.
QList<ListRecord> ReadListFile(const QString& path, int field_count);

// The same records handed to `visit` one by one as the file is read piece by piece, so that a
// large file never lies whole in memory. False when the file cannot be opened or read.
bool ForEachListRecord(const QString& path, int field_count,
                       const std::function<void(ListRecord&&)>& visit);
