#pragma once

#include <QByteArray>
#include <QString>

// The player as the desktop's program for a file type: an XDG desktop entry in the user's
// applications folder and the default in the user's mimeapps.list.

// The desktop entry id of the player.
inline constexpr char kPlayerDesktopId[] = "flaviora.desktop";

// The MIME type the desktop gives files of `extension` (".flv" is "video/x-flv").
QString MimeTypeOfExtension(const QString& extension);

// The desktop entry: the type's description as its name, the program and its icon.
QByteArray DesktopEntryBytes(const QString& description, const QString& program_path,
                             const QString& icon_file, const QString& mime_type);

// `mimeapps` with `desktop_id` first for `mime_type` in [Default Applications] and
// [Added Associations]; the programs already named there stay after it, every other line
// stays byte for byte. Unchanged when the player is already first in both.
QByteArray MimeAppsWithDefault(const QByteArray& mimeapps, const QString& mime_type,
                               const QString& desktop_id);

// The registration steps: write the desktop entry (when it differs) and make it the default
// in mimeapps.list (when it is not). `icon_file`: the program's icon as PNG. Nothing is
// reported; a step that fails is skipped.
void RegisterFileType(const QString& extension, const QString& type_name,
                      const QString& program_path, const QString& icon_file);

// Where the steps write: the user's applications folder and mimeapps.list.
QString UserApplicationsFolder();
QString UserMimeAppsFile();
