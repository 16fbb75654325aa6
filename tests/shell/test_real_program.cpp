// Starts the real dunmora from a copy of AppFolder on the X display of the test run and closes
// it as a window manager would.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/main_window.h"
#include "tests/support/test_home.h"
#include "tests/support/x11_windows.h"

namespace {

// A copy of AppFolder in `dir`; gives its path, or empty when a file could not be copied.
QString CopyAppFolder(const QTemporaryDir& dir) {
  const QString app_folder = dir.filePath(QStringLiteral("AppFolder"));
  if (!QDir().mkpath(app_folder)) return {};
  const QString source = qEnvironmentVariable("DUNMORA_APP_FOLDER");
  for (const QString& name :
       QStringList{"dunmora", "icon.ico", "sites.ini", "Ing.lng", "Fra.lng"}) {
    if (!QFile::copy(source + u'/' + name, app_folder + u'/' + name)) return {};
  }
  return app_folder;
}

}  // namespace

class RealProgramTest : public QObject {
  Q_OBJECT

 private:
  // Starts the main program of `app_folder` with its home in `dir` and gives its main window
  // once it is shown (0 when it never is), the connection message closed on the way.
  X11Windows::Id StartMainProgram(const X11Windows& x11, const QTemporaryDir& dir,
                                  const QString& app_folder, QProcess& program) {
    program.setProcessEnvironment(Environment(dir));
    program.start(app_folder + QStringLiteral("/dunmora"), {});
    if (!program.waitForStarted()) return 0;
    return x11.WaitFor(
        [&](X11Windows::Id w) {
          if (x11.Pid(w) != program.processId()) return false;
          if (x11.IsDialog(w)) x11.Close(w);
          return x11.Title(w) == MainWindow::IdleCaption();
        },
        20000);
  }

  static QProcessEnvironment Environment(const QTemporaryDir& dir) {
    QProcessEnvironment env = ProgramEnvironment(dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    return env;
  }

 private Q_SLOTS:
  void StartsWithSplashThenMainWindowAndSavesOnClose() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (xvfb-run)");
    const X11Windows x11;
    QVERIFY(x11.IsOpen());

    QTemporaryDir dir;
    const QString app_folder = dir.filePath(QStringLiteral("AppFolder"));
    QVERIFY(QDir().mkpath(app_folder));
    const QString source = qEnvironmentVariable("DUNMORA_APP_FOLDER");
    for (const QString& name :
         QStringList{"dunmora", "icon.ico", "sites.ini", "Ing.lng", "Fra.lng"}) {
      QVERIFY(QFile::copy(source + u'/' + name, app_folder + u'/' + name));
    }

    QProcessEnvironment env = ProgramEnvironment(dir);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(app_folder + QStringLiteral("/dunmora"), {});
    QVERIFY(program.waitForStarted());

    // Other tests show windows on the same display: only this program's count.
    const auto ours = [&](X11Windows::Id w) { return x11.Pid(w) == program.processId(); };
    QVERIFY(x11.WaitFor([&](X11Windows::Id w) { return ours(w) && x11.IsSplash(w); }, 10000));
    // A machine without a network gets the connection message first; it is answered as a
    // user would, by closing it.
    const X11Windows::Id main_window = x11.WaitFor(
        [&](X11Windows::Id w) {
          if (!ours(w)) return false;
          if (x11.IsDialog(w)) x11.Close(w);
          return x11.Title(w) == MainWindow::IdleCaption();
        },
        10000);
    QVERIFY(main_window != 0);
    // The splash goes as the main window comes; the display may show both for a moment.
    QTRY_VERIFY_WITH_TIMEOUT(
        !x11.Find([&](X11Windows::Id w) { return ours(w) && x11.IsSplash(w); }), 5000);
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Documents/Brisol Flv"))).isDir());

    x11.Close(main_window);
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    // Five empty records: the integer record and four empty strings.
    QCOMPARE(QFileInfo(app_folder + QStringLiteral("/conf.dat")).size(), 20);
  }

  // A session end (SIGTERM from the session manager or from kill) is an orderly end: the
  // settings are written as at a close, and the program ends normally.
  void EndSignalSavesTheSettings() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (xvfb-run)");
    const X11Windows x11;
    QVERIFY(x11.IsOpen());
    QTemporaryDir dir;
    const QString app_folder = CopyAppFolder(dir);
    QVERIFY(!app_folder.isEmpty());
    QProcess program;
    QVERIFY(StartMainProgram(x11, dir, app_folder, program) != 0);
    // The start leaves conf.dat empty; only the end writes the records.
    QCOMPARE(QFileInfo(app_folder + QStringLiteral("/conf.dat")).size(), 0);
    program.terminate();
    QVERIFY(program.waitForFinished(10000));
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
    QCOMPARE(QFileInfo(app_folder + QStringLiteral("/conf.dat")).size(), 20);
  }

  // A start for the converter or the upload window alone, while the program runs, hands its
  // command line to the running copy (which opens the window) and ends without one of its own.
  void ConverterAndUploadStartsReachTheRunningCopy_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("converter") << QStringList{"convertir"};
    QTest::newRow("converter on a file") << QStringList{"clip uno.avi", "convertir"};
    QTest::newRow("upload") << QStringList{"subir_video"};
  }
  void ConverterAndUploadStartsReachTheRunningCopy() {
    QFETCH(QStringList, arguments);
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (xvfb-run)");
    const X11Windows x11;
    QVERIFY(x11.IsOpen());
    QTemporaryDir dir;
    const QString app_folder = CopyAppFolder(dir);
    QVERIFY(!app_folder.isEmpty());
    QProcess running;
    const X11Windows::Id main_window = StartMainProgram(x11, dir, app_folder, running);
    QVERIFY(main_window != 0);

    QProcess later;
    later.setProcessEnvironment(Environment(dir));
    later.setWorkingDirectory(dir.path());
    later.start(app_folder + QStringLiteral("/dunmora"), arguments);
    QVERIFY(later.waitForFinished(10000));
    QCOMPARE(later.exitStatus(), QProcess::NormalExit);
    QCOMPARE(later.exitCode(), 0);
    QVERIFY(x11.WaitFor(
                [&](X11Windows::Id w) {
                  return w != main_window && x11.Pid(w) == running.processId() && !x11.IsSplash(w);
                },
                10000) != 0);

    running.terminate();
    QVERIFY(running.waitForFinished(10000));
  }

  // With no copy running, the converter-only start opens its own converter, as before.
  void ConverterStartWithNoCopyRunningOpensItsOwnWindow() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (xvfb-run)");
    const X11Windows x11;
    QVERIFY(x11.IsOpen());
    QTemporaryDir dir;
    const QString app_folder = CopyAppFolder(dir);
    QVERIFY(!app_folder.isEmpty());
    QProcess converter;
    converter.setProcessEnvironment(Environment(dir));
    converter.start(app_folder + QStringLiteral("/dunmora"), {QStringLiteral("convertir")});
    QVERIFY(converter.waitForStarted());
    const X11Windows::Id window =
        x11.WaitFor([&](X11Windows::Id w) { return x11.Pid(w) == converter.processId(); }, 20000);
    QVERIFY(window != 0);
    QVERIFY(!x11.IsSplash(window));
    QVERIFY(x11.Title(window) != MainWindow::IdleCaption());
    // This run has no main window to go back to: the close ends it.
    x11.Close(window);
    QVERIFY(converter.waitForFinished(10000));
    QCOMPARE(converter.exitCode(), 0);
  }
};

QTEST_GUILESS_MAIN(RealProgramTest)
#include "test_real_program.moc"
