#pragma once

#include <optional>

#include <QByteArrayView>
#include <QHash>
#include <QSet>
#include <QString>

// A reader of INI files that follows the rules of the Windows profile routine the old
// program relied on:
// - section names and keys compare without regard to case; the first match wins;
// - the value is the text after the first "=", blanks trimmed, and one pair of matching
//   quotes (single or double) around it removed;
// - a key present with an empty value gives the empty text;
// - at most 255 characters are returned;
// - the file is read anew on every call.

enum class IniEncoding { kAnsi, kUtf8 };

// The value of `key` in `section` of the file at `path`, or nothing when the file, the
// section or the key is missing or the file cannot be read. Paths may name Qt resources.
std::optional<QString> ReadIniValue(const QString& path, const QString& section, const QString& key,
                                    IniEncoding encoding);

// The values ReadIniValue() gives for many keys of one file, read in one pass: `folded_keys`
// holds the keys case-folded (QString::toCaseFolded), and so does the result, which lacks the
// keys that were not found; empty when the file or the section is missing or unreadable.
QHash<QString, QString> ReadIniValues(const QString& path, const QString& section,
                                      const QSet<QString>& folded_keys, IniEncoding encoding);

// As ReadIniValues, over the bytes of a file already in memory.
QHash<QString, QString> IniValuesIn(QByteArrayView bytes, const QString& section,
                                    const QSet<QString>& folded_keys, IniEncoding encoding);

// As ReadIniValue, with `default_text` (its trailing blanks removed) when nothing is found.
QString ReadProfileString(const QString& path, const QString& section, const QString& key,
                          const QString& default_text, IniEncoding encoding = IniEncoding::kAnsi);
