// The history window on a 100 MB historial.dat (a million records) and the start-up texts over a
// 100 MB language file, timed in one run against `wc -l` reading the same files. Prints wall
// times, the ratios and the process's peak memory; exits 1 when a goal is missed (window open
// under 2 s, peak under 200 MB).
#include <cstdio>
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QTemporaryDir>

#include "common/paths.h"
#include "download/history_window.h"
#include "i18n/lookup_text.h"
#include "i18n/text_keys.h"

namespace {

constexpr qint64 kFileBytes = 100'000'000;

// Lines of about 100 bytes, written a block at a time so the writer stays small.
void WriteFile(const QString& path, const QByteArray& head,
               const std::function<QByteArray(int)>& line) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(head);
  QByteArray block;
  for (int i = 0; file.size() + block.size() < kFileBytes; ++i) {
    block += line(i);
    if (block.size() > (1 << 20)) {
      file.write(block);
      block.clear();
    }
  }
  file.write(block);
}

double WcSeconds(const QString& path) {
  QElapsedTimer clock;
  clock.start();
  QProcess wc;
  wc.start(QStringLiteral("wc"), {QStringLiteral("-l"), path});
  wc.waitForFinished(-1);
  return clock.nsecsElapsed() / 1e9;
}

double PeakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  SetAppFolder(folder.path());

  const QString language = folder.filePath(QStringLiteral("Ing.lng"));
  WriteFile(language, "[Kelvaro Youtube Lenguajes]\r\nesper=Please wait...\r\n", [](int i) {
    return "filler" + QByteArray::number(i) + '=' + QByteArray(80, 'x') + "\r\n";
  });
  const QString history = WritableFile(QStringLiteral("historial.dat"));
  WriteFile(history, QByteArray(), [](int i) {
    return "\"http://www.youtube.com/watch?v=" + QByteArray::number(100000000 + i) +
           "&feature=related&list=PL0123456789abcdef\",#2010-07-15 14:03:22#\r\n";
  });
  const double peak_before = PeakMegabytes();

  SetLanguageFile(language);
  QElapsedTimer clock;
  clock.start();
  int looked_up = 0;
  for (const KeyText& text : AllKeyTexts()) looked_up += !LookupKeyText(text).isEmpty();
  const double texts = clock.nsecsElapsed() / 1e9;
  const double wc_language = WcSeconds(language);

  clock.restart();
  auto* window = new HistoryWindow({});
  window->Load();
  window->show();
  QCoreApplication::processEvents();
  const double open = clock.nsecsElapsed() / 1e9;
  const int rows = window->findChild<QListView*>(QStringLiteral("List1"))->model()->rowCount();
  const double wc_history = WcSeconds(history);
  const double peak = PeakMegabytes();
  delete window;

  std::printf("%d texts over a %.0f MB language file: %.3f s (wc -l %.3f s, ratio %.1f)\n",
              looked_up, QFile(language).size() / 1e6, texts, wc_language, texts / wc_language);
  std::printf("history window on %d records, %.0f MB: %.3f s (wc -l %.3f s, ratio %.1f)\n", rows,
              QFile(history).size() / 1e6, open, wc_history, open / wc_history);
  std::printf("peak memory %.0f MB (%.0f MB before the texts and the window)\n", peak, peak_before);
  const bool met = open < 2.0 && peak < 200.0 && rows > 900'000;
  std::printf("goals (open < 2 s, peak < 200 MB): %s\n", met ? "met" : "MISSED");
  return met ? 0 : 1;
}
