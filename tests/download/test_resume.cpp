// A transfer cut short goes on from the bytes in its file, with a Range request, when the server
// allows it; a changed file, a server that ignores the range, a refused range and retries that
// bring nothing end as they should.
#include <QtTest>

#include "download/file_transfer.h"
#include "tests/support/test_http_server.h"

namespace {

const QByteArray kEtag = "\"v1\"";
const QByteArray kLastModified = "Wed, 01 Jan 2025 10:00:00 GMT";
constexpr qint64 kSize = 1'000'000;
// What the transport says of a connection closed before the length it promised.
const QString kClosed = QStringLiteral("La conexión se cerró antes del final de la respuesta");

QByteArray Source() { return TestHttpServer::PatternBytes(0, kSize); }

}  // namespace

class ResumeTest : public QObject {
  Q_OBJECT

 private:
  TestHttpServer server_;
  std::unique_ptr<QTemporaryDir> dir_;

  QString Path() const { return dir_->filePath(QStringLiteral("Kelvaro.flv")); }

 private Q_SLOTS:
  void init() {
    dir_ = std::make_unique<QTemporaryDir>();
    QVERIFY(dir_->isValid());
    QLocale::setDefault(QLocale::c());
  }

  void CutTransfers_data() {
    QTest::addColumn<TestHttpResponse>("first");
    // The answers from the second request on; the first stays for every later one.
    QTest::addColumn<QList<TestHttpResponse>>("later");
    QTest::addColumn<bool>("completes");
    QTest::addColumn<QByteArray>("content");  // of the file when it completes
    // The Range asked for by each request after the first: its first byte, -1 for none.
    QTest::addColumn<QList<qint64>>("ranges");
    QTest::addColumn<QByteArray>("if_range");
    QTest::addColumn<QString>("error");  // the start of the error text when it fails

    const QList<TestHttpResponse> none;
    QTest::newRow("cut three times, ETag")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({100'000, 400'001, 999'999}) << none
        << true << Source() << QList<qint64>{100'000, 400'001, 999'999} << kEtag << QString();
    QTest::newRow("cut at the first byte, Last-Modified")
        << TestHttpResponse::Pattern(kSize).Ranges({}, kLastModified).CutAt({1}) << none << true
        << Source() << QList<qint64>{1} << kLastModified << QString();
    QTest::newRow("strong ETag before Last-Modified")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag, kLastModified).CutAt({500'000}) << none
        << true << Source() << QList<qint64>{500'000} << kEtag << QString();
    // Every retry that brings bytes counts anew: more cuts than retries still arrive whole.
    QTest::newRow("cut every 150 kB")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt(
               {150'000, 300'000, 450'000, 600'000, 750'000, 900'000})
        << none << true << Source()
        << QList<qint64>{150'000, 300'000, 450'000, 600'000, 750'000, 900'000} << kEtag
        << QString();
    const QByteArray changed(kSize / 2, 'n');
    QTest::newRow("changed ETag restarts from zero")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({300'000})
        << QList<TestHttpResponse>{TestHttpResponse::Ok(changed).Ranges("\"v2\"")} << true
        << changed << QList<qint64>{300'000} << kEtag << QString();
    QTest::newRow("a 200 to a range restarts from zero")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({300'000})
        << QList<TestHttpResponse>{TestHttpResponse::Pattern(kSize)} << true << Source()
        << QList<qint64>{300'000} << kEtag << QString();
    QTest::newRow("a 206 of another part restarts from zero")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({300'000})
        << QList<TestHttpResponse>{TestHttpResponse::Status(206, "xyz")
                                       .Header("Content-Range", "bytes 0-2/1000000")
                                       .Header("ETag", kEtag),
                                   TestHttpResponse::Pattern(kSize).Ranges(kEtag)}
        << true << Source() << QList<qint64>{300'000, -1} << kEtag << QString();
    // The right first byte and total, but a last byte short of the end: taken, the transfer
    // would go on with a Range from 300 100.
    const QByteArray short_part = TestHttpServer::PatternBytes(300'000, 100);
    QTest::newRow("a 206 ending short of the file restarts from zero")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({300'000})
        << QList<TestHttpResponse>{TestHttpResponse::Status(206, short_part)
                                       .Header("Content-Range", "bytes 300000-300099/1000000")
                                       .Header("ETag", kEtag),
                                   TestHttpResponse::Pattern(kSize).Ranges(kEtag)}
        << true << Source() << QList<qint64>{300'000, -1} << kEtag << QString();
    // Without a length only the range's last byte tells that it stops short.
    QTest::newRow("a chunked 206 ending short of the file restarts from zero")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({300'000})
        << QList<TestHttpResponse>{TestHttpResponse::Status(206, short_part)
                                       .Header("Content-Range", "bytes 300000-300099/1000000")
                                       .Header("ETag", kEtag)
                                       .Chunked(),
                                   TestHttpResponse::Pattern(kSize).Ranges(kEtag)}
        << true << Source() << QList<qint64>{300'000, -1} << kEtag << QString();
    QTest::newRow("three retries that bring nothing")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({50'000, 50'000, 50'000, 50'000})
        << none << false << QByteArray() << QList<qint64>{50'000, 50'000, 50'000} << kEtag
        << kClosed;
    QTest::newRow("refused range")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({50'000})
        << QList<TestHttpResponse>{TestHttpResponse::Status(416)} << false << QByteArray()
        << QList<qint64>{50'000} << kEtag << kClosed;
    QTest::newRow("refused connection on every retry")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({50'000})
        << QList<TestHttpResponse>{TestHttpResponse::Raw("garbage")} << false << QByteArray()
        << QList<qint64>{50'000, 50'000, 50'000} << kEtag << QString();
    QTest::newRow("no Accept-Ranges")
        << TestHttpResponse::Pattern(kSize).Header("ETag", kEtag).CloseAfter(50'000) << none
        << false << QByteArray() << QList<qint64>{} << QByteArray() << kClosed;
    QTest::newRow("no validator") << TestHttpResponse::Pattern(kSize).Ranges({}).CutAt({50'000})
                                  << none << false << QByteArray() << QList<qint64>{}
                                  << QByteArray() << kClosed;
    QTest::newRow("weak ETag only")
        << TestHttpResponse::Pattern(kSize).Ranges("W/\"v1\"").CutAt({50'000}) << none << false
        << QByteArray() << QList<qint64>{} << QByteArray() << kClosed;
    QTest::newRow("no length")
        << TestHttpResponse::Pattern(kSize).Ranges(kEtag).Chunked().ResetAfter(50'000) << none
        << false << QByteArray() << QList<qint64>{} << QByteArray() << QString();
  }
  void CutTransfers() {
    QFETCH(TestHttpResponse, first);
    QFETCH(QList<TestHttpResponse>, later);
    QFETCH(bool, completes);
    QFETCH(QByteArray, content);
    QFETCH(QList<qint64>, ranges);
    QFETCH(QByteArray, if_range);
    QFETCH(QString, error);
    const QByteArray target = "/video/" + QByteArray(QTest::currentDataTag()).toPercentEncoding();
    server_.Route(target, first);
    const qsizetype before = server_.Requests().size();
    const QMetaObject::Connection reroute =
        connect(&server_, &TestHttpServer::RequestReceived, this, [&](int index) {
          const qsizetype nth = index - before;  // 0: the first request
          if (nth < later.size()) server_.Route(target, later[nth]);
        });

    TransferControl control;
    FileTransfer transfer(control, Channel::kMain);
    transfer.SetRetryDelays({10, 20, 40});
    QStringList label4;
    transfer.SetDisplaySink([&](DownloadDisplay display, const QString& text) {
      if (display == DownloadDisplay::kLabel4) label4 << text;
    });
    QSignalSpy finished(&transfer, &FileTransfer::Finished);
    transfer.Start(server_.Url(QString::fromLatin1(target)), {}, Path());
    QVERIFY(finished.wait(20000));
    disconnect(reroute);

    const auto outcome = finished.front()[0].value<FileTransfer::Outcome>();
    const QString error_text = finished.front()[1].toString();
    QCOMPARE(outcome,
             completes ? FileTransfer::Outcome::kCompleted : FileTransfer::Outcome::kFailed);
    if (completes) {
      QFile file(Path());
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY(file.readAll() == content);
    } else if (!error.isEmpty()) {
      QVERIFY2(error_text.startsWith(error), qPrintable(error_text));
    } else {
      QVERIFY(!error_text.isEmpty());
    }
    const QList<TestHttpRequest> requests = server_.Requests().mid(before);
    QCOMPARE(requests.size(), ranges.size() + 1);
    QVERIFY(requests.front().Header("Range").isNull());
    for (qsizetype i = 0; i < ranges.size(); ++i) {
      const TestHttpRequest& request = requests[i + 1];
      if (ranges[i] < 0) {
        QVERIFY(request.Header("Range").isNull());
        continue;
      }
      QCOMPARE(request.Header("Range"), "bytes=" + QByteArray::number(ranges[i]) + '-');
      QCOMPARE(request.Header("If-Range"), if_range);
    }
    // The display said so while it waited, and ends as always.
    QCOMPARE(label4.contains(QStringLiteral("Reanudando (1 de 3)...")), !ranges.isEmpty());
    QCOMPARE(label4.last(), QStringLiteral("0 kb/s "));
  }

  // With the program's own waits, a server that answers again is asked again at once: three
  // cuts cost what three connections cost, far below the 3 s that waits of 1 s would take.
  void CutsAfterNewBytesAreRetriedAtOnce() {
    server_.Route("/again", TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt(
                                {200'000, 400'000, 600'000}));
    TransferControl control;
    FileTransfer transfer(control, Channel::kMain);
    QSignalSpy finished(&transfer, &FileTransfer::Finished);
    const qsizetype before = server_.Requests().size();
    QElapsedTimer clock;
    clock.start();
    transfer.Start(server_.Url("/again"), {}, Path());
    QVERIFY(finished.wait(20000));
    const qint64 took_ms = clock.elapsed();
    QCOMPARE(finished.front()[0].value<FileTransfer::Outcome>(), FileTransfer::Outcome::kCompleted);
    QCOMPARE(server_.Requests().size(), before + 4);
    QVERIFY2(took_ms < 2500, qPrintable(QStringLiteral("%1 ms").arg(took_ms)));
    QFile file(Path());
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == Source());
  }

  // The speed after a resume counts only what came in, and the time left what is missing.
  void DisplaysStayTrueAcrossAResume() {
    server_.Route("/displays",
                  TestHttpResponse::Pattern(3'000'000).Ranges(kEtag).CutAt({1'500'000}));
    TransferControl control;
    FileTransfer transfer(control, Channel::kMain);
    transfer.SetRetryDelays({10});
    transfer.SetSpeedTimes(100'000, 100'000);  // sampled by hand below
    QStringList text5;
    qint64 chunks_at_cut = -1;
    transfer.SetDisplaySink([&](DownloadDisplay display, const QString& text) {
      if (display == DownloadDisplay::kText5) text5 << text;
      if (display == DownloadDisplay::kLabel4 && text.startsWith(u"Reanudando")) {
        chunks_at_cut = transfer.TransferChunks();
        QCOMPARE(transfer.TransferRemainingKb(), 1'500'000 / 1024.0);
      }
    });
    QSignalSpy finished(&transfer, &FileTransfer::Finished);
    transfer.Start(server_.Url("/displays"), {}, dir_->filePath("d.flv"));
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.front()[0].value<FileTransfer::Outcome>(), FileTransfer::Outcome::kCompleted);
    QCOMPARE(chunks_at_cut, (1'500'000 + 1023) / 1024);
    // Fetched never goes back nor jumps past the size: the resumed bytes follow on.
    QCOMPARE(text5.last(), QStringLiteral("2.86  Mb"));
    for (qsizetype i = 1; i < text5.size(); ++i) {
      QVERIFY(text5[i - 1].chopped(4).toDouble() <= text5[i].chopped(4).toDouble());
    }
  }

  // A cancel while a retry waits ends the transfer; nothing is asked again.
  void CancelWhileWaitingNeverResumes() {
    server_.Route("/cancel", TestHttpResponse::Pattern(kSize).Ranges(kEtag).CutAt({50'000}));
    TransferControl control;
    FileTransfer transfer(control, Channel::kMain);
    transfer.SetRetryDelays({50});
    transfer.SetDisplaySink([&](DownloadDisplay display, const QString& text) {
      if (display == DownloadDisplay::kLabel4 && text.startsWith(u"Reanudando")) transfer.Cancel();
    });
    QSignalSpy finished(&transfer, &FileTransfer::Finished);
    const qsizetype before = server_.Requests().size();
    transfer.Start(server_.Url("/cancel"), {}, Path());
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.front()[0].value<FileTransfer::Outcome>(), FileTransfer::Outcome::kCancelled);
    // Timers fire in the order of their deadlines, so a retry still due would have gone out
    // on this control before the later one fires.
    QTimer later;
    later.setSingleShot(true);
    QSignalSpy fired(&later, &QTimer::timeout);
    later.start(150);
    QVERIFY(fired.wait(20000));
    QVERIFY(control.AtEnd());
    QCOMPARE(server_.Requests().size(), before + 1);
    QCOMPARE(finished.size(), 1);
  }
};

QTEST_GUILESS_MAIN(ResumeTest)
#include "test_resume.moc"
