#include <cmath>
#include <string.h>

#include <QtTest>

#include "download/file_transfer.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_http_server.h"

namespace {

using Shown = QList<std::pair<DownloadDisplay, QString>>;

// Runs one FileTransfer and records what it shows and how it ends.
struct Run {
  Run(Channel channel, QObject* parent) : transfer(control, channel) {
    transfer.SetDisplaySink([this](DownloadDisplay display, const QString& text) {
      shown.append({display, text});
      if (on_display) on_display(display, text);
    });
    QObject::connect(&transfer, &FileTransfer::Finished, parent,
                     [this](FileTransfer::Outcome got, const QString& text) {
                       outcome = got;
                       error_text = text;
                       ++finished;
                     });
  }

  // Serves the event loop until Finished.
  bool Wait() {
    QDeadlineTimer limit(20000);
    while (finished == 0 && !limit.hasExpired()) QTest::qWait(10);
    return finished == 1;
  }

  QString Last(DownloadDisplay display) const {
    const QStringList texts = Texts(display);
    return texts.isEmpty() ? QString() : texts.last();
  }

  QStringList Texts(DownloadDisplay display) const {
    QStringList texts;
    for (const auto& [which, text] : shown) {
      if (which == display) texts.append(text);
    }
    return texts;
  }

  TransferControl control;
  FileTransfer transfer;
  Shown shown;
  std::function<void(DownloadDisplay, const QString&)> on_display;
  std::optional<FileTransfer::Outcome> outcome;
  QString error_text;
  int finished = 0;
};

// A port nobody listens on: a server's port, closed again.
void FireTimer(FileTransfer& transfer, const char* name) {
  auto* timer = transfer.findChild<QTimer*>(QString::fromLatin1(name));
  QVERIFY(timer);
  QVERIFY(QMetaObject::invokeMethod(timer, "timeout"));
}

}  // namespace

class FileTransferTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init();
  void cleanup();
  void SpeedAndTimeLeftTextFollowsSample_data();
  void SpeedAndTimeLeftTextFollowsSample();
  void CompleteBodyReachesFileAndDisplays_data();
  void CompleteBodyReachesFileAndDisplays();
  void DisplaysFollowBytesOnDisk();
  void ProgressChangesAtMostThirtyTimesASecond();
  void FailuresSaveNoVideo_data();
  void FailuresSaveNoVideo();
  void FailedWriteFails_data();
  void FailedWriteFails();
  void ReasonsHaveTheirOwnWords_data();
  void ReasonsHaveTheirOwnWords();
  void TimeLimits_data();
  void TimeLimits();
  void CancelMidBody_data();
  void CancelMidBody();
  void SpeedIsSampledAndSurvivesTransfers();
  void SecondChannelSendsHeadersAndMeasuresNoSpeed();

 private:
  QString Path(const QString& name = QStringLiteral("Kelvaro.flv")) const {
    return dir_->filePath(name);
  }

  TestHttpServer server_;
  std::unique_ptr<QTemporaryDir> dir_;
};

void FileTransferTest::init() {
  dir_ = std::make_unique<QTemporaryDir>();
  QVERIFY(dir_->isValid());
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
}

void FileTransferTest::cleanup() { QLocale::setDefault(QLocale::c()); }

void FileTransferTest::SpeedAndTimeLeftTextFollowsSample_data() {
  QTest::addColumn<std::optional<double>>("speed");
  QTest::addColumn<double>("remaining_kb");
  QTest::addColumn<std::optional<QString>>("text");
  QTest::newRow("46 chunks in ten seconds")
      << std::optional<double>(46 / 10.0) << 2300.0
      << std::optional<QString>(QStringLiteral("05 kb/s     08:20"));
  QTest::newRow("three digits, nothing left")
      << std::optional<double>(123.4) << 0.0
      << std::optional<QString>(QStringLiteral("123 kb/s     00 seg"));
  QTest::newRow("below half a kilobyte")
      << std::optional<double>(0.4) << 10.0
      << std::optional<QString>(QStringLiteral("00 kb/s     25 seg"));
  QTest::newRow("no sample yet") << std::optional<double>() << 2300.0 << std::optional<QString>();
  QTest::newRow("sample of 0") << std::optional<double>(0.0) << 2300.0 << std::optional<QString>();
}

