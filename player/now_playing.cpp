/*
 * Packs what is playing into one delimited text and turns that text into UTF-16 bytes.
 */
#include "player/now_playing.h"

QString NowPlayingText(const QString& title, const QString& artist, const QString& album,
                       const QString& content_id, const QString& format, bool show) {
  // The separator is two characters, a backslash and a zero; only the closing QChar(0) is a real
  // null.
  const QString sep = QStringLiteral("\\0");
  return sep + QStringLiteral("Music") + sep + (show ? u'1' : u'0') + sep + format + sep + title +
         sep + artist + sep + album + sep + content_id + sep + QChar(0);
}

QByteArray NowPlayingBytes(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size() * 2);
  for (const QChar c : text) {
    // Low byte first: U+0141 becomes 41 01.
    bytes.append(static_cast<char>(c.unicode() & 0xFF));
    bytes.append(static_cast<char>(c.unicode() >> 8));
  }
  return bytes;
}
