// Fetches one address through the main transfer channel, resuming it when it is cut, for
// run.sh to time a cut transfer against an uncut one.
//   bench_resume <address> <file> [first-wait-ms]
// Without a first wait, the program's own waits; with one, the waits before the retries of one
// cut are that wait, twice and four times it.
// Prints "resumes N"; exit 0 only for a complete file.

#include <cstdio>

#include <QCoreApplication>
#include <QLoggingCategory>

#include "download/file_transfer.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3 && argc != 4) {
    std::fprintf(stderr, "usage: bench_resume <address> <file> [first-wait-ms]\n");
    return 2;
  }
  QLoggingCategory::setFilterRules(
      QStringLiteral("dunmora.download.info=false\ndunmora.net.debug=false"));
  TransferControl control;
  FileTransfer transfer(control, Channel::kMain);
  if (argc == 4) {
    const int wait_ms = app.arguments().at(3).toInt();
    transfer.SetRetryDelays({wait_ms, 2 * wait_ms, 4 * wait_ms});
  }
  // Every answer after the first is a resume.
  int resumes = -1;
  QObject::connect(&control, &TransferControl::StateChanged, [&](int state) {
    if (state == TransferControl::kResponseCompleted) ++resumes;
  });
  int status = 1;
  QObject::connect(&transfer, &FileTransfer::Finished,
                   [&](FileTransfer::Outcome outcome, const QString& error) {
                     status = outcome == FileTransfer::Outcome::kCompleted ? 0 : 1;
                     if (status != 0) std::fprintf(stderr, "bench_resume: %s\n", qPrintable(error));
                     QCoreApplication::quit();
                   });
  transfer.Start(app.arguments().at(1), {}, app.arguments().at(2));
  QCoreApplication::exec();
  std::printf("resumes %d\n", resumes);
  return status;
}
