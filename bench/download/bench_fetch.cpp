// The main transfer channel alone, headless, for run.sh to time against curl. It links only
// the libraries the channel needs, so its memory is the channel's own.
//   bench_fetch <address> <file>   exit 0 only for a complete file

#include <cstdio>

#include <QCoreApplication>
#include <QHash>

#include "download/file_transfer.h"

namespace {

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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: bench_fetch <address> <file>\n");
    return 2;
  }
  return Fetch(app.arguments().at(1), app.arguments().at(2));
}
