// The player full screen on the display of the run, playing the clip given (1080p 30 fps on a
// 1920x1080 screen): the frames that reach the screen over 10 s of play, counted at the
// picture's paints, against the frames the decoder delivered. Goal: 30 a second (at least 29,
// a frame in thirty lost to the start of the count). Exits 1 when it is missed.
//   bench_player_fps clip.mp4   (under an X server of the screen's size)

#include <cstdio>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTemporaryDir>
#include <QTimer>

#include "common/paths.h"
#include "player/media_component.h"
#include "player/player_window.h"

namespace {

constexpr int kCountMs = 10000;
// Past the start of the play and the control bar's 3 s over the picture.
constexpr int kSettleMs = 5000;

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Counts the paints of the picture that show a frame not shown before.
class PaintCounter : public QObject {
 public:
  int delivered = 0;
  int shown = 0;
  qint64 slowest_paint_gap_ms = 0;

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint && delivered != last_) {
      last_ = delivered;
      ++shown;
      if (since_.isValid())
        slowest_paint_gap_ms = qMax(slowest_paint_gap_ms, since_.restart());
      else
        since_.start();
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  int last_ = -1;
  QElapsedTimer since_;
};

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: bench_player_fps clip\n");
    return 2;
  }
  QTemporaryDir folder;
  SetAppFolder(folder.path());
  PlayerWindow player;
  player.Load(QString::fromLocal8Bit(argv[1]));
  player.show();
  player.RequestFullScreen();
  QWidget* video = player.Movie()->findChild<QWidget*>(QStringLiteral("Video"));
  PaintCounter counter;
  QObject::connect(&player.Movie()->Engine(), &MediaEngine::FrameReady, &counter,
                   [&counter](int, const QVideoFrame& frame) {
                     if (frame.isValid()) ++counter.delivered;
                   });
  double cpu_start = 0;
  int delivered_start = 0;
  QTimer::singleShot(kSettleMs, &app, [&] {
    video->installEventFilter(&counter);
    cpu_start = CpuSeconds();
    delivered_start = counter.delivered;
  });
  int result = 1;
  QTimer::singleShot(kSettleMs + kCountMs, &app, [&] {
    const double seconds = kCountMs / 1000.0;
    const double fps = counter.shown / seconds;
    std::printf(
        "1080p full screen (%dx%d): %.1f frames a second shown, %.1f delivered, longest gap "
        "%lld ms, %.2f s CPU over %.0f s (goal >= 29 a second)\n",
        player.width(), player.height(), fps, (counter.delivered - delivered_start) / seconds,
        static_cast<long long>(counter.slowest_paint_gap_ms), CpuSeconds() - cpu_start, seconds);
    result = player.FullScreenMark() && fps >= 29 ? 0 : 1;
    app.quit();
  });
  app.exec();
  return result;
}
