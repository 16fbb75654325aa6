#pragma once

#include <QChar>
#include <QStringView>

// A blank of the program's text files: a space or a tab.
constexpr bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// `text` without the blanks at either end. Only these: whatever reads or rewrites the program's
// text files must agree on what a blank is.
constexpr QStringView TrimBlanks(QStringView text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  while (begin < end && IsBlank(text[begin])) ++begin;
  while (end > begin && IsBlank(text[end - 1])) --end;
  return text.sliced(begin, end - begin);
}
