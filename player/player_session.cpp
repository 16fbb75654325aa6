/*
 * Turns a play request into signals and touches no window itself. Play settles address and title,
 * ShowTitle announces the title and restarts the countdown, and Tick puts the idle captions back.
 * EntryStarted renames a running playlist play, with kind_ and entry_ deciding whether a report
 * counts.
 */
#include "player/player_session.h"

#include "player/movie_address.h"
#include "player/now_playing.h"

PlayerSession::PlayerSession(QString movie_path, Playlist& playlist, QObject* parent)
    : QObject(parent), movie_path_(std::move(movie_path)), playlist_(playlist) {
  caption_timer_.setInterval(kTickMs);
  connect(&caption_timer_, &QTimer::timeout, this, &PlayerSession::Tick);
}

QString PlayerSession::PlaylistFile() const { return playlist_.File(); }

void PlayerSession::Play(const QString& path, PlayKind kind) {
  const QString file_name = FileNameOf(path);
  kind_ = kind;
  entry_ = -1;
  QString address;
  QString title;
  if (kind == PlayKind::kSingleFile) {
    address = SingleFileAddress(movie_path_, path);
    title = TitleOf(file_name);
  } else {
    address = PlaylistAddress(movie_path_, path, playlist_item_);
    // Text that is no number gives 0, so with no entry chosen yet the first one lends its title.
    // An index past the list leaves the title empty and entry_ at -1, and the next EntryStarted
    // names the entry.
    const int index = playlist_item_.toInt();
    if (index >= 0 && index < playlist_.Entries().size()) {
      title = TitleOf(playlist_.Entries()[index].name);
      entry_ = index;
    }
  }
  ShowTitle(title);
  Q_EMIT MovieRequested(address, QStringLiteral("autostart=true"));
}

void PlayerSession::EntryStarted(int index, const QString& path) {
  if (kind_ != PlayKind::kPlaylist || index == entry_) return;
  entry_ = index;
  // Named by the file the component plays: the list may have been replaced since.
  ShowTitle(TitleOf(FileNameOf(path)));
  Q_EMIT EntryChanged(index, path);
}

void PlayerSession::ShowTitle(const QString& title) {
  // Starting a running timer restarts its interval, so the first tick comes a full second after
  // the new title.
  caption_timer_.start();
  ticks_ = 0;
  Q_EMIT CaptionsChanged(title, title);
  SendNowPlaying(title, true);
}

bool PlayerSession::ReceiveSecondStart(const QString& text) {
  if (text.isEmpty()) return false;
  Q_EMIT BringToFront();
  Play(text.chopped(1), PlayKind::kSingleFile);
  return true;
}

void PlayerSession::Close() {
  caption_timer_.stop();
  SendNowPlaying(QString(), false);
}

void PlayerSession::Tick() {
  // Ticks 1 to 180 raise the count from 0 to 180; the 181st finds 180 here and resets.
  if (ticks_ == kResetTick) {
    SendNowPlaying(QString(), false);
    Q_EMIT CaptionsChanged(QString::fromUtf16(kIdleCaption),
                           QString::fromUtf16(kIdlePlaylistCaption));
    ticks_ = 0;
    caption_timer_.stop();
  }
  ++ticks_;
}

void PlayerSession::SendNowPlaying(const QString& title, bool show) {
  const QString artist = show ? QString::fromUtf16(kArtist) : QString();
  const QString format = QString::fromUtf16(kNowPlayingFormat);
  Q_EMIT NowPlaying(NowPlayingText(title, artist, artist, QString(), format, show), show, title,
                    artist, artist);
}