void FileTransferTest::SpeedAndTimeLeftTextFollowsSample() {
  QFETCH(std::optional<double>, speed);
  QFETCH(double, remaining_kb);
  QFETCH(std::optional<QString>, text);
  QCOMPARE(SpeedAndTimeLeftText(speed, remaining_kb), text);
}

void FileTransferTest::CompleteBodyReachesFileAndDisplays_data() {
  QTest::addColumn<TestHttpResponse>("response");
  QTest::addColumn<qint64>("size");
  QTest::addColumn<QLocale>("locale");
  QTest::addColumn<QString>("megabytes");  // Text5 and Text6 at the end; empty: never shown
  QTest::addColumn<bool>("has_length");
  const QLocale spanish(QLocale::Spanish, QLocale::Spain);
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  QTest::newRow("with length, comma")
      << TestHttpResponse::Pattern(3000000) << qint64(3000000) << spanish << "2,86  Mb" << true;
  QTest::newRow("with length, point")
      << TestHttpResponse::Pattern(3000000) << qint64(3000000) << english << "2.86  Mb" << true;
  QTest::newRow("without length") << TestHttpResponse::Pattern(3000000).NoLength()
                                  << qint64(3000000) << spanish << "0,00  Mb" << false;
  QTest::newRow("chunked") << TestHttpResponse::Pattern(300000).Chunked() << qint64(300000)
                           << spanish << "0,00  Mb" << false;
}

void FileTransferTest::CompleteBodyReachesFileAndDisplays() {
  QFETCH(TestHttpResponse, response);
  QFETCH(qint64, size);
  QFETCH(QLocale, locale);
  QFETCH(QString, megabytes);
  QFETCH(bool, has_length);
  QLocale::setDefault(locale);
  server_.Route("/video", response);
  {
    // An older file of that name is replaced, not appended to.
    QFile old(Path());
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000000, 'x'));
  }
  Run run(Channel::kMain, this);
  run.transfer.Start(QStringLiteral("  ") + server_.Url("/video") + QStringLiteral(" \t"), {},
                     Path());
  QVERIFY(run.transfer.Running());
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome, FileTransfer::Outcome::kCompleted);
  QCOMPARE(run.error_text, QString());
  QVERIFY(!run.transfer.Running());

  QFile file(Path());
  QVERIFY(file.open(QIODevice::ReadOnly));
  QCOMPARE(file.size(), size);
  QVERIFY(file.readAll() == TestHttpServer::PatternBytes(0, size));

  QCOMPARE(run.Last(DownloadDisplay::kText6), megabytes);
  QCOMPARE(run.Last(DownloadDisplay::kText5), megabytes);
  QCOMPARE(run.Texts(DownloadDisplay::kText6).size(), megabytes.isEmpty() ? 0 : 1);
  QCOMPARE(run.Last(DownloadDisplay::kText4), QStringLiteral("100 %"));
  // Without a size the percentage stays as it was until the end.
  if (!has_length) QCOMPARE(run.Texts(DownloadDisplay::kText4), QStringList{"100 %"});
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"0 kb/s "});
  // No display is sent the text it already shows.
  for (qsizetype i = 1; i < run.shown.size(); ++i) {
    for (qsizetype j = i - 1; j >= 0; --j) {
      if (run.shown[j].first != run.shown[i].first) continue;
      QVERIFY2(run.shown[j].second != run.shown[i].second, qPrintable(run.shown[i].second));
      break;
    }
  }
  QCOMPARE(run.transfer.TransferChunks(), 0);
  QVERIFY(!run.transfer.findChild<QTimer*>("Timer3")->isActive());
  QVERIFY(!run.transfer.findChild<QTimer*>("Timer4")->isActive());
}

