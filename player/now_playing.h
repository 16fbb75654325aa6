#pragma once

#include <QByteArray>
#include <QString>

// The now-playing message as a messenger reads it: "\0Music\0", "1" or "0", "\0", format,
// "\0", title, "\0", artist, "\0", album, "\0", content id, "\0" (each "\0" the two characters
// backslash and zero), then one U+0000.
QString NowPlayingText(const QString& title, const QString& artist, const QString& album,
                       const QString& content_id, const QString& format, bool show);

// The copy-data record's kind, and its bytes: the text in UTF-16LE, the final U+0000 included.
constexpr int kNowPlayingDataKind = 0x547;
QByteArray NowPlayingBytes(const QString& text);
