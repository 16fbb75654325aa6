#include "download/saved_files.h"

#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/file_names.h"
#include "common/list_file.h"
#include "common/paths.h"
#include "common/user_prompts.h"
#include "download/save_folders.h"
#include "i18n/text_keys.h"

namespace {

constexpr qsizetype kMaxNameBytes = 255;  // a Linux file name, in UTF-8
constexpr qint64 kCopyPiece = 1 << 20;    // bytes

const QString kPrefix = QStringLiteral("Brisol ");
const QString kNamePromptTitle = QStringLiteral("Nombre del Video");

// The length of a name as the file system gets it.
qsizetype NameBytes(const QString& name) { return QFile::encodeName(name).size(); }

// prefix + name + suffix, the name shortened on a character boundary until the whole fits
// in one file name.
QString FittedName(const QString& prefix, QString name, const QString& suffix) {
  const qsizetype fixed = NameBytes(prefix) + NameBytes(suffix);
  qsizetype bytes = NameBytes(name);
  while (fixed + bytes > kMaxNameBytes && !name.isEmpty()) {
    qsizetype cut = name.size() - 1;
    if (cut > 0 && name[cut].isLowSurrogate() && name[cut - 1].isHighSurrogate()) --cut;
    bytes -= NameBytes(name.sliced(cut));
    name.truncate(cut);
  }
  return prefix + name + suffix;
}

QString CopyError(const QString& target, const QString& reason) {
  return QStringLiteral("No se pudo guardar el video en \"%1\": %2").arg(target, reason);
}

// Copies `source` to `folder` + "/" + `file_name`, replacing a file of that name. The bytes go
// to a hidden temporary name in the folder first, so a copy that fails half way leaves nothing
// under the final name and the file it would have replaced stays whole. Returns the error
// text, empty on success.
QString CopyInto(const QString& source, const QString& folder, const QString& file_name) {
  const QString target = folder + u'/' + file_name;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return CopyError(target, in.errorString());

  // A part file of this process's id is one an earlier program of the same id left behind.
  QFile out(folder + u'/' + PartFileName());
  out.remove();
  if (!out.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
    return CopyError(target, out.errorString());
  }

  QString error;
  while (error.isEmpty() && !in.atEnd()) {
    const QByteArray piece = in.read(kCopyPiece);
    if (piece.isEmpty()) {
      error = in.errorString();
    } else if (out.write(piece) != piece.size()) {
      error = out.errorString();
    }
  }
  if (error.isEmpty() && !out.flush()) error = out.errorString();
  if (error.isEmpty() && ::fsync(out.handle()) != 0) error = qt_error_string(errno);
  out.close();
  // rename(2) replaces the target in one step, and replaces a link rather than following it.
  if (error.isEmpty() && std::rename(QFile::encodeName(out.fileName()).constData(),
                                     QFile::encodeName(target).constData()) != 0) {
    error = qt_error_string(errno);
  }
  if (!error.isEmpty()) {
    out.remove();
    return CopyError(target, error);
  }
  return QString();
}

SaveOutcome Saved(const QString& folder, const QString& file_name) {
  return {true, folder + u'/' + file_name, QString(), QString()};
}

SaveOutcome NotSaved(const QString& error) { return {false, QString(), error, QString()}; }

// The video could not be saved: it keeps its name in the writable folder instead, where the
// next download's temporary file cannot overwrite it, and the message says where.
SaveOutcome NotSavedButKept(const QString& temp_file, const QString& error, const QString& name,
                            const QString& suffix) {
  const QString kept = KeepInWritableFolder(
      temp_file, FittedName(kPrefix, name, suffix),
      [&](int n) { return FittedName(kPrefix, name, QStringLiteral(" (%1)").arg(n) + suffix); });
  if (kept.isEmpty()) return NotSaved(error);
  return {false, QString(),
          error + QStringLiteral("\n\n") + RuntimeText(RuntimeTextKey::kGuardadoen) +
              QStringLiteral(" \"") + kept + u'"',
          kept};
}

SaveOutcome SaveMainChannel(const QString& temp_file, const QString& folder, const QString& title,
                            const QString& suffix, UserPrompts& prompts) {
  const QString name = BlankTitle(title, Channel::kMain);
  QString file_name = FittedName(kPrefix, name, suffix);
  if (QFileInfo::exists(folder + u'/' + file_name)) {
    const QString typed =
        prompts.Input(QStringLiteral("Existe un video con el mismo nombre:"), kNamePromptTitle);
    if (!typed.isEmpty()) {
      // Typing a taken name again replaces that file, as the user asked.
      file_name = FittedName(kPrefix, BlankNameCharacters(typed), suffix);
    } else {
      // Cancel keeps both: the new video takes the first free numbered name.
      for (int n = 2; QFileInfo::exists(folder + u'/' + file_name); ++n) {
        file_name = FittedName(kPrefix, name, QStringLiteral(" (%1)").arg(n) + suffix);
      }
    }
  }
  const QString error = CopyInto(temp_file, folder, file_name);
  return error.isEmpty() ? Saved(folder, file_name)
                         : NotSavedButKept(temp_file, error, name, suffix);
}

SaveOutcome SaveSecondChannel(const QString& temp_file, const QString& folder, const QString& title,
                              const QString& suffix, UserPrompts& prompts) {
  const QString name = BlankTitle(title, Channel::kSecond);
  const QString file_name = FittedName(kPrefix, name, suffix);
  const QString error = CopyInto(temp_file, folder, file_name);
  if (error.isEmpty()) return Saved(folder, file_name);

  const QString typed =
      prompts.Input(QStringLiteral("Escribe un nombre para el video:"), kNamePromptTitle);
  // Cancel gives up the save rather than writing a hidden ".flv".
  if (typed.isEmpty()) return NotSavedButKept(temp_file, error, name, suffix);
  const QString typed_name =
      FittedName(QString(), BlankNameCharacters(typed), QStringLiteral(".flv"));
  const QString retry_error = CopyInto(temp_file, folder, typed_name);
  return retry_error.isEmpty() ? Saved(folder, typed_name)
                               : NotSavedButKept(temp_file, retry_error, name, suffix);
}

}  // namespace