void FileTransferTest::DisplaysFollowBytesOnDisk() {
  // Small pieces, slowly, so the percentage moves in many steps.
  const qint64 size = 200000;
  // Over half a second, so the rate-limited displays still change many times.
  server_.Route("/steps", TestHttpResponse::Pattern(size).PieceSize(4000).PieceDelay(12));
  Run run(Channel::kMain, this);
  QList<int> percents;
  // Only written bytes are counted, so the file always holds what the displays say; the
  // writer's thread may have written more by the time a display changes.
  run.on_display = [&](DownloadDisplay display, const QString& text) {
    const qint64 on_disk = QFileInfo(Path()).size();
    if (display == DownloadDisplay::kText4) {
      QVERIFY(text.endsWith(QStringLiteral(" %")));
      const int percent = text.chopped(2).toInt();
      QVERIFY2(percent <= on_disk * 100 / size, qPrintable(text));
      percents.append(percent);
    }
    if (display == DownloadDisplay::kText5) {
      QVERIFY(text.endsWith(QStringLiteral("  Mb")));
      const qint64 hundredths = std::llround(QLocale().toDouble(text.chopped(4)) * 100);
      QVERIFY2(hundredths <= std::llround(on_disk * 100 / 1048576.0), qPrintable(text));
    }
  };
  run.transfer.Start(server_.Url("/steps"), {}, Path());
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome, FileTransfer::Outcome::kCompleted);
  QVERIFY2(percents.size() > 2, "the percentage moved in steps");
  for (qsizetype i = 1; i < percents.size(); ++i) QVERIFY(percents[i] > percents[i - 1]);
  QCOMPARE(percents.last(), 100);
  QCOMPARE(run.transfer.TransferRemainingKb(), 0.0);
}

void FileTransferTest::ProgressChangesAtMostThirtyTimesASecond() {
  // A piece every millisecond or two, each one moving the amount and the percentage.
  const qint64 size = 4 << 20;
  server_.Route("/fast", TestHttpResponse::Pattern(size).PieceSize(16384).PieceDelay(2));
  Run run(Channel::kMain, this);
  QElapsedTimer clock;
  clock.start();
  QHash<DownloadDisplay, QList<qint64>> changed_ns;
  run.on_display = [&](DownloadDisplay display, const QString&) {
    changed_ns[display].append(clock.nsecsElapsed());
  };
  run.transfer.Start(server_.Url("/fast"), {}, Path());
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome, FileTransfer::Outcome::kCompleted);
  for (const DownloadDisplay display : {DownloadDisplay::kText4, DownloadDisplay::kText5}) {
    const QList<qint64> times = changed_ns.value(display);
    QVERIFY2(times.size() > 3, "the display moved along");
    // The last change may come at once: the end is shown true.
    for (qsizetype i = 1; i + 1 < times.size(); ++i) {
      const qint64 gap_ms = (times[i] - times[i - 1]) / 1000000;
      QVERIFY2(gap_ms >= 32, qPrintable(QStringLiteral("%1 ms between changes").arg(gap_ms)));
    }
  }
  QCOMPARE(run.Last(DownloadDisplay::kText5), MegabytesText(size));
  QCOMPARE(run.Last(DownloadDisplay::kText4), QStringLiteral("100 %"));
}

