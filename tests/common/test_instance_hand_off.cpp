// The single-instance hand-off between real processes of one user.
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "common/instance_hand_off.h"
#include "tests/support/test_home.h"

namespace {

constexpr char kName[] = "Brisolreproductorprueba";

QString PeerPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/hand_off_peer");
}

}  // namespace

class InstanceHandOffTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;

  // Starts a copy and waits for its first line.
  QString StartCopy(QProcess& process, const QStringList& command_line) {
    process.start(PeerPath(), QStringList{QString::fromLatin1(kName)} + command_line);
    if (!process.waitForStarted()) return {};
    while (!process.canReadLine()) {
      if (!process.waitForReadyRead(10000)) return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
  }

  // Reads the running copy's received texts until `count` of them have come.
  QStringList Received(QProcess& primary, int count) {
    QStringList texts;
    QByteArray pending;
    while (texts.size() < count) {
      if (primary.bytesAvailable() == 0 && !primary.waitForReadyRead(10000)) break;
      pending += primary.readAll();
      qsizetype end;
      while ((end = pending.indexOf("|\n")) >= 0) {
        texts.append(QString::fromUtf8(pending.left(end)).mid(QStringLiteral("received:").size()));
        pending.remove(0, end + 2);
      }
    }
    return texts;
  }

  void Quit(QProcess& primary) {
    QProcess quitter;
    StartCopy(quitter, {QStringLiteral("quit")});
    quitter.waitForFinished();
    QVERIFY(primary.waitForFinished(10000));
  }

 private Q_SLOTS:
  void initTestCase() { QVERIFY(home_.isValid()); }

  void SecondCopyHandsItsCommandLineOverAndEnds_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("received");
    QTest::newRow("empty") << QStringList{} << " ";
    QTest::newRow("converter alone") << QStringList{"convertir"} << "convertir ";
    QTest::newRow("upload") << QStringList{"subir_video"} << "subir_video ";
    QTest::newRow("log-on") << QStringList{"kvzt"} << "kvzt ";
    QTest::newRow("quoted path for the converter")
        << QStringList{"\"/home/ana/clip uno.avi\"", "convertir"}
        << "\"/home/ana/clip uno.avi\" convertir ";
    QTest::newRow("path with accents")
        << QStringList{"/tmp/canción ñ.flv"} << "/tmp/canción ñ.flv ";
  }
  void SecondCopyHandsItsCommandLineOverAndEnds() {
    QFETCH(QStringList, arguments);
    QFETCH(QString, received);
    QProcess primary;
    QCOMPARE(StartCopy(primary, {}), QStringLiteral("primary"));
    QProcess second;
    QCOMPARE(StartCopy(second, arguments), QStringLiteral("handed"));
    QVERIFY(second.waitForFinished(10000));
    QCOMPARE(second.exitCode(), 0);
    // The hand-off waits for the running copy's answer: the text is there already.
    QCOMPARE(Received(primary, 1), QStringList{received});
    Quit(primary);
  }

  void SameTextTwiceArrivesTwice() {
    QProcess primary;
    QCOMPARE(StartCopy(primary, {}), QStringLiteral("primary"));
    for (int i = 0; i < 2; ++i) {
      QProcess second;
      QCOMPARE(StartCopy(second, {QStringLiteral("otra")}), QStringLiteral("handed"));
      QVERIFY(second.waitForFinished(10000));
    }
    QCOMPARE(Received(primary, 2), (QStringList{QStringLiteral("otra "), QStringLiteral("otra ")}));
    Quit(primary);
  }

  void CopiesStartedTogetherMakeOneRunningCopyAndLoseNothing() {
    constexpr int kCopies = 12;
    std::vector<std::unique_ptr<QProcess>> copies;
    for (int i = 0; i < kCopies; ++i) {
      copies.push_back(std::make_unique<QProcess>());
      copies.back()->start(PeerPath(), {QString::fromLatin1(kName), QString::number(i)});
    }
    int primaries = 0;
    QProcess* primary = nullptr;
    QSet<QString> expected;
    for (int i = 0; i < kCopies; ++i) {
      QProcess& copy = *copies[i];
      QVERIFY(copy.waitForStarted());
      while (!copy.canReadLine()) QVERIFY(copy.waitForReadyRead(10000));
      const QString first = QString::fromUtf8(copy.readLine()).trimmed();
      if (first == u"primary") {
        ++primaries;
        primary = &copy;
      } else {
        QCOMPARE(first, QStringLiteral("handed"));
        expected.insert(QString::number(i) + u' ');
      }
    }
    QCOMPARE(primaries, 1);
    const QStringList got = Received(*primary, kCopies - 1);
    QCOMPARE(QSet<QString>(got.begin(), got.end()), expected);
    Quit(*primary);
    for (auto& copy : copies)
      QVERIFY(copy->state() == QProcess::NotRunning || copy->waitForFinished(10000));
  }

  void KilledRunningCopyLeavesNoTrapForTheNext() {
    QProcess killed;
    QCOMPARE(StartCopy(killed, {}), QStringLiteral("primary"));
    killed.kill();
    QVERIFY(killed.waitForFinished());
    QVERIFY(QFile::exists(HandOffSocketPath(QString::fromLatin1(kName))));
    QProcess next;
    QCOMPARE(StartCopy(next, {}), QStringLiteral("primary"));
    QProcess second;
    QCOMPARE(StartCopy(second, {QStringLiteral("a")}), QStringLiteral("handed"));
    QCOMPARE(Received(next, 1), QStringList{QStringLiteral("a ")});
    QVERIFY(second.state() == QProcess::NotRunning || second.waitForFinished(10000));
    Quit(next);
  }

  void RendezvousIsOpenToThisUserOnly() {
    QObject window;
    QVERIFY(!RegisterOrHandOff(&window, QStringLiteral("Brisolpermisos"), nullptr, false, {}));
    const QFileInfo socket(HandOffSocketPath(QStringLiteral("Brisolpermisos")));
    QVERIFY(socket.exists());
    QCOMPARE(socket.permissions() &
                 (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
             QFile::Permissions());
  }

  void BlankNameOrNoWindowDoesNothing() {
    QObject window;
    QVERIFY(!RegisterOrHandOff(&window, QStringLiteral("   "), nullptr, true, {}));
    QVERIFY(!RegisterOrHandOff(nullptr, QStringLiteral("Brisolnada"), nullptr, true, {}));
    QVERIFY(!QFile::exists(HandOffSocketPath(QStringLiteral("Brisolnada"))));
  }
};

QTEST_GUILESS_MAIN(InstanceHandOffTest)
#include "test_instance_hand_off.moc"
