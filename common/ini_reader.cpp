#include "common/ini_reader.h"

#include <QFile>
#include <QStringDecoder>

#include "common/ansi_text.h"
#include "common/blanks.h"

namespace {

// The profile routine fills a 256-character buffer, terminator included.
constexpr qsizetype kMaxValueLength = 255;

QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.sliced(begin, end - begin);
}

QStringView Unquoted(QStringView value) {
  if (value.size() >= 2) {
    const QChar first = value.front();
    if ((first == u'"' || first == u'\'') && value.back() == first) {
      return value.sliced(1, value.size() - 2);
    }
  }
  return value;
}

// At most kMaxValueLength characters, never half of a character outside the BMP.
QStringView Limited(QStringView text) {
  if (text.size() <= kMaxValueLength) return text;
  const qsizetype length =
      text[kMaxValueLength - 1].isHighSurrogate() ? kMaxValueLength - 1 : kMaxValueLength;
  return text.first(length);
}

// Calls `visit(key, value)` for every key line of the first section named `section`, in file
// order, until it returns true. Keys come trimmed, values as the reader returns them. Lines are
// decoded one at a time, so a large file is never held as one text: no line end byte is part
// of a longer character in either encoding.
template <typename Visit>
void ForEachKey(QByteArrayView bytes, IniEncoding encoding, QStringView section, Visit visit) {
  if (encoding == IniEncoding::kUtf8 && bytes.startsWith("\xEF\xBB\xBF")) bytes = bytes.sliced(3);
  // Only the file's first bytes can be its byte-order mark: one that begins a later line is a
  // character of that line.
  QStringDecoder utf8(QStringDecoder::Utf8,
                      QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
  bool in_section = false;
  bool section_seen = false;
  qsizetype pos = 0;
  while (pos < bytes.size()) {
    qsizetype end = pos;
    while (end < bytes.size() && bytes[end] != '\n' && bytes[end] != '\r') ++end;
    const QByteArrayView raw = bytes.sliced(pos, end - pos);
    pos = end + 1;
    // Only a line that may be a section or, inside the section, a key needs its text.
    if (!in_section && !raw.contains('[')) continue;
    const QString text = encoding == IniEncoding::kAnsi ? FromAnsi(raw) : QString(utf8(raw));
    const QStringView line = TrimBlanks(text);

    if (line.startsWith(u'[')) {
      if (section_seen) return;  // only the first such section counts
      const qsizetype close = line.indexOf(u']');
      const QStringView name = TrimBlanks(line.sliced(1, (close < 0 ? line.size() : close) - 1));
      in_section = name.compare(section, Qt::CaseInsensitive) == 0;
      section_seen = in_section;
      continue;
    }
    if (!in_section) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (visit(TrimBlanks(line.first(eq)), Limited(Unquoted(TrimBlanks(line.sliced(eq + 1)))))) {
      return;
    }
  }
}

std::optional<QByteArray> ReadBytes(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

}  // namespace

std::optional<QString> ReadIniValue(const QString& path, const QString& section, const QString& key,
                                    IniEncoding encoding) {
  const std::optional<QByteArray> bytes = ReadBytes(path);
  if (!bytes) return std::nullopt;
  std::optional<QString> found;
  ForEachKey(*bytes, encoding, section, [&](QStringView line_key, QStringView value) {
    if (line_key.compare(key, Qt::CaseInsensitive) != 0) return false;
    found = value.toString();
    return true;
  });
  return found;
}

QHash<QString, QString> IniValuesIn(QByteArrayView bytes, const QString& section,
                                    const QSet<QString>& folded_keys, IniEncoding encoding) {
  QHash<QString, QString> values;
  ForEachKey(bytes, encoding, section, [&](QStringView key, QStringView value) {
    const QString folded = key.toString().toCaseFolded();
    if (folded_keys.contains(folded) && !values.contains(folded)) {
      values.insert(folded, value.toString());
    }
    return false;
  });
  return values;
}

QHash<QString, QString> ReadIniValues(const QString& path, const QString& section,
                                      const QSet<QString>& folded_keys, IniEncoding encoding) {
  const std::optional<QByteArray> bytes = ReadBytes(path);
  if (!bytes) return {};
  return IniValuesIn(*bytes, section, folded_keys, encoding);
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& default_text, IniEncoding encoding) {
  if (auto value = ReadIniValue(path, section, key, encoding)) return *value;
  qsizetype end = default_text.size();
  while (end > 0 && default_text[end - 1] == u' ') --end;
  return Limited(QStringView(default_text).first(end)).toString();
}
