/*
 * Turns a skin file into a SkinDefinition, or into nothing when a check fails. ReadSkinFile limits
 * the size and hands the bytes to ParseSkinFile, which decodes them and picks one of two forms: a
 * plain style sheet taken whole, or a definition file read line by line into windows, elements and
 * a closing style section. Both forms must end with a style sheet that is not blank and whose
 * braces pair up. SkinFileFor stands apart and only maps a skin name to its path.
 */
#include "appearance/skin_files.h"

#include <QFile>
#include <QStringDecoder>

#include "common/paths.h"
#include "common/skin_names.h"

namespace {

// A skin is a few kilobytes; anything this large is not one.
constexpr qint64 kLargestSkinFile = 1024 * 1024;

// Reads "left,top,right,bottom", each from 0 to 10000, with blanks allowed around the numbers. A
// rectangle without width or height is refused.
std::optional<QRect> ParseRect(const QString& text) {
  const QStringList parts = text.split(u',');
  if (parts.size() != 4) return std::nullopt;
  int values[4];
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    values[i] = parts[i].trimmed().toInt(&ok);
    if (!ok || values[i] < 0 || values[i] > 10000) return std::nullopt;
  }
  if (values[2] <= values[0] || values[3] <= values[1]) return std::nullopt;
  // QRect's corner constructor includes the second corner, hence the minus one: "10,20,110,50"
  // gives corners (10,20) and (109,49), a size of 100 by 30.
  return QRect(QPoint(values[0], values[1]), QPoint(values[2] - 1, values[3] - 1));
}

std::optional<Qt::Alignment> ParseAlignment(const QString& text) {
  if (text == u"left") return Qt::AlignLeft | Qt::AlignVCenter;
  if (text == u"center") return Qt::AlignCenter;
  if (text == u"right") return Qt::AlignRight | Qt::AlignVCenter;
  return std::nullopt;
}

// A semicolon marks a comment only at the start of a line, so the ones between style declarations
// stay in the value.
bool IsBlankOrComment(QStringView line) {
  const QStringView trimmed = line.trimmed();
  return trimmed.isEmpty() || trimmed.startsWith(u';');
}

// Sets one key of an element; false for a key or value the format does not know.
bool SetElementKey(SkinElement& element, const QString& key, const QString& value) {
  if (key == u"kind") {
    if (value == u"place") {
      element.kind = SkinElement::Kind::kPlace;
    } else if (value == u"text") {
      element.kind = SkinElement::Kind::kText;
    } else {
      return false;
    }
  } else if (key == u"rect") {
    const std::optional<QRect> rect = ParseRect(value);
    if (!rect) return false;
    element.rect = *rect;
  } else if (key == u"style") {
    element.style = value;
  } else if (key == u"align") {
    const std::optional<Qt::Alignment> alignment = ParseAlignment(value);
    if (!alignment) return false;
    element.alignment = *alignment;
  } else {
    // An unknown key refuses the whole file, so a misspelt key is not silently ignored.
    return false;
  }
  return true;
}

