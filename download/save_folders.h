#pragma once

#include <functional>
#include <memory>

#include <QFile>
#include <QString>

class UserPrompts;

// Where a save's bytes wait before they take the video's name: a hidden file in the download
// folder named after the saving process, ".Brisol-<process id>.part", so that one left by a
// program that ended half way is known for what it is.
QString PartFileName();

// How a fetched file reaches its name in the download folder without ever leaving half a file
// under that name: its bytes go to the folder's part file first, which then takes the name in
// one rename(2), replacing a file of that name (or a link, never following it).
enum class PartMove { kMoved, kOtherFileSystem, kFailed };

// Moves `source` to the part file of `folder` by a rename, which moves no bytes; a file system
// apart from the source's gives kOtherFileSystem, and the bytes must be copied instead.
// `error` gets the reason of kFailed, in the user's words.
PartMove MoveToPartFile(const QString& source, const QString& folder, QString* error);

// Opens `source` for CopyToPartFile. Opening it here, on the caller's thread, holds the file
// for the copy even when its name is removed meanwhile. Null with `error` set when it cannot
// be opened.
std::unique_ptr<QFile> OpenForCopy(const QString& source, QString* error);

// Copies what `source` holds into the part file of `folder` and syncs it to disk. Slow for a
// large file: it may run on any thread, so it gives the errno of a failure (0 on success),
// which the window's thread turns into words (SystemReasonText). A failed copy leaves no
// part file.
int CopyToPartFile(QFile& source, const QString& folder);

// Gives the part file of `folder` the name `file_name`. The error text, empty on success; the
// part file stays when it fails.
QString NamePartFile(const QString& folder, const QString& file_name);

// Moves the part file of `folder` back to `source` (a moved file that could not take its
// name); false when it could not.
bool ReturnPartFile(const QString& folder, const QString& source);

// Removes the part file of `folder`.
void RemovePartFile(const QString& folder);

// Removes from `folder` the part files of programs that no longer run (and those of the
// random names an older version gave them). Part files of a running program stay.
void RemoveStalePartFiles(const QString& folder);

// Moves the fetched `temp_file`, which could not be saved, to `file_name` in WritableFolder()
// (the first free numbered name when that one is taken, `numbered` giving the name for n = 2,
// 3, ...), so that the next download does not overwrite it; a file on another file system is
// kept that way in its own folder. Its new path, or empty when it could not be moved.
QString KeepInWritableFolder(const QString& temp_file, const QString& file_name,
                             const std::function<QString(int)>& numbered);

// The message that no folder can take the program's files (neither AppFolder nor the per-user
// data folder can be written), or empty when one can.
QString NoWritableFolderMessage();

// At start: removes the stale part files of the download folder and, when no folder can take
// the program's files, says so once through `prompts` instead of failing at every download.
void PrepareSaving(UserPrompts& prompts);
