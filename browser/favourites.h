#pragma once

#include <optional>

#include <QString>
#include <QStringList>

#include "common/user_prompts.h"

// favori.dat: one record per favourite, in the order of adding, each the page address and the
// name as double-quoted fields: "address","name" CR LF, Windows-1252. Read anew every time.

// The add dialog's question: title, prompt (five CR LF pairs before "Nombre:") in the user's
// language.
QString AddFavouriteTitle();
QString AddFavouritePrompt();

// The name rule: each of / \ < > : | " * ? & becomes a blank. Nothing else changes, so a name
// made only of blanks is kept.
QString FavouriteName(const QString& answer);

// The address as stored: a double quote inside it would end the field early when read back,
// so it is written percent-encoded (%22), which a browser reads as the same address.
QString StoredFavouriteAddress(const QString& address);

// Appends one favourite, creating the file when missing. Nothing is written for an empty name;
// false when nothing was written. A favourite that could not be appended stays in memory, is
// read back after the file's and goes to the file before the next one; `prompts` hears of the
// failure (once until an append works).
bool AddFavourite(const QString& path, const QString& address, const QString& name,
                  UserPrompts* prompts = nullptr);

// The names of every record, in file order; a missing or unreadable file gives none.
QStringList FavouriteNames(const QString& path);

// The address of record `index` (0-based); none when the file holds fewer records.
std::optional<QString> FavouriteAddress(const QString& path, int index);

// Deletes the file and creates it again, empty.
bool ClearFavourites(const QString& path);
