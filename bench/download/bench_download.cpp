// Downloads one address through the main transfer channel, as the window does, for run.sh to
// time against curl.
//   bench_download fetch <address> <file>    headless; exit 0 only for a complete file
//   bench_download window <address> <file>   in the shown main window (the file lands in its
//                                            folder as Kelvaro.flv); prints how late a 50 ms
//                                            timer of the window fired

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QHash>
#include <QTimer>

#include "common/host_settings.h"
#include "common/paths.h"
#include "common/program_network.h"
#include "download/file_transfer.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"

namespace {

constexpr int kTickMs = 50;

int Report(FileTransfer::Outcome outcome, const QString& error) {
  if (outcome == FileTransfer::Outcome::kCompleted) return 0;
  std::fprintf(stderr, "bench_download: %s\n", qPrintable(error));
  return 1;
}

int Fetch(const QString& address, const QString& file) {
  TransferControl control;
  FileTransfer transfer(control, Channel::kMain);
  // Holds the texts as a window would, without drawing them.
  QHash<DownloadDisplay, QString> shown;
  transfer.SetDisplaySink(
      [&](DownloadDisplay display, const QString& text) { shown.insert(display, text); });
  int status = 1;
  QObject::connect(&transfer, &FileTransfer::Finished,
                   [&](FileTransfer::Outcome outcome, const QString& error) {
                     status = Report(outcome, error);
                     QCoreApplication::quit();
                   });
  transfer.Start(address, {}, file);
  QCoreApplication::exec();
  return status;
}

int InWindow(const QString& address, const QString& file) {
  // The real main window, its transfer started as an extractor would start it. Without
  // prompts the session saves nothing, so the 1 GiB stays in the temporary file.
  SetAppFolder(QFileInfo(file).absolutePath());
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  PrepareProgramNetwork(network);
  AppContext context;
  context.is_online = [] { return true; };
  context.tray_available = [] { return false; };
  context.settings = &settings;
  context.values = &values;
  context.network = &network;
  context.host_setting = HostSetting;
  MainWindow window(context);
  window.show();
  DownloadSession& session = window.Session();
  session.SetVideoAddress(address);

  // Lateness of each tick against the 50 ms it was due after the previous one, in ms.
  QList<double> late_ms;
  QElapsedTimer clock;
  QTimer tick(&window);
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late_ms.append(std::max(0.0, clock.nsecsElapsed() / 1e6 - kTickMs));
    clock.restart();
  });

  QObject::connect(&session, &DownloadSession::PassRunningChanged, [](bool running) {
    if (!running) QApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    clock.start();
    tick.start(kTickMs);
    session.BeginPass();
    session.StartTransfer();
  });
  QApplication::exec();

  if (late_ms.isEmpty()) late_ms.append(0);
  std::sort(late_ms.begin(), late_ms.end());
  const double p99 = late_ms[std::min<qsizetype>(late_ms.size() - 1, late_ms.size() * 99 / 100)];
  std::printf("ticks %lld p50_late_ms %.1f p99_late_ms %.1f max_late_ms %.1f\n",
              static_cast<long long>(late_ms.size()), late_ms[late_ms.size() / 2], p99,
              late_ms.last());
  const bool complete = session.DisplayText(DownloadDisplay::kText4) == u"100 %";
  if (!complete) std::fprintf(stderr, "bench_download: the transfer did not complete\n");
  return complete ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc == 4 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == u"fetch") {
    QCoreApplication app(argc, argv);
    return Fetch(app.arguments().at(2), app.arguments().at(3));
  }
  if (mode == u"window") {
    QApplication app(argc, argv);
    return InWindow(app.arguments().at(2), app.arguments().at(3));
  }
  std::fprintf(stderr, "usage: bench_download fetch|window <address> <file>\n");
  return 2;
}
