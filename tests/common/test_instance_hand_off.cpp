// The single-instance hand-off between real processes of one user.
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>

#include "common/instance_hand_off.h"
#include "tests/support/test_home.h"

namespace {

constexpr char kName[] = "Brisolreproductorprueba";

QString PeerPath() {
  return QCoreApplication::applicationDirPath() + QStringLiteral("/hand_off_peer");
}

// The hand-off's framing: the length in four bytes, big-endian, then the UTF-8 text.
QByteArray Framed(qint32 length, const QByteArray& text) {
  QByteArray message(4, '\0');
  qToBigEndian<qint32>(length, message.data());
  return message + text;
}

// A connection to the running copy of this process, seen from the sending side.
struct Sender {
  bool connected = false;
  bool closed = false;
  bool answered = false;
  // Last, so that it goes first: its closing still reports to the flags above.
  std::unique_ptr<QLocalSocket> socket = std::make_unique<QLocalSocket>();

  explicit Sender(const QString& path) {
    QObject::connect(socket.get(), &QLocalSocket::connected, [this] { connected = true; });
    QObject::connect(socket.get(), &QLocalSocket::disconnected, [this] { closed = true; });
    QObject::connect(socket.get(), &QLocalSocket::readyRead,
                     [this] { answered = !socket->readAll().isEmpty() || answered; });
    socket->connectToServer(path);
  }
};

}  // namespace

class InstanceHandOffTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  // The environment of the copies a test starts; each test begins with the run's own.
  QProcessEnvironment env_;

  // Starts a copy and waits for its first line.
  QString StartCopy(QProcess& process, const QStringList& command_line) {
    process.setProcessEnvironment(env_);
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
  void init() { env_ = QProcessEnvironment::systemEnvironment(); }

  // With no runtime folder every desktop of the user (and every user) meets in the temporary
  // folder: the display, or else the session, keeps them apart.
  void OneCopyPerDesktopWithoutRuntimeFolder_data() {
    QTest::addColumn<QStringList>("first");   // DISPLAY, XDG_SESSION_ID of the running copy
    QTest::addColumn<QStringList>("second");  // the same of the later copy
    QTest::addColumn<QString>("second_says");
    QTest::newRow("same display") << QStringList{":91", ""} << QStringList{":91", ""} << "handed";
    QTest::newRow("same display, screen named")
        << QStringList{":91", ""} << QStringList{":91.0", ""} << "handed";
    QTest::newRow("other display") << QStringList{":91", ""} << QStringList{":92", ""} << "primary";
    QTest::newRow("display on another host")
        << QStringList{"localhost:10.0", ""} << QStringList{":10", ""} << "primary";
    QTest::newRow("no display, other session")
        << QStringList{"", "3"} << QStringList{"", "4"} << "primary";
  }
  void OneCopyPerDesktopWithoutRuntimeFolder() {
    QFETCH(QStringList, first);
    QFETCH(QStringList, second);
    QFETCH(QString, second_says);
    QTemporaryDir temp;
    QVERIFY(temp.isValid());
    const auto desktop = [&](const QStringList& values) {
      env_ = QProcessEnvironment::systemEnvironment();
      env_.remove(QStringLiteral("XDG_RUNTIME_DIR"));
      env_.remove(QStringLiteral("WAYLAND_DISPLAY"));
      env_.insert(QStringLiteral("TMPDIR"), temp.path());
      env_.insert(QStringLiteral("DISPLAY"), values[0]);
      env_.insert(QStringLiteral("XDG_SESSION_ID"), values[1]);
    };
    desktop(first);
    QProcess running;
    QCOMPARE(StartCopy(running, {}), QStringLiteral("primary"));
    desktop(second);
    QProcess later;
    QCOMPARE(StartCopy(later, {QStringLiteral("b")}), second_says);
    if (second_says == u"handed") {
      QCOMPARE(Received(running, 1), QStringList{QStringLiteral("b ")});
      QVERIFY(later.waitForFinished(10000));
    } else {
      Quit(later);
    }
    desktop(first);
    Quit(running);
  }

  void HandOffWithoutTakingTheName() {
    const QString name = QString::fromLatin1(kName);
    // No copy runs: nothing is sent and the name stays free for the next start.
    QVERIFY(!HandOffToRunningCopy(name, QStringLiteral("convertir")));
    QProcess primary;
    QCOMPARE(StartCopy(primary, {}), QStringLiteral("primary"));
    QCOMPARE(HandOffToRunningCopy(name, QStringLiteral("subir_video")),
             std::optional<qint64>(primary.processId()));
    QCOMPARE(Received(primary, 1), QStringList{QStringLiteral("subir_video ")});
    Quit(primary);
  }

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

  // Connections that never finish their text, and texts longer than a command line, are closed
  // at once; a good text still arrives once they are gone.
  void FloodIsDroppedAndAGoodTextStillArrives() {
    QObject window;
    HandOffChannel channel;
    QSignalSpy texts(&channel, &HandOffChannel::messageReceived);
    const QString name = QStringLiteral("Brisolinundacion");
    QVERIFY(!RegisterOrHandOff(&window, name, &channel, false, {}));
    const QString path = HandOffSocketPath(name);

    Sender too_long(path);
    QTRY_VERIFY(too_long.connected);
    too_long.socket->write(
        Framed(kHandOffMaxMessageBytes + 1, QByteArray(kHandOffMaxMessageBytes + 1, 'x')));
    QTRY_VERIFY(too_long.closed);
    QVERIFY(!too_long.answered);
    QCOMPARE(texts.size(), 0);

    const QByteArray longest(kHandOffMaxMessageBytes, 'a');
    Sender whole(path);
    QTRY_VERIFY(whole.connected || whole.closed);
    whole.socket->write(Framed(longest.size(), longest));
    QTRY_VERIFY(whole.answered);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.takeFirst().at(0).toString().toUtf8(), longest);

    // Each holds half of the longest text and waits.
    constexpr int kFlood = 40;
    const QByteArray half = Framed(kHandOffMaxMessageBytes, QByteArray(longest.size() / 2, 'b'));
    std::vector<std::unique_ptr<Sender>> flood;
    for (int i = 0; i < kFlood; ++i) {
      flood.push_back(std::make_unique<Sender>(path));
      QTRY_VERIFY(flood.back()->connected || flood.back()->closed);
      flood.back()->socket->write(half);
    }
    const auto closed_count = [&flood] {
      return std::count_if(flood.begin(), flood.end(), [](const auto& s) { return s->closed; });
    };
    QTRY_COMPARE(closed_count(), kFlood - kHandOffMaxHeldConnections);
    // While the held ones wait, a good text too finds no room.
    Sender crowded(path);
    QTRY_VERIFY(crowded.connected || crowded.closed);
    crowded.socket->write(Framed(4, "cola"));
    QTRY_VERIFY(crowded.closed);
    QVERIFY(!crowded.answered);
    QCOMPARE(closed_count(), kFlood - kHandOffMaxHeldConnections);
    QCOMPARE(texts.size(), 0);

    flood.clear();
    // The held ones' close and a new connection reach the running copy in either order: the
    // text is sent again until it lands.
    bool landed = false;
    for (int attempt = 0; attempt < 50 && !landed; ++attempt) {
      Sender good(path);
      QTRY_VERIFY(good.connected || good.closed);
      good.socket->write(Framed(5, "bueno"));
      QTRY_VERIFY(good.answered || good.closed);
      landed = good.answered;
    }
    QVERIFY(landed);
    QCOMPARE(texts.size(), 1);
    QCOMPARE(texts.takeFirst().at(0).toString(), QStringLiteral("bueno"));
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
