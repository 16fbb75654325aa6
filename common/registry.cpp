#include "common/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QStringList>

#include "common/ini_reader.h"
#include "common/paths.h"
#include "common/safe_save.h"

namespace {

constexpr QStringView kSection = u"registro";
constexpr QStringView kDesktopGroup = u"[Desktop Entry]";

// The INI reader trims blanks and tabs only; so must the writer, or it would take a line
// the reader reads otherwise ("[registro\f]") for the section.
QStringView TrimBlanks(QStringView text) {
  while (!text.isEmpty() && (text.front() == u' ' || text.front() == u'\t')) text = text.sliced(1);
  while (!text.isEmpty() && (text.back() == u' ' || text.back() == u'\t')) text.chop(1);
  return text;
}

bool IsLogonRunValue(QStringView key) {
  return key.compare(kLogonRunValue, Qt::CaseInsensitive) == 0;
}

bool HasControlCharacter(QStringView text) {
  for (QChar c : text) {
    if (c.unicode() < 0x20) return true;
  }
  return false;
}

std::optional<QByteArray> ReadWholeFile(const QString& path) {
  QFile file(path);
  if (!file.exists()) return QByteArray();
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  return bytes;
}

// Replaces the file only once every byte of the new content is known to be on disk.
bool WriteWholeFile(const QString& path, const QByteArray& bytes) {
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  return SaveFileSafely(path, bytes);
}

constexpr QByteArrayView kByteOrderMark = "\xEF\xBB\xBF";

// Lines as the INI reader sees them (a CR alone ends a line too; a byte-order mark counts only
// at the very start), so that a rewrite never puts a value into what the reader takes for
// another section.
QStringList SplitLines(QByteArrayView bytes) {
  if (bytes.startsWith(kByteOrderMark)) bytes = bytes.sliced(kByteOrderMark.size());
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
  QString text = utf8(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
  QStringList lines = text.split(u'\n');
  if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
  return lines;
}

// Rewrites the first [registro] section without the lines of `key`, adding `new_line` where
// the first of them stood (or at the section's end). Every other line is kept as it is.
bool RewriteRegistry(QStringView key, const std::optional<QString>& new_line) {
  const QString path = RegistryFile();
  const std::optional<QByteArray> old_bytes = ReadWholeFile(path);
  if (!old_bytes) return false;
  QStringList lines = SplitLines(*old_bytes);

  qsizetype begin = -1;
  qsizetype end = lines.size();
  for (qsizetype i = 0; i < lines.size(); ++i) {
    const QStringView trimmed = TrimBlanks(lines[i]);
    if (!trimmed.startsWith(u'[')) continue;
    if (begin >= 0) {
      end = i;
      break;
    }
    // The same reading of a section line as the INI reader's.
    const qsizetype close = trimmed.indexOf(u']');
    const QStringView name =
        QStringView(trimmed).sliced(1, (close < 0 ? trimmed.size() : close) - 1);
    if (TrimBlanks(name).compare(kSection, Qt::CaseInsensitive) == 0) begin = i;
  }

  qsizetype insert_at = -1;
  bool changed = false;
  if (begin >= 0) {
    for (qsizetype i = end - 1; i > begin; --i) {
      const qsizetype eq = lines[i].indexOf(u'=');
      if (eq < 0) continue;
      if (TrimBlanks(QStringView(lines[i]).first(eq)).compare(key, Qt::CaseInsensitive) != 0) {
        continue;
      }
      lines.removeAt(i);
      --end;
      insert_at = i;
      changed = true;
    }
  }
  if (new_line) {
    if (begin < 0) {
      lines << u'[' + kSection.toString() + u']';
      end = lines.size();
    }
    lines.insert(insert_at >= 0 ? insert_at : end, *new_line);
    changed = true;
  }
  if (!changed) return true;
  // A file that began with a byte-order mark keeps it, so its first line reads as before.
  const QByteArray mark =
      old_bytes->startsWith(kByteOrderMark) ? kByteOrderMark.toByteArray() : QByteArray();
  return WriteWholeFile(path, mark + (lines.join(u'\n') + u'\n').toUtf8());
}

// Exec quoting of desktop entries: inside double quotes, `"`, '`', '$' and '\' take a
// backslash; '%' is doubled everywhere so it is never a field code. The quoted part of
// `command` runs from its first character, a quote, to its last quote, so a program path may
// itself hold quotes.
QString ExecFromCommand(const QString& command) {
  const qsizetype close = command.startsWith(u'"') ? command.lastIndexOf(u'"') : 0;
  QString exec;
  for (qsizetype i = 0; i < command.size(); ++i) {
    const QChar c = command[i];
    const bool quoted = i > 0 && i < close;
    if (quoted && (c == u'"' || c == u'`' || c == u'$' || c == u'\\')) exec += u'\\';
    if (c == u'%') exec += u'%';
    exec += c;
  }
  // The string escapes of the file format come on top of the Exec quoting.
  exec.replace(u'\\', QStringLiteral("\\\\"));
  if (exec.startsWith(u' ')) exec.replace(0, 1, QStringLiteral("\\s"));
  return exec;
}

// The inverse of ExecFromCommand: both layers of escapes undone, the quotes kept.
QString CommandFromExec(QStringView value) {
  QString text;
  for (qsizetype i = 0; i < value.size(); ++i) {
    if (value[i] != u'\\' || i + 1 == value.size()) {
      text += value[i];
      continue;
    }
    const QChar next = value[++i];
    if (next == u's') {
      text += u' ';
    } else if (next == u'n') {
      text += u'\n';
    } else if (next == u't') {
      text += u'\t';
    } else if (next == u'r') {
      text += u'\r';
    } else if (next == u'\\') {
      text += u'\\';
    } else {
      text += u'\\';
      text += next;
    }
  }

  QString command;
  bool in_quotes = false;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    const QChar next = i + 1 < text.size() ? text[i + 1] : QChar();
    if (in_quotes && c == u'\\' &&
        (next == u'"' || next == u'`' || next == u'$' || next == u'\\')) {
      command += next;
      ++i;
    } else if (c == u'%' && next == u'%') {
      command += c;
      ++i;
    } else {
      if (c == u'"') in_quotes = !in_quotes;
      command += c;
    }
  }
  return command;
}

std::optional<QString> ReadAutostartExec() {
  QFile file(AutostartFile());
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return std::nullopt;
  bool in_group = false;
  for (const QString& line : SplitLines(bytes)) {
    const QString trimmed = line.trimmed();
    if (trimmed.startsWith(u'[')) {
      in_group = trimmed == kDesktopGroup;
      continue;
    }
    const qsizetype eq = line.indexOf(u'=');
    if (!in_group || eq < 0 || QStringView(line).first(eq).trimmed() != u"Exec") continue;
    QStringView value = QStringView(line).sliced(eq + 1);
    while (value.startsWith(u' ')) value = value.sliced(1);
    return CommandFromExec(value);
  }
  return std::nullopt;
}

// The icon the desktop shows beside the entry: the installed theme icon, or a portable
// AppFolder's own picture by its path.
QString AutostartIcon() {
  if (IsInstalledAppFolder()) return QStringLiteral("dunmora");
  return AppFile(QStringLiteral("icon.ico")).replace(u'\\', QStringLiteral("\\\\"));
}

bool WriteAutostart(const QString& command) {
  // The name is the log-on value's own; the desktop's start-up settings list it with what it
  // is, in the user's language.
  const QString entry = QStringLiteral(
                            "[Desktop Entry]\n"
                            "Type=Application\n"
                            "Name=Youtube kelvaro\n"
                            "GenericName=Video downloader in the tray\n"
                            "GenericName[es]=Descargador de videos en la bandeja\n"
                            "GenericName[fr]=Téléchargeur de vidéos dans la zone de notification\n"
                            "Comment=Starts Dunmora in the tray at log-on\n"
                            "Comment[es]=Inicia Dunmora en la bandeja al iniciar la sesión\n"
                            "Comment[fr]=Démarre Dunmora dans la zone de notification à "
                            "l'ouverture de la session\n"
                            "Icon=") +
                        AutostartIcon() + QStringLiteral("\nExec=") + ExecFromCommand(command) +
                        u'\n';
  return WriteWholeFile(AutostartFile(), entry.toUtf8());
}

bool IsUsableKey(QStringView key) {
  const QStringView trimmed = key.trimmed();
  return !trimmed.isEmpty() && !trimmed.startsWith(u'[') && !key.contains(u'=') &&
         !HasControlCharacter(key);
}

QString ConfigFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

}  // namespace

