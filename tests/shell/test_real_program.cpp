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

class RealProgramTest : public QObject {
  Q_OBJECT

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
};

QTEST_GUILESS_MAIN(RealProgramTest)
#include "test_real_program.moc"