void FileTransferTest::FailuresSaveNoVideo_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("error_part");
  QTest::addColumn<bool>("file_made");
  server_.Route("/missing", TestHttpResponse::Status(404, "<html>no existe</html>"));
  server_.Route("/broken", TestHttpResponse::Status(500, "<html>fallo</html>"));
  server_.Route("/short", TestHttpResponse::Pattern(300000).CloseAfter(100000));
  server_.Route("/video", TestHttpResponse::Pattern(3000));
  QTest::newRow("404") << server_.Url("/missing") << "Kelvaro.flv"
                       << "El servidor respondió 404" << false;
  QTest::newRow("500") << server_.Url("/broken") << "Kelvaro.flv"
                       << "El servidor respondió 500" << false;
  QTest::newRow("cut short") << server_.Url("/short") << "Kelvaro.flv"
                             << "La conexión se cerró antes del final" << true;
  QTest::newRow("refused")
      << QStringLiteral("http://127.0.0.1:%1/video").arg(TestHttpServer::ClosedPort())
      << "Kelvaro.flv"
      << "El servidor rechazó la conexión" << false;
  QTest::newRow("invalid address") << "nada"
                                   << "Kelvaro.flv"
                                   << "La dirección no es válida" << false;
  QTest::newRow("missing folder")
      << server_.Url("/video") << "no/Kelvaro.flv"
      << "No se pudo crear el archivo temporal %1 (la carpeta no existe)" << false;
  // A 200 is no video by itself.
  server_.Route("/empty", TestHttpResponse::Ok({}));
  server_.Route("/empty-chunked", TestHttpResponse::Ok({}).Chunked());
  server_.Route("/page", TestHttpResponse::Ok("<html>login</html>")
                             .Header("Content-Type", "Text/HTML; charset=utf-8"));
  server_.Route(
      "/gzip-page",
      TestHttpResponse::Ok("<html>x</html>").Header("Content-Type", "application/xhtml+xml"));
  QTest::newRow("empty 200") << server_.Url("/empty") << "Kelvaro.flv"
                             << "El servidor envió una respuesta vacía en lugar del video" << true;
  QTest::newRow("empty chunked 200")
      << server_.Url("/empty-chunked") << "Kelvaro.flv"
      << "El servidor envió una respuesta vacía en lugar del video" << true;
  QTest::newRow("web page") << server_.Url("/page") << "Kelvaro.flv"
                            << "El servidor envió una página web (text/html) en lugar del video"
                            << false;
  QTest::newRow("xhtml page")
      << server_.Url("/gzip-page") << "Kelvaro.flv"
      << "El servidor envió una página web (application/xhtml+xml) en lugar del video" << false;
}

void FileTransferTest::FailuresSaveNoVideo() {
  QFETCH(QString, address);
  QFETCH(QString, file);
  QFETCH(QString, error_part);
  QFETCH(bool, file_made);
  Run run(Channel::kMain, this);
  run.transfer.Start(address, {}, Path(file));
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome, FileTransfer::Outcome::kFailed);
  QVERIFY2(run.error_text.startsWith(error_part.replace("%1", Path(file))),
           qPrintable(run.error_text));
  QCOMPARE(QFile::exists(Path(file)), file_made);
  QVERIFY(!run.Texts(DownloadDisplay::kText4).contains(QStringLiteral("100 %")));
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"0 kb/s "});
  QVERIFY(!run.transfer.Running());
  QVERIFY(!run.transfer.findChild<QTimer*>("Timer3")->isActive());
}

void FileTransferTest::FailedWriteFails_data() {
  QTest::addColumn<QString>("file");
  QTest::addColumn<QString>("reason");
  // /dev/full answers every write with ENOSPC, as a full disk does.
  QTest::newRow("disk full") << QStringLiteral("/dev/full") << "el disco está lleno";
  QTest::newRow("file too large") << QString() << "el archivo es demasiado grande";
}

void FileTransferTest::FailedWriteFails() {
  QFETCH(QString, file);
  QFETCH(QString, reason);
  if (file.isEmpty()) file = Path();
  server_.Route("/video", TestHttpResponse::Pattern(3000000));
  Run run(Channel::kMain, this);
  bool finished = false;
  {
    const FileSizeLimit limit(100000);
    QVERIFY(limit.Active());
    run.transfer.Start(server_.Url("/video"), {}, file);
    finished = run.Wait();
  }
  QVERIFY(finished);
  QCOMPARE(run.outcome, FileTransfer::Outcome::kFailed);
  // The reason is the system's in the user's words, never "Unknown error".
  QCOMPARE(run.error_text, QStringLiteral("No se pudo escribir el archivo temporal ") + file +
                               QStringLiteral(" (") + reason + u')');
  QVERIFY(run.control.AtEnd());
  QVERIFY(!run.Texts(DownloadDisplay::kText4).contains(QStringLiteral("100 %")));
}