QString RegistryFile() { return ConfigFolder() + QStringLiteral("/dunmora/registro.ini"); }

QString AutostartFile() { return ConfigFolder() + QStringLiteral("/autostart/dunmora.desktop"); }

QString LogonRunCommand() {
  return u'"' + ProgramPath(QStringLiteral("dunmora")) + QStringLiteral("\" kvzt");
}

std::optional<QString> RegRead(QStringView key) {
  if (IsLogonRunValue(key)) return ReadAutostartExec();
  if (!IsUsableKey(key)) return std::nullopt;
  return ReadIniValue(RegistryFile(), kSection.toString(), key.trimmed().toString(),
                      IniEncoding::kUtf8);
}

bool RegWrite(QStringView key, const QString& value) {
  if (HasControlCharacter(value)) return false;
  if (IsLogonRunValue(key)) return WriteAutostart(value);
  if (!IsUsableKey(key)) return false;
  // Quoted, so that blanks and quotes at either end survive the reader's trimming.
  return RewriteRegistry(key.trimmed(),
                         key.trimmed().toString() + QStringLiteral("=\"") + value + u'"');
}

bool RegDelete(QStringView key) {
  if (IsLogonRunValue(key)) {
    QFile file(AutostartFile());
    return !file.exists() || file.remove();
  }
  if (!IsUsableKey(key)) return true;
  return RewriteRegistry(key.trimmed(), std::nullopt);
}
