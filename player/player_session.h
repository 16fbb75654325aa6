#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

#include "player/playlist.h"

// What a play hands to the media component: one file, or the playlist file from its chosen entry.
enum class PlayKind { kSingleFile, kPlaylist };

// What the player window (Form1) decides, headless: what a play hands to the media component,
// the title and the now-playing message, the three-minute caption reset, the second start.
class PlayerSession : public QObject {
  Q_OBJECT

 public:
  // Timer2: one tick a second; the captions go back on the 181st tick after a play began.
  static constexpr int kTickMs = 1000;
  static constexpr int kResetTick = 180;
  // The play's title travels with these.
  static constexpr char16_t kArtist[] = u"Kelvaro";
  static constexpr char16_t kNowPlayingFormat[] = u"{0} - {1}";
  static constexpr char16_t kIdleCaption[] = u"Kelvaro";
  static constexpr char16_t kIdlePlaylistCaption[] = u"Lista de Reproducción";

  // `movie_path`: MoviePath; `playlist`: the playlist window's list, whose entry titles a
  // playlist play.
  PlayerSession(QString movie_path, Playlist& playlist, QObject* parent = nullptr);

  QString MoviePath() const { return movie_path_; }
  QString PlaylistFile() const;

  // PlaylistItem: the chosen entry's 0-based index as decimal text.
  QString PlaylistItem() const { return playlist_item_; }
  void SetPlaylistItem(int index) { playlist_item_ = QString::number(index); }

  // PlayerSkin.
  QString PlayerSkin() const { return player_skin_; }
  void SetPlayerSkin(const QString& name) { player_skin_ = name; }

  int NowPlayingTicks() const { return ticks_; }
  bool NowPlayingTimerActive() const { return caption_timer_.isActive(); }

  // Plays `path`: alone, or as the playlist file from PlaylistItem on.
  void Play(const QString& path, PlayKind kind);

  // The component moved on to entry `index` of the playlist it plays, the file `path`: in a
  // playlist play the title, the captions and the now-playing message name that entry from
  // now on, and its three minutes start again. Nothing changes for a single file or for the
  // entry already named.
  void EntryStarted(int index, const QString& path);

  // A second start's text (its command line and one blank): not empty, the blank dropped, the
  // rest played as one file. Gives false, playing nothing, for an empty text.
  bool ReceiveSecondStart(const QString& text);

  // The withdrawal at the close.
  void Close();

  // One tick of Timer2 (the timer calls it; tests may too).
  void Tick();

 Q_SIGNALS:
  // The component is to load `address` with `flash_vars`.
  void MovieRequested(const QString& address, const QString& flash_vars);
  // The caption of Form1 and of Form3 (and Text1 of Form1 while a title shows).
  void CaptionsChanged(const QString& player_caption, const QString& playlist_caption);
  // SendNowPlaying: `text` is the message; the rest is what MPRIS publishes.
  void NowPlaying(const QString& text, bool show, const QString& title, const QString& artist,
                  const QString& album);
  // A playlist play moved on to entry `index` of the playlist file, the file `path`.
  void EntryChanged(int index, const QString& path);
  // A second start brings the player to the front.
  void BringToFront();

 private:
  void SendNowPlaying(const QString& title, bool show);
  void ShowTitle(const QString& title);

  QString movie_path_;
  Playlist& playlist_;
  QString playlist_item_;
  QString player_skin_;
  QTimer caption_timer_;  // Timer2
  int ticks_ = 0;
  PlayKind kind_ = PlayKind::kSingleFile;
  // The entry the captions name in a playlist play (-1: none).
  int entry_ = -1;
};
