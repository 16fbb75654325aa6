// The start-up texts over a 100 MB language file, and the history window on a 100 MB and a
// 1 GB historial.dat (about 940,000 and 9.4 million records), timed in one run against `wc -l`
// reading the same files. For the window: the time until it is shown with its first rows, the
// worst lateness of a 10 ms timer of the window's thread until every row is in, the time that
// takes, and the process's peak memory. Exits 1 when a goal is missed: shown within 1 s, never
// late by more than 100 ms, peak under 200 MB.
#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QListView>
#include <QProcess>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include "common/paths.h"
#include "download/history_model.h"
#include "download/history_window.h"
#include "i18n/lookup_text.h"
#include "i18n/text_keys.h"

namespace {

constexpr qint64 kTextFileBytes = 100'000'000;
constexpr double kShownGoalS = 1.0;
constexpr double kLateGoalMs = 100.0;
constexpr double kPeakGoalMb = 200.0;
constexpr int kTickMs = 10;

// Lines of about 100 bytes, written a block at a time so the writer stays small.
void WriteFile(const QString& path, qint64 bytes, const QByteArray& head,
               const std::function<QByteArray(int)>& line) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(path));
  file.write(head);
  QByteArray block;
  for (int i = 0; file.size() + block.size() < bytes; ++i) {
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

// The peak resident memory since the last ResetPeak(), from the kernel's high-water mark.
double PeakMegabytes() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmHWM:"))
      return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
  }
  return 0;
}

// Each part's peak is its own: the kernel's high-water mark starts again at what is resident.
void ResetPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

struct WindowFigures {
  int rows = 0;
  double shown_s = 0;
  double loaded_s = 0;
  double worst_late_ms = 0;
  bool last_row_read = false;
};

// From the opening until every row is in and the view has shown the last one.
WindowFigures OpenWindow() {
  WindowFigures figures;
  QElapsedTimer clock;
  clock.start();
  auto* window = new HistoryWindow({});
  auto* model = window->findChild<HistoryModel*>();
  auto* list1 = window->findChild<QListView*>(QStringLiteral("List1"));
  window->Load();
  window->show();
  QCoreApplication::processEvents();
  figures.shown_s = clock.nsecsElapsed() / 1e9;
  if (model->rowCount() == 0) figures.shown_s = 1e9;

  QEventLoop loop;
  QElapsedTimer since;
  since.start();
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    figures.worst_late_ms = std::max(figures.worst_late_ms, since.nsecsElapsed() / 1e6 - kTickMs);
    since.restart();
  });
  tick.start(kTickMs);
  if (model->Loading()) {
    QObject::connect(model, &HistoryModel::LoadFinished, &loop, &QEventLoop::quit);
    loop.exec();
  }
  figures.loaded_s = clock.nsecsElapsed() / 1e9;
  figures.rows = model->rowCount();
  // The last row through the view, as a user scrolling to the end sees it.
  list1->scrollToBottom();
  QTimer::singleShot(50, &loop, &QEventLoop::quit);
  loop.exec();
  const QString last = model->index(figures.rows - 1, 0).data().toString();
  figures.last_row_read = last.startsWith(QStringLiteral("http://"));
  delete window;
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  SetAppFolder(folder.path());
  bool met = true;

  const QString language = folder.filePath(QStringLiteral("Ing.lng"));
  WriteFile(
      language, kTextFileBytes, "[Kelvaro Youtube Lenguajes]\r\nesper=Please wait...\r\n",
      [](int i) { return "filler" + QByteArray::number(i) + '=' + QByteArray(80, 'x') + "\r\n"; });
  SetLanguageFile(language);
  QElapsedTimer clock;
  clock.start();
  int looked_up = 0;
  for (const KeyText& text : AllKeyTexts()) looked_up += !LookupKeyText(text).isEmpty();
  const double texts = clock.nsecsElapsed() / 1e9;
  const double wc_language = WcSeconds(language);
  std::printf("%d texts over a %.0f MB language file: %.3f s (wc -l %.3f s, ratio %.1f)\n",
              looked_up, QFile(language).size() / 1e6, texts, wc_language, texts / wc_language);
  QFile::remove(language);

  const QString history = WritableFile(QStringLiteral("historial.dat"));
  for (const qint64 bytes : {qint64{100'000'000}, qint64{1'000'000'000}}) {
    WriteFile(history, bytes, QByteArray(), [](int i) {
      return "\"http://www.youtube.com/watch?v=" + QByteArray::number(100000000 + i) +
             "&feature=related&list=PL0123456789abcdef\",#2010-07-15 14:03:22#\r\n";
    });
    ResetPeak();
    const double resident_before = PeakMegabytes();
    const WindowFigures figures = OpenWindow();
    const double wc_history = WcSeconds(history);
    const double peak = PeakMegabytes();
    std::printf(
        "history window, %.0f MB, %d records: shown %.3f s, all rows %.3f s (wc -l %.3f s), "
        "worst lateness %.0f ms, peak memory %.0f MB (%.0f MB before the window)\n",
        QFile(history).size() / 1e6, figures.rows, figures.shown_s, figures.loaded_s, wc_history,
        figures.worst_late_ms, peak, resident_before);
    met = met && figures.shown_s < kShownGoalS && figures.worst_late_ms <= kLateGoalMs &&
          peak < kPeakGoalMb && figures.rows > bytes / 110 && figures.last_row_read;
  }
  std::printf("goals (shown < 1 s, lateness <= 100 ms, peak < 200 MB): %s\n",
              met ? "met" : "MISSED");
  return met ? 0 : 1;
}
