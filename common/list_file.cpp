#include "common/list_file.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include <QFile>

#include "common/ansi_text.h"
#include "common/blanks.h"
#include "common/safe_save.h"

namespace {

constexpr QStringView kDateFormat = u"yyyy-MM-dd";
constexpr QStringView kTimeFormat = u"HH:mm:ss";

// Others on the machine have no business reading which pages the user visited.
constexpr QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

bool IsSchemeCharacter(QChar c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'+' || c == u'-' || c == u'.';
}

// An address without its user and password part: "http://user:secret@host/x" is written as
// "http://host/x". Any other text stays as it is.
QString WithoutUserInfo(const QString& text) {
  qsizetype start = 0;
  while (start < text.size() && IsBlank(text[start])) ++start;
  const qsizetype colon = text.indexOf(u"://", start);
  if (colon <= start || !text[start].isLetter()) return text;
  for (qsizetype i = start; i < colon; ++i) {
    if (!IsSchemeCharacter(text[i])) return text;
  }
  const qsizetype authority = colon + 3;
  qsizetype end = authority;
  while (end < text.size() && !QStringView(u"/?#\\").contains(text[end])) ++end;
  const qsizetype at = QStringView(text).sliced(authority, end - authority).lastIndexOf(u'@');
  if (at < 0) return text;
  QString stripped = text;
  return stripped.remove(authority, at + 1);
}

std::optional<QByteArray> FormatRecord(const ListRecord& record) {
  QByteArray line;
  for (const ListField& field : record) {
    if (!line.isEmpty()) line.append(',');
    if (const auto* text = std::get_if<QString>(&field)) {
      QString flat = WithoutUserInfo(*text);
      flat.replace(u'\r', u' ').replace(u'\n', u' ');
      line.append('"').append(ToAnsi(flat)).append('"');
      continue;
    }
    const QDateTime when = std::get<QDateTime>(field).toLocalTime();
    if (!when.isValid()) return std::nullopt;
    line.append('#').append(ListDateText(when).toLatin1()).append('#');
  }
  return line.append("\r\n");
}

// The digits of text[pos, pos + count) as a number, or -1 when one is not a digit.
int Digits(QStringView text, qsizetype pos, qsizetype count) {
  int value = 0;
  for (qsizetype i = pos; i < pos + count; ++i) {
    if (text[i] < u'0' || text[i] > u'9') return -1;
    value = value * 10 + (text[i].unicode() - u'0');
  }
  return value;
}

// The dates this program writes, read without Qt's general format parser, which costs
// microseconds a record in a history of a million. Anything else goes to that parser.
std::optional<std::optional<QDateTime>> ParseWrittenDate(QStringView text) {
  if (text.size() != 10 && text.size() != 19) return std::nullopt;
  if (text[4] != u'-' || text[7] != u'-') return std::nullopt;
  const int year = Digits(text, 0, 4);
  const int month = Digits(text, 5, 2);
  const int day = Digits(text, 8, 2);
  if (year < 0 || month < 0 || day < 0) return std::nullopt;
  const QDate date(year, month, day);
  if (!date.isValid()) return std::optional<QDateTime>();
  if (text.size() == 10) return std::optional<QDateTime>(QDateTime(date, QTime(0, 0)));
  if (text[10] != u' ' || text[13] != u':' || text[16] != u':') return std::nullopt;
  const int hour = Digits(text, 11, 2);
  const int minute = Digits(text, 14, 2);
  const int second = Digits(text, 17, 2);
  if (hour < 0 || minute < 0 || second < 0) return std::nullopt;
  const QTime time(hour, minute, second);
  if (!time.isValid()) return std::optional<QDateTime>();
  return std::optional<QDateTime>(QDateTime(date, time));
}

std::optional<QDateTime> ParseDate(QStringView text) {
  if (auto written = ParseWrittenDate(text)) return *written;
  const QDate date =
      QDate::fromString(text.first(std::min<qsizetype>(text.size(), 10)), kDateFormat);
  if (!date.isValid()) return std::nullopt;
  if (text.size() == 10) return QDateTime(date, QTime(0, 0));
  if (text.size() != 19 || text[10] != u' ') return std::nullopt;
  const QTime time = QTime::fromString(text.sliced(11), kTimeFormat);
  if (!time.isValid()) return std::nullopt;
  return QDateTime(date, time);
}

// One line as a record of `field_count` fields; `ended` tells whether a line end followed it.
std::optional<ListRecord> ParseLine(QStringView line, int field_count, bool ended) {
  ListRecord record;
  qsizetype pos = 0;
  bool closed = false;
  while (record.size() < field_count) {
    if (!record.isEmpty()) {
      if (pos >= line.size()) return std::nullopt;
      ++pos;  // the comma
    }
    while (pos < line.size() && IsBlank(line[pos])) ++pos;
    const QChar opener = pos < line.size() ? line[pos] : QChar();
    if (opener == u'"' || opener == u'#') {
      const qsizetype close = line.indexOf(opener, pos + 1);
      if (close < 0) return std::nullopt;
      const QStringView inner = line.sliced(pos + 1, close - pos - 1);
      if (opener == u'"') {
        record.append(inner.toString());
      } else if (const auto when = ParseDate(inner)) {
        record.append(*when);
      } else {
        return std::nullopt;
      }
      const qsizetype comma = line.indexOf(u',', close + 1);
      pos = comma < 0 ? line.size() : comma;
      closed = true;
    } else {
      qsizetype end = line.indexOf(u',', pos);
      if (end < 0) end = line.size();
      qsizetype last = end;
      while (last > pos && IsBlank(line[last - 1])) --last;
      record.append(line.sliced(pos, last - pos).toString());
      pos = end;
      closed = false;
    }
  }
  if (!ended && !closed) return std::nullopt;
  return record;
}

}  // namespace

