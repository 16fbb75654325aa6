#pragma once

#include <atomic>
#include <mutex>

#include <QImage>
#include <QMediaPlayer>
#include <QObject>
#include <QSize>
#include <QThread>
#include <QUrl>
#include <QVideoFrame>

#include "player/frame_converter.h"

class QAudioOutput;
class QVideoSink;

// The media component's playback, on a thread of its own. QMediaPlayer over GStreamer waits for
// its pipeline in setSource and stop (up to 1 s), while the pipeline's video sink waits for the
// thread that owns it before it shows a frame: on the window's thread each change of file would
// stall the window for up to a second. Here only this thread waits; the window sends requests
// and gets back states and frames, queued.
//
// Every request carries a serial, and what comes back carries the serial of the request it
// belongs to, so the window can drop what an earlier medium still reports. A request that a
// later Load has overtaken is skipped, so a burst of changes costs one change.
class MediaEngine : public QObject {
  Q_OBJECT

 public:
  enum class Action { kPlay, kPause, kStop };
  Q_ENUM(Action)

  MediaEngine();
  ~MediaEngine() override;

  // The thread the player and its pipeline belong to.
  const QThread* PlaybackThread() const { return &thread_; }

  // Window side. Each Load takes a new serial, returned.
  int Load(const QUrl& url, Action action);
  void Apply(Action action);
  void SetPosition(qint64 ms);
  void SetVolume(float volume);
  // Frames are converted to `pixels` on the engine's thread before they are handed over, so
  // the window's thread only draws them; empty: handed over as decoded.
  void SetPictureSize(QSize pixels);

 Q_SIGNALS:
  void MediaStatusChanged(int serial, QMediaPlayer::MediaStatus status);
  void PlaybackStateChanged(int serial, QMediaPlayer::PlaybackState state);
  void PositionChanged(int serial, qint64 ms);
  void DurationChanged(int serial, qint64 ms);
  void ErrorOccurred(int serial);
  // The medium's own title, artist and album, each empty when its file names none.
  void TagsRead(int serial, const QString& title, const QString& artist, const QString& album);
  // `picture` is `frame` at the size last set, or null when it could not be converted.
  void FrameReady(int serial, const QVideoFrame& frame, const QImage& picture);

 private:
  // Engine thread.
  void Start();
  void DoLoad(int serial, const QUrl& url, MediaEngine::Action action);
  void DoApply(int serial, MediaEngine::Action action);
  // Frame thread.
  QImage Picture(const QVideoFrame& frame);

  QThread thread_;
  // Lives on thread_: made there, so the pipeline's bus is served there too.
  QObject* worker_ = nullptr;
  QMediaPlayer* player_ = nullptr;
  QAudioOutput* audio_ = nullptr;
  QVideoSink* sink_ = nullptr;
  // The serial of what the player holds now (engine thread only).
  int current_ = 0;
  // The newest serial asked for (both threads).
  std::atomic<int> requested_{0};
  float volume_ = 0.8f;
  std::mutex picture_size_mutex_;
  QSize picture_size_;  // guarded by picture_size_mutex_
  // Frames are converted on a thread of their own: GStreamer waits for the engine thread to
  // take each frame, and drops the frames that come late for their time.
  QThread frame_thread_;
  QObject* frame_worker_ = nullptr;  // lives on frame_thread_
  std::atomic<int> frames_waiting_{0};
  // Frame thread. Pictures taken in turn: one the window still holds is not written over.
  FrameConverter converter_;
  QImage pictures_[3];
  int next_picture_ = 0;
};