void FileTransferTest::ReasonsHaveTheirOwnWords_data() {
  QTest::addColumn<int>("error_number");
  QTest::addColumn<QString>("text");
  QTest::newRow("ENOSPC") << ENOSPC << "el disco está lleno";
  QTest::newRow("EDQUOT") << EDQUOT << "se superó la cuota de disco";
  QTest::newRow("EROFS") << EROFS << "el disco es de solo lectura";
  QTest::newRow("EACCES") << EACCES << "no hay permiso de escritura";
  QTest::newRow("EIO") << EIO << "error de lectura o escritura en el disco";
  QTest::newRow("ENAMETOOLONG") << ENAMETOOLONG << "el nombre es demasiado largo";
  QTest::newRow("other: the system's") << EXDEV << QString::fromLocal8Bit(strerror(EXDEV));
}

void FileTransferTest::ReasonsHaveTheirOwnWords() {
  QFETCH(int, error_number);
  QFETCH(QString, text);
  QCOMPARE(SystemReasonText(error_number), text);
}

void FileTransferTest::TimeLimits_data() {
  QTest::addColumn<TestHttpResponse>("response");
  QTest::addColumn<bool>("completed");
  QTest::addColumn<QString>("error_part");
  // Limits: head within 1 s, at most 1 s of silence in the body.
  QTest::newRow("no head") << TestHttpResponse::Pattern(1000).Delay(60'000) << false
                           << "Se agotó el tiempo de espera de la respuesta";
  QTest::newRow("body falls silent")
      << TestHttpResponse::Pattern(4000).PieceSize(1000).PieceDelay(60'000) << false
      << "el servidor dejó de enviar datos";
  // Longer in all than either limit, but never silent for long: no overall limit.
  QTest::newRow("trickle") << TestHttpResponse::Pattern(3000).PieceSize(100).PieceDelay(100) << true
                           << QString();
}

void FileTransferTest::TimeLimits() {
  QFETCH(TestHttpResponse, response);
  QFETCH(bool, completed);
  QFETCH(QString, error_part);
  server_.Route("/limits", response);
  Run run(Channel::kMain, this);
  run.transfer.SetLimits({1000, 1000});
  run.transfer.Start(server_.Url("/limits"), {}, Path());
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome,
           completed ? FileTransfer::Outcome::kCompleted : FileTransfer::Outcome::kFailed);
  QVERIFY2(run.error_text.contains(error_part), qPrintable(run.error_text));
  if (completed) {
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), TestHttpServer::PatternBytes(0, 3000));
  }
}

void FileTransferTest::CancelMidBody_data() {
  QTest::addColumn<bool>("from_display");
  QTest::newRow("between pieces") << false;
  // The window's close request can come while a display is being set.
  QTest::newRow("inside a display change") << true;
}

void FileTransferTest::CancelMidBody() {
  QFETCH(bool, from_display);
  // The first piece comes at once, the rest only after the test is over.
  server_.Route("/slow", TestHttpResponse::Pattern(3000000).PieceSize(100000).PieceDelay(600000));
  Run run(Channel::kMain, this);
  if (from_display) {
    run.on_display = [&](DownloadDisplay display, const QString&) {
      if (display == DownloadDisplay::kText5) run.transfer.Cancel();
    };
  }
  run.transfer.Start(server_.Url("/slow"), {}, Path());
  QTRY_VERIFY(QFileInfo(Path()).size() > 0);
  run.transfer.Cancel();
  QCOMPARE(run.finished, 1);
  QCOMPARE(run.outcome, FileTransfer::Outcome::kCancelled);
  QVERIFY(!run.transfer.Running());
  QVERIFY(run.control.AtEnd());
  QVERIFY(!run.Texts(DownloadDisplay::kText4).contains(QStringLiteral("100 %")));
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"0 kb/s "});
  QCOMPARE(run.shown.last().first, DownloadDisplay::kLabel4);
  QVERIFY(!run.transfer.findChild<QTimer*>("Timer4")->isActive());
}

