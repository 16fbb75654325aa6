// The browser window's life cycle through the real main window: ten cycles of open, browse two
// more pages, close, on loopback pages. Prints the memory of this process and of every web
// engine helper process it started (PSS, so shared pages count once) after each cycle, and the
// cost of one opening until the status label says "Listo", beside a bare QWebEngineView
// loading the same page in the same profile (the floor). Goal: memory after cycle 10 within
// 40 MiB of what it was after cycle 1. Exits 1 when the goal is missed.

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QPointer>
#include <QWebEngineProfile>
#include <QWebEngineView>

#include "bench/support/median.h"
#include "browser/browser_launcher.h"
#include "browser/browser_window.h"
#include "browser/web_engine_setup.h"
#include "common/host_settings.h"
#include "common/paths.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

namespace {

constexpr int kCycles = 10;
constexpr double kGoalMiB = 40;

// Builds a page heavy enough to give the engine real style, layout and script work: 200 rules,
// 2000 linked blocks and a counting loop. Block 201, for example, has class c1 and links to /p0.
// Pages differ only in their title.
QByteArray PageBody(int n) {
  QByteArray body = "<html><head><title>Page " + QByteArray::number(n) + "</title><style>";
  for (int i = 0; i < 200; ++i) body += ".c" + QByteArray::number(i) + "{color:#123;margin:1px}";
  body += "</style></head><body>";
  for (int i = 0; i < 2000; ++i) {
    body += "<div class='c" + QByteArray::number(i % 200) + "'><a href='/p" +
            QByteArray::number(i % 3) + "'>video " + QByteArray::number(i) + "</a></div>";
  }
  body += "<script>let s = 0; for (let i = 0; i < 100000; ++i) s += i;</script></body></html>";
  return body;
}

// Reads the kernel's summed figure for one process. A process that has ended, or whose file cannot
// be opened, counts as 0.
qint64 PssKiB(const QString& pid) {
  QFile file(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : file.readAll().split('\n')) {
    // The colon keeps longer names such as "Pss_Anon:" from matching. "Pss:    5120 kB" gives
    // 5120.
    if (line.startsWith("Pss:")) return line.mid(4).trimmed().split(' ').first().toLongLong();
  }
  return 0;
}

QString ParentOf(const QString& pid) {
  QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray stat = file.readAll();
  // The command name stands in parentheses and may itself contain blanks or parentheses, so the
  // split starts after the last one. "42 (a b) S 7 1" leaves "S 7 1", where field 1 is the parent,
  // 7.
  const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
  return fields.size() > 1 ? QString::fromLatin1(fields[1]) : QString();
}

// This process and all its descendants, in MiB.
double ProgramMiB(int* processes) {
  const QString self = QString::number(QCoreApplication::applicationPid());
  QStringList family{self};
  bool grew = true;
  // The process list is taken once; a process started later is not counted in this reading.
  QStringList pids =
      QDir(QStringLiteral("/proc")).entryList({QStringLiteral("[0-9]*")}, QDir::Dirs);
  // Repeats until a pass adds nothing, since a child can be listed before its parent. Names sort
  // as text, so 1000 comes before 999; if 999 is its parent, 1000 joins only on the next pass.
  while (grew) {
    grew = false;
    for (const QString& pid : pids) {
      if (!family.contains(pid) && family.contains(ParentOf(pid))) {
        family << pid;
        grew = true;
      }
    }
  }
  qint64 kib = 0;
  for (const QString& pid : family) kib += PssKiB(pid);
  *processes = family.size();
  return kib / 1024.0;
}

// Keeps handling events for the whole time instead of sleeping, so pending clean-up in this
// process can go on.
void Settle(int ms) {
  QElapsedTimer timer;
  timer.start();
  while (timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 20);
}

// False means the time ran out. `done` is asked once more after the loop, so a condition met in
// the last round still counts; it runs at least twice and must have no side effects.
bool WaitUntil(const std::function<bool()>& done, int ms = 30000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
  return done();
}

}  // namespace

