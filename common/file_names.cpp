#include "common/file_names.h"

QString BlankNameCharacters(QString text) {
  for (QChar& c : text) {
    if (QStringView(u"/\\<>:|\"*?&").contains(c) || c.category() == QChar::Other_Control) {
      c = u' ';
    }
  }
  return text;
}
