// The resumable upload through the shown upload window, for run_resumable.sh: prints the most a
// 50 ms timer of the window fired late during the upload, in ms.
//   bench_resumable_window <port> <ca.pem> <file>

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include "bench/upload/bench_resumable_common.h"
#include "upload/upload_flow.h"

using namespace bench_upload;

namespace {

constexpr int kTickMs = 50;

int InWindow(const QString& port, const QString& ca_file, const QString& file) {
  Program program(QString{});
  PointAtStandIn(program, port, ca_file);
  UploadFlow flow(program.context, {});
  SignInAsStandIn(flow.Session());
  Fill(flow.Session(), file);
  flow.Open();
  double worst_ms = 0;
  QElapsedTimer clock;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    worst_ms = std::max(worst_ms, clock.nsecsElapsed() / 1e6 - kTickMs);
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
  std::printf("%.0f\n", std::max(0.0, worst_ms));
  return Outcome(program);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 4) {
    std::fprintf(stderr, "usage: bench_resumable_window <port> <ca.pem> <file>\n");
    return 2;
  }
  return InWindow(app.arguments().at(1), app.arguments().at(2), app.arguments().at(3));
}
