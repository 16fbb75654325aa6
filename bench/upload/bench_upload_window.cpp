// The upload through the shown upload window, for run.sh: prints how late a 50 ms timer of the
// window fired during the upload.
//   bench_upload_window <host> <file>
// The end-of-reply timer is cut to 1 ms, as in bench_upload.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "bench/upload/bench_upload_common.h"
#include "upload/upload_flow.h"

using namespace bench_upload;

namespace {

constexpr int kTickMs = 50;

int InWindow(const QString& host, const QString& file) {
  Program program(host);
  UploadFlow flow(program.context, {});
  Fill(flow.Session(), file);
  flow.Open();
  QList<double> late_ms;
  QElapsedTimer clock;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late_ms.append(std::max(0.0, clock.nsecsElapsed() / 1e6 - kTickMs));
    clock.restart();
  });
  QObject::connect(&flow.Session(), &UploadSession::UploadEnded,
                   [] { QTimer::singleShot(0, QApplication::quit); });
  QTimer::singleShot(200, [&] {
    clock.start();
    tick.start(kTickMs);
    flow.Window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  });
  QApplication::exec();
  if (late_ms.isEmpty()) late_ms.append(0);
  std::sort(late_ms.begin(), late_ms.end());
  const double p99 = late_ms[std::min<qsizetype>(late_ms.size() - 1, late_ms.size() * 99 / 100)];
  std::printf("ticks %lld p50_late_ms %.1f p99_late_ms %.1f max_late_ms %.1f\n",
              static_cast<long long>(late_ms.size()), late_ms[late_ms.size() / 2], p99,
              late_ms.last());
  return Outcome(program);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_upload_window <host> <file>\n");
    return 2;
  }
  return InWindow(app.arguments().at(1), app.arguments().at(2));
}
