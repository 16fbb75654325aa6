#pragma once

#include <QList>
#include <QMediaPlayer>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "player/media_engine.h"
#include "player/movie_address.h"
#include "player/playlist.h"

class QLabel;
class QSlider;
class QStackedWidget;
class QToolButton;
class VideoSurface;

// The media component that stands in for the old Flash movie: it takes the movie address the
// player builds and honours its flash variables: `file` (a media file, or the RSS playlist
// efecto.xml), `item`, `repeat=list`, `autostart` and `controlbar=over`.
// Video and sound through Qt Multimedia; pictures (slide-show entries, the MP3 thumbnail) in a
// picture view. Only local files play. The picture always keeps its shape, with black bands
// beside it: the stretching value is read but never distorts it. The keys: the arrows seek,
// the space bar pauses and plays.
class MediaComponent : public QWidget {
  Q_OBJECT

 public:
  enum class Status { kStopped, kPlaying, kPaused };
  // What the playing medium's file says of itself; empty where it says nothing.
  struct Tags {
    QString title, artist, album;
    bool operator==(const Tags&) const = default;
  };

  explicit MediaComponent(QWidget* parent = nullptr);
  ~MediaComponent() override;

  void SetFlashVars(const QString& flash_vars) { flash_vars_ = flash_vars; }
  // Loads the movie at `address` (its path, then the query of flash variables). Nothing
  // plays when the movie file is missing, or when `file` names nothing playable.
  void LoadMovie(int layer, const QString& address);

  const QList<PlaylistItem>& Items() const { return items_; }
  int CurrentIndex() const { return index_; }
  Status PlaybackStatus() const { return status_; }
  const MediaEngine& Engine() const { return engine_; }
  // The position of the playing medium, in ms, as last reported.
  qint64 Position() const { return position_; }
  // Its length in ms; 0 while unknown, and for a picture.
  qint64 Duration() const { return duration_; }
  const Tags& MediumTags() const { return tags_; }
  bool CanSeek() const { return !medium_.isEmpty() && duration_ > 0; }
  // Whether Next and Previous move to another entry.
  bool CanGoNext() const;
  bool CanGoPrevious() const;
  // The volume slider's value, 0 to 100.
  int Volume() const;
  void SetVolume(int percent);
  // The picture view shows a picture entry or an MP3 entry's thumbnail.
  bool ShowsPicture() const;

  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // Moves the playing medium by `delta_ms`, or to `ms`, within its length.
  void SeekBy(qint64 delta_ms);
  void SeekTo(qint64 ms);
  // The arrow keys' step, in ms.
  static constexpr qint64 kSeekStepMs = 5000;

 Q_SIGNALS:
  void PlaybackStatusChanged(Status status);
  void CurrentIndexChanged(int index);
  void DurationChanged(qint64 ms);
  void TagsChanged();
  void VolumeChanged(int percent);
  // A jump of the position that was asked for, not the play moving on.
  void Seeked(qint64 ms);
  // The right button was released over the picture: the player window shows its menu.
  void RightButtonReleased(QPoint global_position);
  // A double-click on the picture.
  void PictureDoubleClicked();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void PlayItem(int index);
  void ShowPicture(const QString& file);
  // The picture view shows picture_pixmap_ at its own size, its aspect kept.
  void FitPicture();
  void SetStatus(Status status);
  // `url` (empty: none) is what the player holds from now on.
  void SetMedium(const QUrl& url, MediaEngine::Action action);
  void OnMediaStatus(int serial, QMediaPlayer::MediaStatus status);
  void OnPlaybackState(int serial, QMediaPlayer::PlaybackState state);
  void ShowTime();
  void LayOut();
  // The bar over the picture shows on a move of the mouse and goes again after a while.
  void ShowBar();
  void HideBarWhenIdle();

  QString flash_vars_;
  MovieVariables variables_;
  QList<PlaylistItem> items_;
  int index_ = -1;
  Status status_ = Status::kStopped;
  MediaEngine engine_;
  // What the engine holds, as far as this side knows; `serial_` is its last Load.
  QUrl medium_;
  int serial_ = 0;
  qint64 position_ = 0;
  qint64 duration_ = 0;
  Tags tags_;
  QTimer picture_timer_;
  QStackedWidget* view_ = nullptr;
  VideoSurface* video_ = nullptr;
  QLabel* picture_ = nullptr;
  QPixmap picture_pixmap_;
  QWidget* bar_ = nullptr;
  QTimer bar_timer_;
  QToolButton* play_button_ = nullptr;
  QSlider* seek_ = nullptr;
  QLabel* time_ = nullptr;
  QSlider* volume_ = nullptr;
};