void FileTransferTest::SpeedIsSampledAndSurvivesTransfers() {
  // 46 chunks arrive, 2300 kilobytes stay to come.
  const qint64 first = 46 * 1024;
  server_.Route("/hold",
                TestHttpResponse::Pattern(first + 2300 * 1024).PieceSize(first).PieceDelay(600000));
  Run run(Channel::kMain, this);
  auto* timer3 = run.transfer.findChild<QTimer*>("Timer3");
  auto* timer4 = run.transfer.findChild<QTimer*>("Timer4");
  QVERIFY(timer3 && timer4);
  QCOMPARE(timer3->interval(), 10000);
  QCOMPARE(timer4->interval(), 1000);
  QCOMPARE(run.transfer.TransferSpeedKbps(), std::nullopt);

  run.transfer.Start(server_.Url("/hold"), {}, Path());
  QTRY_COMPARE(run.transfer.TransferChunks(), 46);
  QVERIFY(timer3->isActive() && timer4->isActive());
  QCOMPARE(run.transfer.TransferRemainingKb(), 2300.0);
  // Before the first sample of the run Label4 keeps its text.
  FireTimer(run.transfer, "Timer4");
  QVERIFY(run.Texts(DownloadDisplay::kLabel4).isEmpty());
  FireTimer(run.transfer, "Timer3");
  QCOMPARE(run.transfer.TransferSpeedKbps(), 4.6);
  QCOMPARE(run.transfer.TransferChunks(), 0);
  FireTimer(run.transfer, "Timer4");
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"05 kb/s     08:20"});
  run.transfer.Cancel();

  // The next transfer first shows the last speed of this one.
  server_.Route("/next", TestHttpResponse::Pattern(3000).PieceSize(1000).PieceDelay(600000));
  run.shown.clear();
  run.transfer.Start(server_.Url("/next"), {}, Path());
  QTRY_COMPARE(run.transfer.TransferChunks(), 1);
  QCOMPARE(run.transfer.TransferSpeedKbps(), 4.6);
  FireTimer(run.transfer, "Timer4");
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"05 kb/s     00 seg"});
  // A sample with no chunk leaves Label4 as it is.
  FireTimer(run.transfer, "Timer3");
  FireTimer(run.transfer, "Timer3");
  QCOMPARE(run.transfer.TransferSpeedKbps(), 0.0);
  FireTimer(run.transfer, "Timer4");
  QCOMPARE(run.Texts(DownloadDisplay::kLabel4), QStringList{"05 kb/s     00 seg"});
  run.transfer.Cancel();
}

void FileTransferTest::SecondChannelSendsHeadersAndMeasuresNoSpeed() {
  server_.Route("/stream", TestHttpResponse::Pattern(3000000));
  Run run(Channel::kSecond, this);
  const int before = server_.Requests().size();
  run.transfer.Start(server_.Url("/stream"),
                     QStringLiteral("\r\nPragma: xPlayStrm=1\r\nUser-Agent: NSPlayer/4.1.0.3856"),
                     Path(QStringLiteral("Brisol.flv")));
  QVERIFY(run.Wait());
  QCOMPARE(run.outcome, FileTransfer::Outcome::kCompleted);
  QCOMPARE(server_.Requests().size(), before + 1);
  const TestHttpRequest& request = server_.Requests().last();
  QCOMPARE(request.Header("Pragma"), QByteArray("xPlayStrm=1"));
  QCOMPARE(request.Header("User-Agent"), QByteArray("NSPlayer/4.1.0.3856"));
  QCOMPARE(QFileInfo(Path(QStringLiteral("Brisol.flv"))).size(), 3000000);
  QCOMPARE(run.Texts(DownloadDisplay::kText6), QStringList{"2,86  Mb"});
  QCOMPARE(run.Texts(DownloadDisplay::kText4).last(), QStringLiteral("100 %"));
  QVERIFY(run.Texts(DownloadDisplay::kLabel4).isEmpty());
  QCOMPARE(run.transfer.findChild<QTimer*>(), nullptr);
  QCOMPARE(run.transfer.TransferChunks(), 0);
  QCOMPARE(run.transfer.TransferSpeedKbps(), std::nullopt);
}

QTEST_GUILESS_MAIN(FileTransferTest)
#include "test_file_transfer.moc"
