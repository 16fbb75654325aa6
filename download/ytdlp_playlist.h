#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// A playlist or channel lists at most this many videos; the rest are left off.
inline constexpr int kMaxPlaylistEntries = 5000;
// Longer titles are cut here.
inline constexpr int kMaxPlaylistTitleLength = 300;

// One video of a playlist as yt-dlp lists it flat (without reading each video's page).
struct PlaylistVideo {
  QString title;
  QString address;            // its page: http or https, without user part
  QString thumbnail;          // http or https, without user part; empty when none
  int duration_seconds = -1;  // -1: unknown
};

struct YtDlpPlaylist {
  QString title;
  QList<PlaylistVideo> videos;
};

// The playlist of a --flat-playlist --dump-single-json answer: none when the answer is no
// playlist (a single video, or a list whose entries carry their own formats), or when it lists
// no video with a usable address. Fields of the wrong type count as missing; addresses other
// than http and https are left out.
std::optional<YtDlpPlaylist> ParseYtDlpPlaylist(const QByteArray& json);
// As above, over the answer already read.
std::optional<YtDlpPlaylist> ParseYtDlpPlaylist(const QJsonObject& info);

// The row of a playlist video in the found-videos list: its title, and its duration when known
// ("Title  (3:05)", "Title  (1:02:03)").
QString PlaylistRowText(const PlaylistVideo& video);
