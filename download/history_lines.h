#pragma once

#include <atomic>
#include <functional>
#include <optional>

#include <QByteArrayView>
#include <QDate>
#include <QString>
#include <QTime>

class QIODevice;

// One record of historial.dat as the history window shows it: the page address and the start
// as the file writes it, a wall-clock time with no time zone applied.
struct HistoryLine {
  QString page_address;
  QDate date;
  QTime time;
};

// `line` without its line end; `ended`: whether a line end followed it. The records the list
// reader gives ForEachHistoryRecord (a text, then a date), std::nullopt for a line it passes
// over. The lines this program writes are read without building a local time, which costs
// glibc a look at /etc/localtime each time when TZ is unset. Without `want_address` the
// address stays empty, for a reader that only counts.
std::optional<HistoryLine> ParseHistoryLine(QByteArrayView line, bool ended,
                                            bool want_address = true);

// Goes through `file` from `from` (a line start) up to `to`, the length the reader takes it to
// have, handing `record` the start of each line that holds a record. Stops at the first line
// start past `budget` bytes from `from` or once `stop` is set, and returns that line start, or
// `to` when it read to the end (a shorter file ends it early as well).
qint64 ScanHistoryLines(QIODevice& file, qint64 from, qint64 to, qint64 budget,
                        const std::function<void(qint64 start)>& record,
                        const std::atomic<bool>* stop = nullptr);

// The record of the line that starts at `start`, read up to its line end or `to`.
std::optional<HistoryLine> ReadHistoryLineAt(QIODevice& file, qint64 start, qint64 to);