// `window` and `element` point at the open section and decide where a key goes. Both point into
// lists that may move their storage on append, so each is taken anew after its own append, and
// `element` is cleared at every header.
std::optional<SkinDefinition> ParseDefinitionFile(const QStringList& lines) {
  SkinDefinition skin;
  WindowDefinition* window = nullptr;
  SkinElement* element = nullptr;
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QString line = lines[i].trimmed();
    if (IsBlankOrComment(line)) continue;
    if (line == u"[style]") {
      // Everything after this header is the sheet, copied raw, so lines starting with a bracket or
      // a semicolon survive. The section must therefore come last.
      skin.style_sheet = lines.mid(i + 1).join(u'\n');
      break;
    }
    if (line.startsWith(u'[')) {
      if (!line.endsWith(u']')) return std::nullopt;
      // Trimming here turns "[window ]" into "window", which no longer matches the prefix with its
      // blank and is refused.
      const QString header = line.mid(1, line.size() - 2).trimmed();
      element = nullptr;
      if (header.startsWith(QStringLiteral("window "))) {
        skin.windows.append({header.mid(7).trimmed(), {}, {}});
        window = &skin.windows.back();
      } else if (header.startsWith(QStringLiteral("element ")) && window != nullptr) {
        const QString name = header.mid(8).trimmed();
        // Names are unique within one window because Find returns the first match; two windows may
        // share an element name.
        if (name.isEmpty() || window->Find(name) != nullptr) return std::nullopt;
        SkinElement added;
        added.name = name;
        window->elements.append(added);
        element = &window->elements.back();
      } else {
        return std::nullopt;
      }
      continue;
    }
    const qsizetype equals = line.indexOf(u'=');
    // Refuses a line without "=", an empty key, and a key before the first window. Only the first
    // "=" splits, so a value may contain more.
    if (equals <= 0 || window == nullptr) return std::nullopt;
    const QString key = line.left(equals).trimmed();
    const QString value = line.mid(equals + 1).trimmed();
    // Once an element is open, keys go to it, so a window's picture must stand before its first
    // element.
    if (element != nullptr) {
      if (!SetElementKey(*element, key, value)) return std::nullopt;
    } else if (key == u"picture" && !value.contains(u'/') && !value.startsWith(u'.')) {
      // A bare file name: the picture lies beside the skin file and nowhere else.
      window->picture = value;
    } else {
      return std::nullopt;
    }
  }
  // Checked at the end because an element's keys may come in any order. ParseRect never yields a
  // null rectangle, so a null one means the key was missing.
  for (const WindowDefinition& defined : skin.windows) {
    if (defined.name.isEmpty()) return std::nullopt;
    for (const SkinElement& each : defined.elements) {
      if (each.rect.isNull()) return std::nullopt;
    }
  }
  return skin;
}

}  // namespace

QString SkinFileFor(const QString& name) {
  if (SkinChoiceOf(name) == SkinChoice::kNoSkin || !SkinNames().contains(name)) return {};
  return AppFile(QStringLiteral("skin/") + SkinFileBase(name) + QStringLiteral(".skn"));
}

const SkinElement* WindowDefinition::Find(QStringView element) const {
  for (const SkinElement& each : elements) {
    if (each.name == element) return &each;
  }
  return nullptr;
}

const WindowDefinition* SkinDefinition::Window(QStringView name) const {
  // The parser accepts two windows of the same name; the first in the file is the one found.
  for (const WindowDefinition& each : windows) {
    if (each.name == name) return &each;
  }
  return nullptr;
}

bool StyleSheetBalanced(QStringView sheet) {
  int depth = 0;
  // Holds the opening quote while inside a string, and is null outside. Braces, comment marks and
  // the other kind of quote are ignored until it closes.
  QChar quote;
  for (qsizetype i = 0; i < sheet.size(); ++i) {
    const QChar c = sheet[i];
    if (!quote.isNull()) {
      if (c == quote) quote = QChar();
    } else if (c == u'/' && i + 1 < sheet.size() && sheet[i + 1] == u'*') {
      const qsizetype end = sheet.indexOf(u"*/", i + 2);
      if (end < 0) return false;
      i = end + 1;
    } else if (c == u'"' || c == u'\'') {
      quote = c;
    } else if (c == u'{') {
      ++depth;
    } else if (c == u'}') {
      // Failing at once catches "}{", whose count would end at zero.
      if (--depth < 0) return false;
    }
  }
  return depth == 0 && quote.isNull();
}

std::optional<SkinDefinition> ParseSkinFile(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString text = decoder.decode(bytes);
  // A zero byte is valid UTF-8, so the decoder does not report it and it needs its own test.
  if (decoder.hasError() || text.contains(QChar(0))) return std::nullopt;

  const QStringList lines = text.split(u'\n');
  std::optional<SkinDefinition> skin;
  const auto first = std::find_if_not(lines.begin(), lines.end(), IsBlankOrComment);
  if (first != lines.end() && first->trimmed().startsWith(QStringLiteral("[window "))) {
    skin = ParseDefinitionFile(lines);
  } else {
    skin = SkinDefinition{text, {}};
  }
  if (!skin || skin->style_sheet.trimmed().isEmpty() || !StyleSheetBalanced(skin->style_sheet))
    return std::nullopt;
  return skin;
}

std::optional<SkinDefinition> ReadSkinFile(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly) || file.size() > kLargestSkinFile) return std::nullopt;
  // Asks for one byte over the limit, so a file that grew after the size check, or reported a size
  // too small, is still caught below.
  const QByteArray bytes = file.read(kLargestSkinFile + 1);
  if (file.error() != QFileDevice::NoError || bytes.size() > kLargestSkinFile) return std::nullopt;
  return ParseSkinFile(bytes);
}
