#pragma once

#include <QChar>

// A blank of the program's text files: a space or a tab.
constexpr bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }
