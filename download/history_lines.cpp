/*
 * Finds the history records in a file and parses them. ScanHistoryLines walks a byte range in
 * pieces and reports only where record lines start; ReadHistoryLineAt turns one such start back
 * into a record. Both cut lines with LineEnd and judge them with ParseHistoryLine, so they agree
 * on what a record is. That function tries a strict fixed-offset form first and leaves other lines
 * to ParseListRecords.
 */
#include "download/history_lines.h"

#include <cstring>
#include <variant>

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>

#include "common/ansi_text.h"
#include "common/list_file.h"

namespace {

constexpr qint64 kPieceBytes = 1 << 20;

// The number written by text[pos, pos + count), or -1 when one of them is not a digit.
int Digits(QByteArrayView text, qsizetype pos, qsizetype count) {
  // Callers ask for at most four digits, so the value cannot overflow, and they have checked the
  // size of the text beforehand.
  int value = 0;
  for (qsizetype i = pos; i < pos + count; ++i) {
    const char c = text[i];
    if (c < '0' || c > '9') return -1;
    value = value * 10 + (c - '0');
  }
  return value;
}

// `"address",#YYYY-MM-DD HH:MM:SS#` or `"address",#YYYY-MM-DD#`, with nothing else on the
// line and no quote in the address: read as the list reader would, without its local time.
std::optional<HistoryLine> ParseWrittenLine(QByteArrayView line, bool want_address) {
  // The shortest match has 15 bytes: two quotes around an empty address, then the 13 of the comma,
  // the date and its two # signs.
  if (line.size() < 15 || line[0] != '"') return std::nullopt;
  const qsizetype quote = line.indexOf('"', 1);
  if (quote < 0) return std::nullopt;
  const QByteArrayView rest = line.sliced(quote + 1);
  // Offsets count from the comma: year at 2, month at 7, day at 10, then hour at 13, minute at 16
  // and second at 19. The size test comes first so that these indexes stay inside the text.
  if ((rest.size() != 13 && rest.size() != 22) || rest[0] != ',' || rest[1] != '#' ||
      rest.back() != '#' || rest[6] != '-' || rest[9] != '-') {
    return std::nullopt;
  }
  const int year = Digits(rest, 2, 4);
  const int month = Digits(rest, 7, 2);
  const int day = Digits(rest, 10, 2);
  if (year < 0 || month < 0 || day < 0 || !QDate::isValid(year, month, day)) return std::nullopt;
  int hour = 0;
  int minute = 0;
  int second = 0;
  if (rest.size() == 22) {
    if (rest[12] != ' ' || rest[15] != ':' || rest[18] != ':') return std::nullopt;
    hour = Digits(rest, 13, 2);
    minute = Digits(rest, 16, 2);
    second = Digits(rest, 19, 2);
    // A field with a non-digit is -1, which QTime::isValid rejects. QDate accepts negative years,
    // hence the explicit tests on the date above.
    if (!QTime::isValid(hour, minute, second)) return std::nullopt;
  }
  HistoryLine record{{}, QDate(year, month, day), QTime(hour, minute, second)};
  if (want_address) record.page_address = FromAnsi(line.sliced(1, quote - 1));
  return record;
}

// Where the line starting at `pos` ends (its CR or LF), or -1 when `bytes` holds no end.
qsizetype LineEnd(QByteArrayView bytes, qsizetype pos) {
  const char* begin = bytes.data() + pos;
  const qsizetype size = bytes.size() - pos;
  const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', size));
  const qsizetype span = lf != nullptr ? lf - begin : size;
  // When there is an LF, a CR is sought only before it, so the earlier of the two ends the line
  // and the search stays within that line.
  const auto* cr = static_cast<const char*>(std::memchr(begin, '\r', span));
  if (cr != nullptr) return pos + (cr - begin);
  return lf != nullptr ? pos + span : -1;
}

}  // namespace

