#pragma once

#include <functional>

#include <QDateTime>
#include <QList>
#include <QString>

class UserPrompts;

// Which transfer channel fetched the file: the main one (Inet1) or the second one (Inet3).
enum class Channel { kMain, kSecond };

// The title with the characters of the channel's rule blanked (and trimmed on the main
// channel), safe as part of a file name.
QString BlankTitle(const QString& title, Channel channel);

// ".mp3", " (HQ).flv", " (HD).flv" or ".flv".
QString SavedFileSuffix(const QString& site_key, const QString& youtube_quality, Channel channel);

struct SaveOutcome {
  bool saved = false;
  QString path;   // where the file was saved
  QString error;  // what to tell the user when it was not
  QString kept;   // where the video was kept instead when it was not saved; may be empty
};

// Names the fetched `temp_file` after `video_title` and copies it into `download_folder`,
// asking through `prompts` when the name is taken (main channel) or the copy fails (second
// channel). The saved name always stays inside `download_folder`. A video that cannot be
// saved there is moved under its name into WritableFolder() (see KeepInWritableFolder).
// `suffix`, when not empty, replaces SavedFileSuffix().
SaveOutcome SaveDownloadedFile(const QString& temp_file, const QString& download_folder,
                               const QString& video_title, const QString& site_key,
                               const QString& youtube_quality, Channel channel,
                               UserPrompts& prompts, const QString& suffix = {});

// historial.dat in WritableFolder().
struct HistoryEntry {
  QString page_address;
  QDateTime started;
};
bool AppendHistory(const QString& page_address, const QDateTime& started);
QList<HistoryEntry> ReadHistory();
// The same records handed over one by one as the file is read, for a history too large to
// hold as a list.
void ForEachHistoryRecord(
    const std::function<void(const QString& page_address, const QDateTime& started)>& visit);
void ClearHistory();
