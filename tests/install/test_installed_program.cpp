// Installs the build into a temporary prefix, checks what the desktop reads there, and starts
// the installed programs on the X display of the test run.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include "shell/main_window.h"
#include "tests/support/test_home.h"
#include "tests/support/x11_windows.h"

namespace {

// Paths come back relative to `folder` and sorted, because QDirIterator promises no order and
// callers compare two results with ==. Hidden and System widen the walk to dot files and dangling
// links, so a stray lock file or socket is listed too.
QStringList FilesUnder(const QString& folder) {
  QStringList files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(folder).relativeFilePath(it.next());
  files.sort();
  return files;
}

// Runs `program` with `arguments`; its exit code, or -1 when it did not run to its end.
int Run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
  QProcess process;
  // Errors the program writes to stderr land in the same text as stdout, so `output` holds both
  // for a failure message.
  process.setProcessChannelMode(QProcess::MergedChannels);
  process.start(program, arguments);
  // waitForFinished is also false when the program could not be started, so a missing program, a
  // crash and a run of over two minutes all give -1, and `output` is left as it was.
  if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) return -1;
  if (output != nullptr) *output = QString::fromUtf8(process.readAll());
  return process.exitCode();
}

}  // namespace

// The tests share one installation: initTestCase fills prefix_ once and records the program folder
// in installed_; the later tests read both. The last test starts the programs and compares the
// folder with that record, so nothing before it may write there.
class InstalledProgramTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    // When a check fails in initTestCase, Qt Test runs none of the test functions, so they can
    // rely on a finished installation.
    QVERIFY(prefix_.isValid());
    QString output;
    QCOMPARE(Run(QStringLiteral(DUNMORA_CMAKE),
                 {QStringLiteral("--install"), QStringLiteral(DUNMORA_BUILD_DIR),
                  QStringLiteral("--prefix"), prefix_.path()},
                 &output),
             0);
    // Taken before a program has run from the prefix; a later snapshot could already contain files
    // the programs wrote.
    installed_ = FilesUnder(App());
  }

  void LaysOutProgramsDataAndDesktopFiles() {
    for (const QString& program : {u"dunmora"_qs, u"flaviora"_qs, u"dunhook"_qs}) {
      const QFileInfo launcher(prefix_.filePath(QStringLiteral("bin/") + program));
      QVERIFY2(launcher.isSymLink(), qPrintable(launcher.filePath()));
      // Both sides are made canonical because the temporary folder may itself lie behind a
      // symbolic link. Two missing targets would compare equal as empty strings; the isExecutable
      // check after this one fails for them.
      QCOMPARE(launcher.canonicalFilePath(), QFileInfo(App() + u'/' + program).canonicalFilePath());
      QVERIFY(launcher.isExecutable());
      QVERIFY(
          QFileInfo::exists(prefix_.filePath(QStringLiteral("share/man/man1/%1.1").arg(program))));
    }
    for (const char* file : {"installed", "sites.ini", "Ing.lng", "Fra.lng", "icon.ico",
                             "sonidos/desc.wav", "sonidos/convert.wav", "Imagenes/0.jpg"}) {
      QVERIFY2(installed_.contains(QString::fromUtf8(file)), file);
    }
    // Each screenshot the AppStream data names is one the package carries.
    for (const char* id : {"io.dunmora.Dunmora", "io.dunmora.Flaviora"}) {
      QFile metainfo(prefix_.filePath(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(id)));
      QVERIFY(metainfo.open(QIODevice::ReadOnly));
      const QString xml = QString::fromUtf8(metainfo.readAll());
      // Captures what follows the last slash of the image address: an address ending in
      // /shots/main.png gives main.png.
      static const QRegularExpression kImage(QStringLiteral("<image>[^<]*/([^/<]+)</image>"));
      auto images = kImage.globalMatch(xml);
      // Without this, a file with no image at all would pass, since the loop below would not run.
      QVERIFY2(images.hasNext(), id);
      while (images.hasNext()) {
        const QString name = images.next().captured(1);
        // QFileInfo::size is 0 for a missing file, so one check covers both missing and empty
        // screenshots.
        QVERIFY2(QFileInfo(prefix_.filePath(u"share/dunmora/screenshots/"_qs + name)).size() > 0,
                 qPrintable(name));
      }
    }
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256, 512}) {
      // Both %1 marks take the same number, so 16 gives 16x16.
      QVERIFY(QFileInfo::exists(prefix_.filePath(
          QStringLiteral("share/icons/hicolor/%1x%1/apps/dunmora.png").arg(size))));
    }
  }

  void DesktopFilesPassTheirValidators_data() {
    QTest::addColumn<QString>("validator");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("file");
    for (const char* id : {"io.dunmora.Dunmora", "io.dunmora.Flaviora"}) {
      const QString name = QString::fromUtf8(id);
      QTest::addRow("%s.desktop", id) << QStringLiteral("desktop-file-validate") << QStringList()
                                      << QStringLiteral("share/applications/%1.desktop").arg(name);
      // --no-net keeps the result independent of whether the addresses in the file can be reached.
      QTest::addRow("%s.metainfo.xml", id)
          << QStringLiteral("appstreamcli") << QStringList{u"validate"_qs, u"--no-net"_qs}
          << QStringLiteral("share/metainfo/%1.metainfo.xml").arg(name);
    }
  }
  void DesktopFilesPassTheirValidators() {
    QFETCH(QString, validator);
    QFETCH(QStringList, arguments);
    QFETCH(QString, file);
    const QString program = QStandardPaths::findExecutable(validator);
    if (program.isEmpty()) QSKIP("validator not installed");
    QString output;
    // The file goes last, after the options of the row: validate, --no-net, then the path under
    // the prefix.
    const int code = Run(program, arguments << prefix_.filePath(file), &output);
    QVERIFY2(code == 0, qPrintable(output));
    // desktop-file-validate prints only what it finds wrong.
    if (validator == u"desktop-file-validate")
      QVERIFY2(output.trimmed().isEmpty(), qPrintable(output));
  }

  void InstalledProgramsStartAndEndWritingNothingInTheirFolder() {
    if (qEnvironmentVariableIsEmpty("DISPLAY")) QSKIP("needs an X display (xvfb-run)");
    const X11Windows x11;
    QVERIFY(x11.IsOpen());
    QTemporaryDir home;
    QProcessEnvironment env = ProgramEnvironment(home);
    // A runtime folder of its own: a copy started by another test would take the hand-off.
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QVERIFY(QDir().mkpath(runtime));
    // The XDG rules want the runtime folder to be accessible to its owner alone (mode 0700).
    QFile::setPermissions(runtime,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);

    QProcess dunmora;
    dunmora.setProcessEnvironment(env);
    dunmora.start(prefix_.filePath(QStringLiteral("bin/dunmora")), {});
    QVERIFY(dunmora.waitForStarted());
    // Windows are matched by process id, since other programs may share the display. Dialogs of
    // dunmora are closed as they turn up, so that one of them cannot hold up the main window,
    // which is known by its idle caption.
    const X11Windows::Id main_window = x11.WaitFor(
        [&](X11Windows::Id w) {
          if (x11.Pid(w) != dunmora.processId()) return false;
          if (x11.IsDialog(w)) x11.Close(w);
          return x11.Title(w) == MainWindow::IdleCaption();
        },
        15000);
    QVERIFY(main_window != 0);
    x11.Close(main_window);
    QVERIFY(dunmora.waitForFinished(10000));
    QCOMPARE(dunmora.exitCode(), 0);
    // The settings were saved in the temporary home with their full 20 bytes; a missing file would
    // give 0.
    QCOMPARE(QFileInfo(home.filePath(QStringLiteral("data/dunmora/dunmora/conf.dat"))).size(), 20);

    // The player: every window it shows is closed as a user would, until it ends.
    QProcess flaviora;
    flaviora.setProcessEnvironment(env);
    flaviora.start(prefix_.filePath(QStringLiteral("bin/flaviora")), {});
    QVERIFY(flaviora.waitForStarted());
    QVERIFY(
        x11.WaitFor([&](X11Windows::Id w) { return x11.Pid(w) == flaviora.processId(); }, 15000));
    // A round closes at most one window and then waits up to 100 ms, so a player that will not end
    // is given up after roughly ten seconds.
    for (int round = 0; round < 100 && flaviora.state() != QProcess::NotRunning; ++round) {
      if (const X11Windows::Id w =
              x11.Find([&](X11Windows::Id w) { return x11.Pid(w) == flaviora.processId(); })) {
        x11.Close(w);
      }
      // Besides pausing, this lets QProcess notice the end of the program; no event loop runs here
      // to update state().
      flaviora.waitForFinished(100);
    }
    QCOMPARE(flaviora.state(), QProcess::NotRunning);
    QCOMPARE(flaviora.exitStatus(), QProcess::NormalExit);
    QCOMPARE(flaviora.exitCode(), 0);

    // A file added, removed or renamed by either run makes the lists differ.
    QCOMPARE(FilesUnder(App()), installed_);
  }

 private:
  QString App() const { return prefix_.filePath(QStringLiteral("lib/dunmora")); }

  QTemporaryDir prefix_;
  QStringList installed_;
};

// A QCoreApplication is enough: the windows belong to the started processes, and IdleCaption is
// called without a MainWindow object.
QTEST_GUILESS_MAIN(InstalledProgramTest)
#include "test_installed_program.moc"
