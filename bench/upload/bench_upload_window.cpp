// The upload through the shown upload window, for run.sh: prints how late a 50 ms timer of the
// window fired during the upload.
//   bench_upload_window <host> <file> [<ca>]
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

int InWindow(const QString& host, const QString& file, const QString& ca_file) {
  Program program(host, ca_file);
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
  QuitWhenOver(flow.Session());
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
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: bench_upload_window <host> <file> [<ca>]\n");
    return 2;
  }
  const QStringList args = app.arguments();
  return InWindow(args[1], args[2], args.value(3));
}