int main(int argc, char** argv) {
  // Comes before the QApplication because Qt WebEngine needs some set-up, such as shared OpenGL
  // contexts, before the application object exists.
  PrepareWebEngine();
  QApplication app(argc, argv);
  QApplication::setStyle(QStringLiteral("Fusion"));
  TestHome folder;
  SetAppFolder(folder.path());

  TestHttpServer server;
  // These three addresses are also the ones the links in PageBody point to.
  for (int n = 0; n < 3; ++n) {
    server.Route("/p" + QByteArray::number(n), TestHttpResponse::Ok(PageBody(n)));
  }
  ScriptedPrompts prompts;
  SettingsStore settings;
  settings.SetRestorePage(QStringLiteral("No"));
  ProgramValues values;
  const QString home = server.Url(QStringLiteral("/p0"));

  QNetworkAccessManager network;
  AppContext context{&prompts,  {},      {},       [] { return true; }, [] { return false; },
                     &settings, &values, &network, HostSetting,         {},
                     {}};
  MainWindow main(context);
  BrowserLauncher launcher(context,
                           BrowserMainWindow{&main, main.Link(), &main.Session(), main.Queue()});
  main.show();

  QList<double> open_ms;
  QList<double> bare_ms;
  double first_mib = 0;
  double last_mib = 0;
  QWebEngineProfile* profile = nullptr;
  for (int cycle = 1; cycle <= kCycles; ++cycle) {
    values.SetBrowserHome(home);
    QElapsedTimer timer;
    // Started before Open, so building the window is part of the measured time.
    timer.start();
    launcher.Open();
    BrowserWindow* window = launcher.Window();
    auto* label = window->findChild<QLabel*>(QStringLiteral("Label1"));
    // Waits for the address as well as the label, so the text alone cannot end the measurement.
    if (!WaitUntil([&] { return label->text() == u"Listo" && window->View()->url() == home; })) {
      qWarning("cycle %d: the first page did not load", cycle);
      return 1;
    }
    open_ms << timer.nsecsElapsed() / 1e6;
    // Used for the bare view after the window is gone, so the profile must outlive the window and
    // its page.
    profile = window->View()->page()->profile();
    for (int n = 1; n < 3; ++n) {
      const QString page = server.Url(QStringLiteral("/p%1").arg(n));
      window->Navigate(page);
      // The label may still say "Listo" from the page before, so the session's address must have
      // changed too.
      if (!WaitUntil([&] {
            return window->Session().CurrentAddress() == page && label->text() == u"Listo";
          })) {
        qWarning("cycle %d: page %d did not load", cycle, n);
        return 1;
      }
    }
    QPointer<BrowserWindow> alive(window);
    window->close();
    // The guarded pointer turns null when the window is destroyed, not when it is merely hidden.
    // Memory read earlier would still include its page.
    WaitUntil([&] { return alive.isNull(); });
    Settle(1500);  // the renderer process ends after its page is gone

    // The floor: a bare view loading the same first page in the same profile.
    {
      QWebEngineView bare;
      auto* page = new QWebEnginePage(profile, &bare);
      bare.setPage(page);
      bare.resize(1024, 768);
      bare.show();
      bool loaded = false;
      // Connected before the address is set, so the signal cannot be missed.
      QObject::connect(&bare, &QWebEngineView::loadFinished, [&loaded] { loaded = true; });
      QElapsedTimer bare_timer;
      bare_timer.start();
      bare.setUrl(QUrl(home));
      WaitUntil([&] { return loaded; });
      bare_ms << bare_timer.nsecsElapsed() / 1e6;
      // The page is also a child of the view; deleting it here takes it off the view, which then
      // does not delete it again.
      delete page;
    }
    // Gives the bare view's renderer time to end as well, so it does not count in the reading
    // below.
    Settle(1500);

    int processes = 0;
    const double mib = ProgramMiB(&processes);
    // The baseline is taken after a full cycle, so the one-time cost of starting the engine does
    // not count as growth.
    if (cycle == 1) first_mib = mib;
    last_mib = mib;
    std::printf(
        "cycle %2d: open to \"Listo\" %7.1f ms, bare view %7.1f ms, memory %7.1f MiB "
        "(%d processes)\n",
        cycle, open_ms.last(), bare_ms.last(), mib, processes);
    // Shows each cycle's line at once even when the output goes to a pipe, and keeps it if a later
    // cycle fails.
    std::fflush(stdout);
  }
  const double growth = last_mib - first_mib;
  // Leaves out the first cycle, which carries the engine's cold start, so both medians cover the
  // nine later ones.
  const double open_median = Median(open_ms.mid(1));
  const double bare_median = Median(bare_ms.mid(1));
  // With a bare median of zero the ratio is printed as 0.00 instead of dividing by zero.
  std::printf(
      "first opening %.1f ms; later openings median %.1f ms, bare view %.1f ms, "
      "ratio %.2f\n",
      open_ms.first(), open_median, bare_median, bare_median > 0 ? open_median / bare_median : 0.0);
  std::printf(
      "memory after cycle 1 %.1f MiB, after cycle %d %.1f MiB, growth %.1f MiB "
      "(goal <= %.0f): %s\n",
      first_mib, kCycles, last_mib, growth, kGoalMiB, growth <= kGoalMiB ? "met" : "MISSED");
  // Growth of exactly 40 MiB still meets the goal, and so does a negative figure, when memory
  // fell. The timings are only printed and do not affect the exit code.
  return growth <= kGoalMiB ? 0 : 1;
}
