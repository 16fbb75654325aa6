// Skin switches and start-up with a skin, through the real windows on the display of the run.
//
// 1. The main window (classic background) and the converter window, each shown: the median
//    time of 60 switches between two skins, from the choice until the window has painted.
//    Goal: under 30 ms.
// 2. Start-up: this program started again as a child that builds the main window as the
//    program's entry does and ends at its first paint; 15 interleaved runs with "Normal" and
//    with a skin, wall time per process. Goal: the median with a skin at most 1.2x "Normal".

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QProcess>

#include "appearance/appearance.h"
#include "bench/support/median.h"
#include "common/paths.h"
#include "converter/converter_window.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"

namespace {

// The windows' parts: no prompts, online, no tray.
AppContext BenchContext(SettingsStore& settings, ProgramValues& values) {
  static QNetworkAccessManager network;
  AppContext context;
  context.is_online = [] { return true; };
  context.tray_available = [] { return false; };
  context.settings = &settings;
  context.values = &values;
  context.network = &network;
  return context;
}

constexpr int kSwitches = 60;
constexpr int kStartRuns = 15;

// Counts the paints a window receives.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* window) { window->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

void WaitForPaint(PaintCounter& counter) {
  const int before = counter.count;
  while (counter.count == before) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
  QApplication::sync();
}

double SwitchMs(QWidget* window, const std::function<void(const QString&)>& choose) {
  PaintCounter counter(window);
  window->show();
  WaitForPaint(counter);
  QList<double> times;
  const QString skins[] = {QStringLiteral("Winaqua"), QStringLiteral("Copper")};
  for (int i = 0; i < kSwitches; ++i) {
    QElapsedTimer timer;
    timer.start();
    choose(skins[i % 2]);
    WaitForPaint(counter);
    times << timer.nsecsElapsed() / 1e6;
  }
  window->hide();
  return Median(times);
}

int StartUp(const QString& skin) {
  QApplication::setStyle(QStringLiteral("Fusion"));
  SettingsStore settings;
  settings.SetSkinName(skin);
  settings.SetBackgroundChoice(QStringLiteral("clasico"));
  Appearance appearance(settings, [] { return false; });
  if (skin != u"Normal") appearance.ChooseSkin(skin);
  ProgramValues values;
  AppContext context = BenchContext(settings, values);
  MainWindow window(context, PassTimings{}, &appearance);
  window.Load();
  PaintCounter counter(&window);
  window.show();
  WaitForPaint(counter);
  return 0;
}

double RunChild(const QString& skin) {
  QElapsedTimer timer;
  timer.start();
  QProcess child;
  child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--start"), skin});
  child.waitForFinished(30000);
  return timer.nsecsElapsed() / 1e6;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  SetAppFolder(QStringLiteral(DUNMORA_APP_FOLDER));
  const QStringList args = QCoreApplication::arguments();
  if (args.size() == 3 && args[1] == u"--start") return StartUp(args[2]);

  QApplication::setStyle(QStringLiteral("Fusion"));
  SettingsStore settings;
  settings.SetSkinName(QStringLiteral("Normal"));
  settings.SetBackgroundChoice(QStringLiteral("clasico"));
  Appearance appearance(settings, [] { return false; });
  ProgramValues values;
  AppContext context = BenchContext(settings, values);
  MainWindow main_window(context, PassTimings{}, &appearance);
  main_window.Load();
  const double main_ms =
      SwitchMs(&main_window, [&](const QString& name) { appearance.ChooseSkin(name); });

  ConverterWindow converter(
      context, [] {}, &appearance);
  const double converter_ms = SwitchMs(&converter, [&](const QString& name) {
    appearance.ChooseSkin(name);
    appearance.ApplySkinToWindow(&converter);
  });

  QList<double> plain, skinned;
  for (int i = 0; i < kStartRuns; ++i) {
    plain << RunChild(QStringLiteral("Normal"));
    skinned << RunChild(QStringLiteral("Winaqua"));
  }
  const double plain_ms = Median(plain);
  const double skinned_ms = Median(skinned);
  const double ratio = skinned_ms / plain_ms;

  std::printf("skin switch, main window:      %6.1f ms (goal < 30)\n", main_ms);
  std::printf("skin switch, converter window: %6.1f ms (goal < 30)\n", converter_ms);
  std::printf("start-up, Normal:              %6.1f ms\n", plain_ms);
  std::printf("start-up, Winaqua:             %6.1f ms\n", skinned_ms);
  std::printf("start-up ratio:                %6.2f (goal <= 1.20)\n", ratio);
  const bool met = main_ms < 30 && converter_ms < 30 && ratio <= 1.2;
  return met ? 0 : 1;
}
