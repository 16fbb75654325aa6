#pragma once

#include <functional>

#include <QString>

class UserPrompts;

// Where a save's bytes wait before they take the video's name: a hidden file in the download
// folder named after the saving process, ".Brisol-<process id>.part", so that one left by a
// program that ended half way is known for what it is.
QString PartFileName();

// Removes from `folder` the part files of programs that no longer run (and those of the
// random names an older version gave them). Part files of a running program stay.
void RemoveStalePartFiles(const QString& folder);

// Moves the fetched `temp_file`, which could not be saved, to `file_name` in WritableFolder()
// (the first free numbered name when that one is taken, `numbered` giving the name for n = 2,
// 3, ...), so that the next download does not overwrite it. Its new path, or empty when it
// could not be moved.
QString KeepInWritableFolder(const QString& temp_file, const QString& file_name,
                             const std::function<QString(int)>& numbered);

// The message that no folder can take the program's files (neither AppFolder nor the per-user
// data folder can be written), or empty when one can.
QString NoWritableFolderMessage();

// At start: removes the stale part files of the download folder and, when no folder can take
// the program's files, says so once through `prompts` instead of failing at every download.
void PrepareSaving(UserPrompts& prompts);
