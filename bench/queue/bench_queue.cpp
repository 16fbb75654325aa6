// One address added to a queue of 10,000 through the shown queue window, as the user adds it:
// typed into the entry box and "Agregar" pressed, until the window has handled every event it
// caused (the lists updated, descargas.txt written). Beside it, for scale, one rewrite of the
// whole file as a change other than an add makes it. Prints medians and the worst add; exits 1
// when the median add is over 2 ms.
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "bench/support/median.h"
#include "common/paths.h"
#include "queue/main_window_link.h"
#include "queue/queue_file.h"
#include "queue/queue_window.h"

namespace {

constexpr int kQueued = 10'000;
constexpr int kAdds = 200;
constexpr double kGoalMs = 2.0;

// A main window that is never asked to download: the bench only adds.
class IdleMainWindow : public MainWindowLink {
 public:
  bool AddressBoxEnabled() const override { return true; }
  void SetAddress(const QString&) override {}
  void SetAddressReadOnly(bool) override {}
  void PressDownload() override {}
};

QString Address(int i) {
  return QStringLiteral("https://www.example.test/watch?v=%1&list=bench")
      .arg(i, 11, 10, QChar(u'0'));
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QTemporaryDir folder;
  if (!folder.isValid()) qFatal("no temporary folder");
  SetAppFolder(folder.path());
  const QString file = WritableFile(QStringLiteral("descargas.txt"));
  QStringList addresses;
  for (int i = 0; i < kQueued; ++i) addresses << Address(i);
  if (!WriteQueueFile(file, addresses)) qFatal("cannot write %s", qPrintable(file));

  IdleMainWindow main_window;
  QueueWindow window(main_window, {});
  window.Open();
  QCoreApplication::processEvents();
  auto* entry_box = window.findChild<QLineEdit*>(QStringLiteral("Text1"));
  auto* add = window.findChild<QPushButton*>(QStringLiteral("Command3"));
  auto* list = window.findChild<QListWidget*>(QStringLiteral("List1"));
  if (entry_box == nullptr || add == nullptr || list == nullptr || list->count() != kQueued) {
    qFatal("the queue window did not load its %d entries", kQueued);
  }

  QList<double> adds;
  QList<double> rewrites;
  double worst = 0;
  for (int i = 0; i < kAdds; ++i) {
    entry_box->setText(Address(kQueued + i));
    QElapsedTimer clock;
    clock.start();
    add->click();
    QCoreApplication::processEvents();
    const double ms = clock.nsecsElapsed() / 1e6;
    adds << ms;
    worst = std::max(worst, ms);
    if (list->count() != kQueued + i + 1) qFatal("the add did not reach the list");

    // Interleaved, so both see the same machine.
    if (i % 10 == 0) {
      addresses << Address(kQueued + i);
      const QString copy = folder.filePath(QStringLiteral("rewrite.txt"));
      clock.restart();
      WriteQueueFile(copy, addresses);
      rewrites << clock.nsecsElapsed() / 1e6;
    }
  }
  window.close();
  if (ReadQueueFile(file).size() != kQueued + kAdds) qFatal("descargas.txt lost entries");

  const double median = Median(adds);
  std::printf("queue of %d, %d adds through the window\n", kQueued, kAdds);
  std::printf("  add: median %.3f ms, worst %.3f ms (goal: median <= %.1f ms)\n", median, worst,
              kGoalMs);
  std::printf("  whole-file rewrite of the same queue: median %.3f ms (%.0fx an add)\n",
              Median(rewrites), Median(rewrites) / std::max(median, 1e-6));
  return median <= kGoalMs ? 0 : 1;
}
