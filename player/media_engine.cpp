/*
 * Runs a QMediaPlayer on one thread and converts its frames on a second, so that a request returns
 * without waiting for the player. Load, Apply, SetPosition and SetVolume post lambdas to worker_,
 * whose event loop runs them in the order posted. A frame goes from the sink to frame_worker_, is
 * converted in Picture and leaves through FrameReady. Two serials tie this together, requested_
 * for the newest Load and current_ for what the player holds: work that no longer matches is
 * dropped.
 */
#include "player/media_engine.h"

#include <QAudioOutput>
#include <QMediaMetaData>
#include <QMetaObject>
#include <QVideoSink>

MediaEngine::MediaEngine() {
  worker_ = new QObject;
  worker_->moveToThread(&thread_);
  thread_.setObjectName(QStringLiteral("media"));
  thread_.start();
  frame_worker_ = new QObject;
  frame_worker_->moveToThread(&frame_thread_);
  frame_thread_.setObjectName(QStringLiteral("frames"));
  frame_thread_.start();
  // Posted before any request can be, so Start has made the player by the time the first DoLoad
  // runs.
  QMetaObject::invokeMethod(worker_, [this] { Start(); });
}

MediaEngine::~MediaEngine() {
  // Torn down on its own thread, which waits for the pipeline, then the thread ends.
  QMetaObject::invokeMethod(worker_, [this] {
    delete player_;
    delete audio_;
    delete sink_;
    thread_.quit();
  });
  thread_.wait();
  delete worker_;
  // Frames still waiting are dropped with their thread's loop.
  frame_thread_.quit();
  // The engine thread has ended by now, so its sink can post no further frame to frame_worker_
  // before that is deleted.
  frame_thread_.wait();
  delete frame_worker_;
}

void MediaEngine::Start() {
  player_ = new QMediaPlayer(worker_);
  audio_ = new QAudioOutput(worker_);
  sink_ = new QVideoSink(worker_);
  audio_->setVolume(volume_);
  player_->setAudioOutput(audio_);
  player_->setVideoSink(sink_);
  // With worker_ as the context the handlers run on the engine thread, so they read current_
  // without a lock.
  connect(
      player_, &QMediaPlayer::mediaStatusChanged, worker_,
      [this](QMediaPlayer::MediaStatus status) { Q_EMIT MediaStatusChanged(current_, status); });
  connect(
      player_, &QMediaPlayer::playbackStateChanged, worker_,
      [this](QMediaPlayer::PlaybackState state) { Q_EMIT PlaybackStateChanged(current_, state); });
  connect(player_, &QMediaPlayer::positionChanged, worker_,
          [this](qint64 ms) { Q_EMIT PositionChanged(current_, ms); });
  connect(player_, &QMediaPlayer::durationChanged, worker_,
          [this](qint64 ms) { Q_EMIT DurationChanged(current_, ms); });
  connect(player_, &QMediaPlayer::errorOccurred, worker_,
          [this] { Q_EMIT ErrorOccurred(current_); });
  connect(player_, &QMediaPlayer::metaDataChanged, worker_, [this] {
    const QMediaMetaData tags = player_->metaData();
    QString artist = tags.stringValue(QMediaMetaData::ContributingArtist);
    if (artist.isEmpty()) artist = tags.stringValue(QMediaMetaData::AlbumArtist);
    Q_EMIT TagsRead(current_, tags.stringValue(QMediaMetaData::Title), artist,
                    tags.stringValue(QMediaMetaData::AlbumTitle));
  });
  connect(sink_, &QVideoSink::videoFrameChanged, worker_, [this](const QVideoFrame& frame) {
    // A frame of a medium already replaced is not shown.
    if (current_ != requested_.load()) return;
    // With three frames queued the count is 3: the first two find 2 and 1 left after their
    // decrement and return, the third finds 0 and is converted.
    ++frames_waiting_;
    QMetaObject::invokeMethod(frame_worker_, [this, serial = current_, frame] {
      // Behind the play: only the newest frame waiting is worth showing.
      if (--frames_waiting_ > 0 || serial != requested_.load()) return;
      Q_EMIT FrameReady(serial, frame, Picture(frame));
    });
  });
}

int MediaEngine::Load(const QUrl& url, Action action) {
  const int serial = ++requested_;
  QMetaObject::invokeMethod(worker_, [this, serial, url, action] { DoLoad(serial, url, action); });
  return serial;
}

void MediaEngine::Apply(Action action) {
  // Tagged with the newest serial: queued behind that Load, the action reaches its medium, and is
  // skipped if the player does not hold that one.
  const int serial = requested_.load();
  QMetaObject::invokeMethod(worker_, [this, serial, action] { DoApply(serial, action); });
}

void MediaEngine::SetPosition(qint64 ms) {
  const int serial = requested_.load();
  QMetaObject::invokeMethod(worker_, [this, serial, ms] {
    if (serial == current_) player_->setPosition(ms);
  });
}

void MediaEngine::SetVolume(float volume) {
  QMetaObject::invokeMethod(worker_, [this, volume] {
    volume_ = volume;
    if (audio_ != nullptr) audio_->setVolume(volume);
  });
}

void MediaEngine::SetPictureSize(QSize pixels) {
  const std::lock_guard<std::mutex> lock(picture_size_mutex_);
  picture_size_ = pixels;
}

QImage MediaEngine::Picture(const QVideoFrame& frame) {
  QSize size;
  {
    // The lock covers only the copy of the size, so SetPictureSize does not wait for a conversion.
    const std::lock_guard<std::mutex> lock(picture_size_mutex_);
    size = picture_size_;
  }
  // A null picture still leaves the receiver the decoded frame, which FrameReady carries as well.
  if (size.isEmpty() || !frame.isValid() || !FrameConverter::Converts(frame.pixelFormat()))
    return {};
  QImage& picture = pictures_[next_picture_];
  next_picture_ = (next_picture_ + 1) % 3;
  if (!converter_.Convert(frame, size, &picture)) return {};
  return picture;
}

void MediaEngine::DoLoad(int serial, const QUrl& url, Action action) {
  // A later Load is on its way: this one would only be undone.
  if (serial != requested_.load()) return;
  // The old medium's stop still reports under its own serial.
  player_->stop();
  current_ = serial;
  // A repeat of the same file skips the slow setSource; the stop above has already taken it back
  // to its start.
  if (player_->source() != url) player_->setSource(url);
  DoApply(serial, url.isEmpty() ? Action::kStop : action);
}

void MediaEngine::DoApply(int serial, Action action) {
  if (serial != current_ || player_->source().isEmpty()) return;
  switch (action) {
    case Action::kPlay:
      player_->play();
      break;
    case Action::kPause:
      player_->pause();
      break;
    case Action::kStop:
      player_->stop();
      break;
  }
}
