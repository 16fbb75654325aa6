#include "common/ini_reader.h"

#include <QFile>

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

std::optional<QString> FindValue(QStringView text, QStringView section, QStringView key) {
  bool in_section = false;
  bool section_seen = false;
  qsizetype pos = 0;
  while (pos < text.size()) {
    qsizetype end = pos;
    while (end < text.size() && text[end] != u'\n' && text[end] != u'\r') ++end;
    const QStringView line = TrimBlanks(text.sliced(pos, end - pos));
    pos = end + 1;

    if (line.startsWith(u'[')) {
      if (section_seen) return std::nullopt;  // only the first such section counts
      const qsizetype close = line.indexOf(u']');
      const QStringView name = TrimBlanks(line.sliced(1, (close < 0 ? line.size() : close) - 1));
      in_section = name.compare(section, Qt::CaseInsensitive) == 0;
      section_seen = in_section;
      continue;
    }
    if (!in_section) continue;
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0) continue;
    if (TrimBlanks(line.first(eq)).compare(key, Qt::CaseInsensitive) != 0) continue;
    return Limited(Unquoted(TrimBlanks(line.sliced(eq + 1)))).toString();
  }
  return std::nullopt;
}

}  // namespace

std::optional<QString> ReadIniValue(const QString& path, const QString& section, const QString& key,
                                    IniEncoding encoding) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  QString text;
  if (encoding == IniEncoding::kUtf8) {
    if (bytes.startsWith("\xEF\xBB\xBF")) bytes.remove(0, 3);
    text = QString::fromUtf8(bytes);
  } else {
    text = FromAnsi(bytes);
  }
  return FindValue(text, section, key);
}

QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& default_text, IniEncoding encoding) {
  if (auto value = ReadIniValue(path, section, key, encoding)) return *value;
  qsizetype end = default_text.size();
  while (end > 0 && default_text[end - 1] == u' ') --end;
  return Limited(QStringView(default_text).first(end)).toString();
}