bool AppendListRecord(const QString& path, const ListRecord& record) {
  const std::optional<QByteArray> line = FormatRecord(record);
  if (!line) return false;
  QFile file(path);
  errno = 0;
  if (!file.open(QIODevice::ReadWrite | QIODevice::Unbuffered, kOwnerOnly)) return false;
  // A file from before this rule keeps its records but not its wider rights.
  file.setPermissions(kOwnerOnly);
  const qint64 former_size = file.size();
  QByteArray bytes = *line;
  if (former_size > 0) {
    // A record cut short by an earlier failure must not swallow this one.
    char last = 0;
    if (!file.seek(former_size - 1) || !file.getChar(&last)) return false;
    if (last != '\n' && last != '\r') bytes.prepend("\r\n");
  }
  if (file.seek(former_size) && file.write(bytes) == bytes.size()) return true;
  // Whole or not at all: a partial record would read as the next one's start.
  const int reason = errno;
  file.resize(former_size);
  errno = reason;
  return false;
}

bool RewriteListFile(const QString& path, const QList<ListRecord>& records) {
  QByteArray bytes;
  for (const ListRecord& record : records) {
    const std::optional<QByteArray> line = FormatRecord(record);
    if (!line) return false;
    bytes.append(*line);
  }
  return SaveFileSafely(path, [&bytes](QIODevice& out) {
    // The new file takes the rights of the one it replaces unless told otherwise.
    auto* file = qobject_cast<QFileDevice*>(&out);
    return file != nullptr && file->setPermissions(kOwnerOnly) && out.write(bytes) == bytes.size();
  });
}

QList<ListRecord> ParseListRecords(QByteArrayView bytes, int field_count) {
  QList<ListRecord> records;
  if (field_count < 1) return records;
  const QString text = FromAnsi(bytes);
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = pos;
    while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') ++end;
    const bool ended = end < text.size();
    if (auto record = ParseLine(QStringView(text).sliced(pos, end - pos), field_count, ended)) {
      records.append(std::move(*record));
    }
    pos = end + 1;
    if (ended && text[end] == u'\r' && pos < text.size() && text[pos] == u'\n') ++pos;
  }
  return records;
}

bool ForEachListRecord(const QString& path, int field_count,
                       const std::function<void(ListRecord&&)>& visit) {
  constexpr qint64 kPiece = 1 << 20;  // bytes read at a time
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  QByteArray pending;
  bool at_end = false;
  while (!at_end) {
    // Asking for no more than the file holds spares a small file a piece-sized allocation.
    const QByteArray piece = file.read(std::clamp<qint64>(file.bytesAvailable(), 1, kPiece));
    if (file.error() != QFileDevice::NoError) return false;
    at_end = piece.isEmpty();
    pending.append(piece);
    // Only whole lines are parsed before the end: up to the last line end, where a CR at the
    // very end of what was read may yet be followed by its LF.
    // What came before this piece held no usable line end but perhaps a last CR.
    qsizetype cut = pending.size();
    if (!at_end) {
      const qsizetype floor = std::max<qsizetype>(pending.size() - piece.size() - 1, 0);
      qsizetype pos = pending.size() - 1;
      if (pos >= 0 && pending[pos] == '\r') --pos;
      while (pos >= floor && pending[pos] != '\n' && pending[pos] != '\r') --pos;
      cut = pos >= floor ? pos + 1 : 0;
    }
    if (cut == 0) continue;
    for (ListRecord& record : ParseListRecords(QByteArrayView(pending).first(cut), field_count)) {
      visit(std::move(record));
    }
    pending.remove(0, cut);
  }
  return true;
}

QList<ListRecord> ReadListFile(const QString& path, int field_count) {
  QList<ListRecord> records;
  ForEachListRecord(path, field_count,
                    [&records](ListRecord&& record) { records.append(std::move(record)); });
  return records;
}

QString ListDateText(const QDateTime& when) {
  const QTime time = when.time();
  QString stamp = when.date().toString(kDateFormat);
  if (time.hour() != 0 || time.minute() != 0 || time.second() != 0) {
    stamp += u' ' + time.toString(kTimeFormat);
  }
  return stamp;
}
