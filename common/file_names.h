#pragma once

#include <QString>

// `text` with every character blanked that a title or a typed name may not bring into a file
// name or a command line: / \ < > : | " * ? & and the control characters (NUL, ESC, DEL, ...),
// which have no place in a name the user reads or types.
QString BlankNameCharacters(QString text);