QString BlankTitle(const QString& title, Channel channel) {
  const QString blanked = BlankNameCharacters(title);
  if (channel == Channel::kSecond) return blanked;
  qsizetype first = 0;
  qsizetype last = blanked.size();
  while (first < last && blanked[first] == u' ') ++first;
  while (last > first && blanked[last - 1] == u' ') --last;
  return blanked.sliced(first, last - first);
}

QString SavedFileSuffix(const QString& site_key, const QString& youtube_quality, Channel channel) {
  if (site_key == u"goear") return QStringLiteral(".mp3");
  if (channel == Channel::kSecond) return QStringLiteral(".flv");
  if (site_key == u"mp3tube") return QStringLiteral(".mp3");
  if (youtube_quality == u"5") return QStringLiteral(" (HQ).flv");
  if (youtube_quality == u"22") return QStringLiteral(" (HD).flv");
  return QStringLiteral(".flv");
}

SaveOutcome SaveDownloadedFile(const QString& temp_file, const QString& download_folder,
                               const QString& video_title, const QString& site_key,
                               const QString& youtube_quality, Channel channel,
                               UserPrompts& prompts, const QString& given_suffix) {
  // Names never hold "/", so every file lands directly in this folder.
  const QString folder = QDir(download_folder).canonicalPath();
  const QString suffix =
      given_suffix.isEmpty() ? SavedFileSuffix(site_key, youtube_quality, channel) : given_suffix;
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    return NotSavedButKept(temp_file,
                           CopyError(download_folder, QStringLiteral("la carpeta no existe")),
                           BlankTitle(video_title, channel), suffix);
  }
  return channel == Channel::kMain
             ? SaveMainChannel(temp_file, folder, video_title, suffix, prompts)
             : SaveSecondChannel(temp_file, folder, video_title, suffix, prompts);
}

namespace {

QString HistoryFile() { return WritableFile(QStringLiteral("historial.dat")); }

}  // namespace

bool AppendHistory(const QString& page_address, const QDateTime& started) {
  return AppendListRecord(HistoryFile(), {page_address, started});
}

QList<HistoryEntry> ReadHistory() {
  QList<HistoryEntry> entries;
  ForEachHistoryRecord([&entries](const QString& address, const QDateTime& started) {
    entries.append({address, started});
  });
  return entries;
}

void ForEachHistoryRecord(
    const std::function<void(const QString& page_address, const QDateTime& started)>& visit) {
  ForEachListRecord(HistoryFile(), 2, [&visit](ListRecord&& record) {
    const auto* address = std::get_if<QString>(&record[0]);
    const auto* started = std::get_if<QDateTime>(&record[1]);
    if (address && started) visit(*address, *started);
  });
}

void ClearHistory() { QFile::remove(HistoryFile()); }
