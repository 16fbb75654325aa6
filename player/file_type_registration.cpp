#include "player/file_type_registration.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QStandardPaths>

#include "common/safe_save.h"

namespace {

constexpr char kDescription[] = "Brisol: Reproductor de FLV";

// A desktop entry's Exec argument: quoted only when it holds a reserved character (tools
// such as xdg-mime read an unquoted first word), with the characters reserved inside quotes
// escaped, so a folder with blanks or quotes still names the program.
QString ExecArgument(const QString& path) {
  static const QString kReserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
  const bool plain =
      std::none_of(path.begin(), path.end(), [](QChar c) { return kReserved.contains(c); });
  if (plain) return QString(path).replace(u'%', QStringLiteral("%%"));
  QString escaped;
  for (const QChar c : path) {
    if (c == u'"' || c == u'`' || c == u'$' || c == u'\\') escaped += u'\\';
    escaped += c;
  }
  escaped.replace(u'%', QStringLiteral("%%"));
  return u'"' + escaped + u'"';
}

// Puts `id` first in the list of `key` inside `section`, and takes `dropped` out of it, adding
// the section or the key when missing. Lines keep their own line ends.
void PutFirst(QList<QByteArray>& lines, const QByteArray& section, const QByteArray& key,
              const QByteArray& id, const QByteArray& dropped, const QByteArray& line_end) {
  qsizetype section_at = -1;
  qsizetype section_end = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QByteArray text = lines[i].trimmed();
    if (text.startsWith('[')) {
      if (section_at >= 0) {
        section_end = i;
        break;
      }
      if (text == section) section_at = i;
    }
  }
  const QByteArray wanted_start = key + '=';
  if (section_at < 0) {
    if (!lines.isEmpty() && !lines.last().endsWith('\n')) lines.last() += line_end;
    lines.append(section + line_end);
    lines.append(wanted_start + id + ';' + line_end);
    return;
  }
  for (qsizetype i = section_at + 1; i < section_end; ++i) {
    const QByteArray text = lines[i].trimmed();
    const qsizetype equals = text.indexOf('=');
    if (equals < 0 || text.left(equals).trimmed() != key) continue;
    QList<QByteArray> before = text.mid(equals + 1).trimmed().split(';');
    before.removeAll(QByteArray());
    QList<QByteArray> ids = before;
    ids.removeAll(id);
    if (!dropped.isEmpty()) ids.removeAll(dropped);
    ids.prepend(id);
    if (ids == before) return;
    const QByteArray own_end = lines[i].endsWith("\r\n") ? QByteArray("\r\n")
                               : lines[i].endsWith('\n') ? QByteArray("\n")
                                                         : QByteArray();
    lines[i] = wanted_start + ids.join(';') + ';' + own_end;
    return;
  }
  // After the section's last line that holds something, so blank lines stay between sections.
  qsizetype insert_at = section_end;
  while (insert_at > section_at + 1 && lines[insert_at - 1].trimmed().isEmpty()) --insert_at;
  if (!lines[insert_at - 1].endsWith('\n')) lines[insert_at - 1] += line_end;
  lines.insert(insert_at, wanted_start + id + ';' + line_end);
}

}  // namespace

QString MimeTypeOfExtension(const QString& extension) {
  QString bare = extension.startsWith(u'.') ? extension.mid(1) : extension;
  return bare.compare(u"flv", Qt::CaseInsensitive) == 0 ? QStringLiteral("video/x-flv") : QString();
}

QByteArray DesktopEntryBytes(const QString& description, const QString& program_path,
                             const QString& icon_file, const QString& mime_type) {
  QByteArray bytes = "[Desktop Entry]\nType=Application\n";
  bytes += "Name=" + description.toUtf8() + '\n';
  bytes += "Exec=" + ExecArgument(program_path).toUtf8() + " %f\n";
  if (!icon_file.isEmpty()) bytes += "Icon=" + icon_file.toUtf8() + '\n';
  bytes += "MimeType=" + mime_type.toUtf8() + ";\n";
  bytes += "Categories=AudioVideo;Video;Player;\nTerminal=false\n";
  return bytes;
}

