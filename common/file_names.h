#pragma once

#include <QString>

// `text` with every character blanked that a title or a typed name may not bring into a file
// name or a command line: / \ < > : | " * ? & and the control characters (NUL, ESC, DEL, ...),
// which have no place in a name the user reads or types; the invisible and
// direction-changing format characters (U+202E, U+200B, U+FEFF, ...), which make a name show
// as something else; and half of a character pair, which has no bytes of its own on disk.
// Each character, a pair counted as one, becomes one blank.
QString BlankNameCharacters(const QString& text);