std::optional<HistoryLine> ParseHistoryLine(QByteArrayView line, bool ended, bool want_address) {
  if (auto written = ParseWrittenLine(line, want_address)) return written;
  // Anything else as the list reader takes it, line end included.
  QByteArray whole(line.data(), line.size());
  // One LF stands for whichever line end the caller cut off.
  if (ended) whole.append('\n');
  const QList<ListRecord> records = ParseListRecords(whole, 2);
  if (records.size() != 1) return std::nullopt;
  const auto* address = std::get_if<QString>(&records[0][0]);
  const auto* started = std::get_if<QDateTime>(&records[0][1]);
  if (address == nullptr || started == nullptr) return std::nullopt;
  return HistoryLine{*address, started->date(), started->time()};
}

qint64 ScanHistoryLines(QIODevice& file, qint64 from, qint64 to, qint64 budget,
                        const std::function<void(qint64 start)>& record,
                        const std::atomic<bool>* stop) {
  if (from >= to || !file.seek(from)) return to;
  QByteArray buffer;  // the file's bytes from `base` on
  qint64 base = from;
  qint64 read_to = from;
  qsizetype pos = 0;  // the next line's start in buffer
  while (true) {
    if (stop != nullptr && stop->load(std::memory_order_relaxed)) return base + pos;
    // Drops the lines already handled and moves an unfinished one to the front; base advances by
    // the same amount, so base + pos remains the file offset of the next line.
    buffer.remove(0, pos);
    base += pos;
    pos = 0;
    const qint64 want = std::min(kPieceBytes, to - read_to);
    if (want > 0) {
      const qsizetype kept = buffer.size();
      buffer.resize(kept + want);
      const qint64 got = file.read(buffer.data() + kept, want);
      buffer.resize(kept + std::max<qint64>(got, 0));
      if (got <= 0) {
        // A failed read or a file shorter than expected moves the end to what was read, so the
        // last line is still handled and this smaller end is returned.
        to = read_to;
      } else {
        read_to += got;
      }
    }
    const bool at_end = read_to >= to;
    while (pos < buffer.size()) {
      // Tested at line starts only, so a line is never split: with from 0 and a budget of 1000, a
      // line starting at 990 is still handled whole, and the next start is returned.
      if (base + pos - from >= budget) return base + pos;
      qsizetype end = LineEnd(buffer, pos);
      const bool ended = end >= 0;
      if (!ended) {
        // The line goes on in bytes not read yet. The next round appends another piece, so a line
        // longer than one piece makes the buffer grow until its end is found.
        if (!at_end) break;
        end = buffer.size();
      }
      qsizetype next = end + 1;
      if (ended && buffer[end] == '\r') {
        // Its LF may be the first byte not read yet.
        if (next == buffer.size() && !at_end) break;
        if (next < buffer.size() && buffer[next] == '\n') ++next;
      }
      if (ParseHistoryLine(QByteArrayView(buffer).sliced(pos, end - pos), ended, false)) {
        record(base + pos);
      }
      // A last line without an end puts next one past the buffer, so pos is held to its size.
      pos = std::min<qsizetype>(next, buffer.size());
    }
    if (at_end && pos >= buffer.size()) return to;
  }
}

std::optional<HistoryLine> ReadHistoryLineAt(QIODevice& file, qint64 start, qint64 to) {
  if (start >= to || !file.seek(start)) return std::nullopt;
  QByteArray bytes;
  qint64 want = 512;  // most lines are shorter
  while (true) {
    const qsizetype kept = bytes.size();
    // Capped at `to`, so bytes added to the file beyond that length never become part of the line.
    const qint64 more = std::min(want, to - start - kept);
    bytes.resize(kept + more);
    const qint64 got = more > 0 ? file.read(bytes.data() + kept, more) : 0;
    bytes.resize(kept + std::max<qint64>(got, 0));
    const qsizetype end = LineEnd(bytes, 0);
    if (end >= 0) return ParseHistoryLine(QByteArrayView(bytes).first(end), true);
    if (got <= 0 || start + bytes.size() >= to) return ParseHistoryLine(bytes, false);
    // The bytes so far are kept and the next read continues after them: 512, then 1024 more, then
    // 2048 more.
    want *= 2;
  }
}
