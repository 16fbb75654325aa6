#include <QtTest>

#include "notice/notice_page.h"

namespace {

// Blanks and shell characters must reach the browser as they are, in one argument.
const QString kInstallPage = QStringLiteral("http://127.0.0.1:9/prog.html?a=1&b=$(x) y");
const QString kUninstallPage = QStringLiteral("http://127.0.0.1:9/prog2.html");

void WriteFile(const QString& path, const QByteArray& bytes,
               QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  file.write(bytes);
  QVERIFY(file.setPermissions(permissions));
}

}  // namespace

class NoticeTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ChoosesPage_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("key");
    QTest::newRow("no argument") << QStringList() << QString();
    QTest::newRow("instalar") << QStringList{"instalar"} << "InstallNoticePage";
    QTest::newRow("desinstalar") << QStringList{"desinstalar"} << "UninstallNoticePage";
    QTest::newRow("capital letter") << QStringList{"Instalar"} << QString();
    QTest::newRow("leading blank") << QStringList{" instalar"} << QString();
    QTest::newRow("trailing blank") << QStringList{"desinstalar "} << QString();
    QTest::newRow("further text") << QStringList{"instalar x"} << QString();
    QTest::newRow("further argument") << QStringList{"instalar", "x"} << QString();
    QTest::newRow("empty argument after") << QStringList{"instalar", ""} << QString();
    QTest::newRow("both words") << QStringList{"instalar", "desinstalar"} << QString();
    QTest::newRow("empty argument") << QStringList{""} << QString();
    QTest::newRow("other text") << QStringList{"kvzt"} << QString();
  }
  void ChoosesPage() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, key);
    QCOMPARE(NoticePageKey(ArgumentText(arguments)), key);
  }

  // The program itself, in a folder of its own with its sites.ini, and an xdg-open first on
  // its PATH that writes down the arguments it was handed, one a line.
  void ProgramHandsPageToXdgOpen_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("address");
    QTest::newRow("instalar") << "instalar" << kInstallPage;
    QTest::newRow("desinstalar") << "desinstalar" << kUninstallPage;
  }
  void ProgramHandsPageToXdgOpen() {
    QFETCH(QString, argument);
    QFETCH(QString, address);
    QTemporaryDir folder;
    const QString program = folder.filePath("dunhook");
    QVERIFY(QFile::copy(qEnvironmentVariable("DUNMORA_APP_FOLDER") + "/dunhook", program));
    WriteFile(folder.filePath("sites.ini"), QStringLiteral("[services]\nInstallNoticePage=%1\n"
                                                           "UninstallNoticePage=%2\n")
                                                .arg(kInstallPage, kUninstallPage)
                                                .toUtf8());
    QVERIFY(QDir(folder.path()).mkdir("bin"));
    WriteFile(folder.filePath("bin/xdg-open"),
              "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0.part\" && mv \"$0.part\" \"$0.txt\"\n",
              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QProcess dunhook;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("PATH", folder.filePath("bin") + ":" + environment.value("PATH"));
    environment.insert("HOME", folder.path());
    dunhook.setProcessEnvironment(environment);
    dunhook.start(program, {argument});
    QVERIFY(dunhook.waitForFinished());
    QCOMPARE(dunhook.exitCode(), 0);
    const QString handed = folder.filePath("bin/xdg-open.txt");
    QTRY_VERIFY(QFile::exists(handed));
    QFile file(handed);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(file.readAll()), address + "\n");
  }
};

QTEST_GUILESS_MAIN(NoticeTest)
#include "test_notice.moc"
