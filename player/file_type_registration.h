#pragma once

#include <QByteArray>
#include <QString>

// The player as the desktop's program for a file type: an XDG desktop entry in the user's
// applications folder and the default in the user's mimeapps.list.

// The desktop entry id of the player, as this step writes it in the user's folder.
inline constexpr char kPlayerDesktopId[] = "flaviora.desktop";
// The id of the entry the package installs for the player.
inline constexpr char kPackagedDesktopId[] = "io.dunmora.Flaviora.desktop";

// The MIME type the desktop gives files of `extension` (".flv" is "video/x-flv").
QString MimeTypeOfExtension(const QString& extension);

// The desktop entry: the type's description as its name, the program and its icon.
QByteArray DesktopEntryBytes(const QString& description, const QString& program_path,
                             const QString& icon_file, const QString& mime_type);

// `mimeapps` with `desktop_id` first for `mime_type` in [Default Applications] and
// [Added Associations], and `dropped_id` (when given) taken out of both; the programs already
// named there stay after it, every other line stays byte for byte. Unchanged when the player
// is already first in both and `dropped_id` is in neither.
QByteArray MimeAppsWithDefault(const QByteArray& mimeapps, const QString& mime_type,
                               const QString& desktop_id, const QString& dropped_id = QString());

// The package's entry for the player when one lies in the system's applications folders (the
// user's own folder does not count): its path, else empty.
QString PackagedDesktopEntry();

// The registration steps: write the desktop entry (when it differs) and make it the default
// in mimeapps.list (when it is not). `icon_file`: the program's icon as PNG. With
// `packaged_id`, the package's entry for this program, that entry is made the default instead,
// and the one these steps wrote in the user's folder before goes, file and mimeapps.list
// lines: the menu would show the player twice, and the copy would outlive the package.
// Nothing is reported; a step that fails is skipped.
void RegisterFileType(const QString& extension, const QString& type_name,
                      const QString& program_path, const QString& icon_file,
                      const QString& packaged_id = QString());

// Where the steps write: the user's applications folder and mimeapps.list.
QString UserApplicationsFolder();
QString UserMimeAppsFile();
