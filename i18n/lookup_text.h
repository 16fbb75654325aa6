#pragma once

#include <QSet>
#include <QString>

// The language file of this run: AppFolder + "/Ing.lng" or "/Fra.lng", or empty for the
// built-in Spanish texts. Set once at start, from the language value LoadSettings() read.
QString LanguageFile();
void SetLanguageFile(const QString& path);

// The text of `key` in the section "Kelvaro Youtube Lenguajes" of LanguageFile(), else
// `default_text` without its trailing blanks. Follows the file: one changed in size or
// modification time since the last call is read again, an unchanged one is not. For the
// window's thread only.
QString LookupText(const QString& key, const QString& default_text);

// The keys (case-folded) read from the file together with the first one asked for, so the file
// is read once however many texts a window sets; any other key costs one more reading.
void SetKeysReadTogether(const QSet<QString>& folded_keys);