QByteArray MimeAppsWithDefault(const QByteArray& mimeapps, const QString& mime_type,
                               const QString& desktop_id, const QString& dropped_id) {
  QList<QByteArray> lines;
  qsizetype start = 0;
  while (start < mimeapps.size()) {
    qsizetype end = mimeapps.indexOf('\n', start);
    end = end < 0 ? mimeapps.size() : end + 1;
    lines.append(mimeapps.mid(start, end - start));
    start = end;
  }
  const QByteArray line_end = mimeapps.contains("\r\n") ? "\r\n" : "\n";
  const QByteArray key = mime_type.toUtf8();
  const QByteArray id = desktop_id.toUtf8();
  const QByteArray dropped = dropped_id.toUtf8();
  PutFirst(lines, "[Default Applications]", key, id, dropped, line_end);
  PutFirst(lines, "[Added Associations]", key, id, dropped, line_end);
  return lines.join();
}

QString UserApplicationsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
         QStringLiteral("/applications");
}

QString UserMimeAppsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/mimeapps.list");
}

QString PackagedDesktopEntry() {
  const QString own = QDir(UserApplicationsFolder()).canonicalPath();
  const QStringList found = QStandardPaths::locateAll(QStandardPaths::ApplicationsLocation,
                                                      QString::fromLatin1(kPackagedDesktopId));
  for (const QString& path : found) {
    if (own.isEmpty() || QFileInfo(path).canonicalPath() != own) return path;
  }
  return QString();
}

void RegisterFileType(const QString& extension, const QString& type_name,
                      const QString& program_path, const QString& icon_file,
                      const QString& packaged_id) {
  // The extension's type and the type's description and icon: the desktop entry. On this
  // desktop the type is the shared MIME type of the extension, not the old class name.
  Q_UNUSED(type_name);
  const QString mime_type = MimeTypeOfExtension(extension);
  if (mime_type.isEmpty()) return;
  const QString folder = UserApplicationsFolder();
  const QString entry_path = folder + u'/' + QString::fromLatin1(kPlayerDesktopId);
  QString default_id = QString::fromLatin1(kPlayerDesktopId);
  QString dropped_id;
  if (!packaged_id.isEmpty()) {
    default_id = packaged_id;
    dropped_id = QString::fromLatin1(kPlayerDesktopId);
    // Only the entry these steps wrote, known by its name.
    QFile old_entry(entry_path);
    if (old_entry.open(QIODevice::ReadOnly) &&
        old_entry.readAll().contains(QByteArray("\nName=") + kDescription + '\n')) {
      old_entry.close();
      old_entry.remove();
    }
  } else {
    QDir().mkpath(folder);
    const QByteArray entry =
        DesktopEntryBytes(QString::fromUtf8(kDescription), program_path, icon_file, mime_type);
    QFile old_entry(entry_path);
    if (!old_entry.open(QIODevice::ReadOnly) || old_entry.readAll() != entry) {
      old_entry.close();
      SaveFileSafely(entry_path, entry);
    }
  }

  // The user's list of programs for the type: the player first, the others kept after it.
  const QString mimeapps_path = UserMimeAppsFile();
  QFile mimeapps(mimeapps_path);
  QByteArray before;
  if (mimeapps.exists()) {
    // A file that is there but cannot be read is left alone rather than replaced.
    if (!mimeapps.open(QIODevice::ReadOnly)) return;
    before = mimeapps.readAll();
    mimeapps.close();
  }
  const QByteArray after = MimeAppsWithDefault(before, mime_type, default_id, dropped_id);
  if (after == before) return;
  QDir().mkpath(QFileInfo(mimeapps_path).path());
  SaveFileSafely(mimeapps_path, after);
}
