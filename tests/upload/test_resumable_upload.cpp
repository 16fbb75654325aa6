// The resumable upload against a loopback stand-in of the service over TLS under a throwaway
// certificate authority: cuts, status queries, 5xx back-off and its limit, a refreshed token,
// and the service's refusals told in words.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/text_keys.h"
#include "tests/support/fake_upload_service.h"
#include "tests/support/test_http_server.h"
#include "upload/oauth_tokens.h"
#include "upload/resumable_protocol.h"
#include "upload/resumable_upload.h"
#include "upload/upload_sender.h"

using namespace Qt::StringLiterals;

namespace {

// 3158073 bytes, an odd number, so the file ends in a partial block for any even block size.
constexpr qint64 kSize = 3 * 1024 * 1024 + 12345;
// Cuts and expected offsets are written in the service's own unit; the furthest cut, 10 units and
// 7 bytes, has to stay inside kSize.
constexpr qint64 kUnit = FakeUploadService::kCommitUnit;

}  // namespace

// For the two upload tests each row builds its own service, sets what goes wrong there and hands
// it to Upload(), which runs a ResumableUpload in the event loop and returns a Run. The test then
// compares the Run and the service's log with the row. The certificate authority and the video are
// made once in initTestCase() and shared by the rows.
class TestResumableUpload : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  ThrowawayCa ca_;
  QString file_;

  // A list stays empty if its signal never came, so a test can check both the outcome and that the
  // other one did not happen. The -1 in last_waiting marks that no progress report has come yet.
  struct Run {
    QList<QVariant> finished;
    QList<QVariant> failed;
    qint64 progress_sum = 0;
    qint64 last_waiting = -1;
    bool progress_ok = true;
  };

  // Runs one upload of the file to `service` to its end.
  // `refresh`: the client's refresh token, the service's own when null.
  Run Upload(FakeUploadService& service, QByteArray refresh = {},
             const ResumableTimings& timings = ShortTimings()) {
    OAuthTokens tokens;
    OAuthSettings settings;
    settings.client_id = QString::fromLatin1(service.client_id);
    settings.client_secret = service.client_secret;
    settings.token_address = service.Url(u"/token"_s);
    settings.ca_file = ca_.ca_file;
    tokens.SetSettings(settings);
    QByteArray access = service.access_token;
    // Null and empty differ here: an omitted argument is null and takes the service's token, while
    // an empty one that is not null would be used as it is.
    if (refresh.isNull()) refresh = service.refresh_token;
    tokens.Set(access, refresh);
    ResumableUpload upload(tokens);
    upload.SetTimings(timings);
    Run run;
    QObject::connect(&upload, &ResumableUpload::SendProgress, [&](qint64 sent, qint64 waiting) {
      // Each report must carry at least one byte and leave strictly less waiting than the one
      // before, so bytes sent again after a cut must not make the figure rise.
      if (sent <= 0 || waiting < 0 || (run.last_waiting >= 0 && waiting >= run.last_waiting))
        run.progress_ok = false;
      run.progress_sum += sent;
      run.last_waiting = waiting;
    });
    // The spies must be connected before Start(), or a signal emitted during that call would be
    // lost.
    QSignalSpy finished(&upload, &ResumableUpload::Finished);
    QSignalSpy failed(&upload, &ResumableUpload::Failed);
    ResumableUpload::Job job;
    job.address = service.Url(u"/upload"_s);
    job.metadata = MetadataJson({u"Título"_s, u"Desc"_s, u"uno, dos tres"_s, u"10"_s});
    job.file_path = file_;
    job.file_size = kSize;
    job.content_type = "video/mp4";
    job.tls = UploadTlsConfiguration(ca_.ca_file);
    upload.Start(job);
    // No end within the minute shows as a failure of its own.
    if (!QTest::qWaitFor([&] { return finished.size() + failed.size() > 0; }, 60000))
      run.failed = {u"no end"_s};
    if (!finished.isEmpty()) run.finished = finished.first();
    if (!failed.isEmpty()) run.failed = failed.first();
    return run;
  }

  static ResumableTimings ShortTimings() {
    ResumableTimings timings;
    // Three waits allow three retries: two 5xx answers in a row are survived, while four use up
    // the waits and end the upload.
    timings.backoff_ms = {5, 10, 20};
    timings.reply_limit_ms = 30000;
    return timings;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ca_ = MakeThrowawayCa(dir_.path());
    QVERIFY(ca_.ok);
    file_ = dir_.filePath(u"video.mp4"_s);
    QFile file(file_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(TestHttpServer::PatternBytes(0, kSize)), kSize);
  }

  // Every way to the end: the bytes arrive whole and once in order, and the requests go as the
  // protocol asks.
  void ReachesTheEnd_data() {
    QTest::addColumn<QList<qint64>>("cuts");
    QTest::addColumn<bool>("expire");
    QTest::addColumn<int>("errors");
    QTest::addColumn<QStringList>("log");
    const qint64 first = 2 * kUnit + 1000;  // the server commits 2 units of it
    QTest::newRow("whole") << QList<qint64>{} << false << 0
                           << QStringList{u"POST /upload"_s, u"PUT bytes 0-"_s};
    // Cuts count from the start of the file, not of the request: the second request starts at unit
    // 2, is cut 7 bytes past unit 10 and resumes at unit 10.
    QTest::newRow("two cuts") << QList<qint64>{first, 10 * kUnit + 7} << false << 0
                              << QStringList{u"POST /upload"_s, u"PUT bytes 0-"_s,
                                             u"PUT status"_s,   u"PUT bytes %1-"_s.arg(2 * kUnit),
                                             u"PUT status"_s,   u"PUT bytes %1-"_s.arg(10 * kUnit)};
    // The first status query meets the expired token, so it is asked again after the refresh. No
    // second POST /upload appears: the session outlives the token.
    QTest::newRow("token expires at the cut")
        << QList<qint64>{first} << true << 0
        << QStringList{u"POST /upload"_s, u"PUT bytes 0-"_s,
                       u"PUT status"_s,   u"POST /token refresh"_s,
                       u"PUT status"_s,   u"PUT bytes %1-"_s.arg(2 * kUnit)};
    // Two queries fail and the third is answered, hence three status lines before the bytes go on.
    QTest::newRow("5xx twice, then on")
        << QList<qint64>{first} << false << 2
        << QStringList{u"POST /upload"_s, u"PUT bytes 0-"_s, u"PUT status"_s,
                       u"PUT status"_s,   u"PUT status"_s,   u"PUT bytes %1-"_s.arg(2 * kUnit)};
  }
  void ReachesTheEnd() {
    QFETCH(QList<qint64>, cuts);
    QFETCH(bool, expire);
    QFETCH(int, errors);
    QFETCH(QStringList, log);
    FakeUploadService service(ca_.server_tls);
    service.cuts = cuts;
    service.expire_at_cut = expire;
    service.server_errors = errors;
    const Run run = Upload(service);
    QCOMPARE(run.failed, QList<QVariant>{});
    QCOMPARE(run.finished, QList<QVariant>{u"vid_42"_s});
    QCOMPARE(service.log, log);
    QVERIFY(service.bytes_ok);
    QCOMPARE(service.committed, kSize);
    QVERIFY(run.progress_ok);
    // The 1000 bytes past the last commit travel twice after a cut but must count once, or the sum
    // would exceed the file size.
    QCOMPARE(run.progress_sum, kSize);
    QCOMPARE(run.last_waiting, 0);
    const QByteArray& create = service.heads.first();
    QVERIFY(create.startsWith("POST /upload?uploadType=resumable&part=snippet,status HTTP/1.1"));
    QVERIFY(create.contains("\r\nX-Upload-Content-Length: " + QByteArray::number(kSize) + "\r\n"));
    QVERIFY(create.contains("\r\nX-Upload-Content-Type: video/mp4\r\n"));
    // Compared byte for byte, so key order matters. The keywords "uno, dos tres" split at both
    // comma and space into three tags, and the privacy status is there although Upload() never
    // passes one.
    QCOMPARE(service.metadata,
             u"{\"snippet\":{\"categoryId\":\"10\",\"description\":\"Desc\",\"tags\":[\"uno\","
             u"\"dos\",\"tres\"],\"title\":\"Título\"},\"status\":{\"privacyStatus\":\"public\"}}"_s
                 .toUtf8());
  }

  // What ends an upload, told in words; nothing goes on after it.
  void EndsWithReason_data() {
    QTest::addColumn<QString>("reason");
    QTest::addColumn<int>("errors");
    QTest::addColumn<bool>("bad_refresh");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("connection");
    QTest::newRow("quota") << u"quotaExceeded"_s << 0 << false
                           << RuntimeText(RuntimeTextKey::kCuotaagotada) << false;
    QTest::newRow("upload limit") << u"uploadLimitExceeded"_s << 0 << false
                                  << RuntimeText(RuntimeTextKey::kLimitesubidas) << false;
    QTest::newRow("other reason") << u"forbidden"_s << 0 << false
                                  << RuntimeText(RuntimeTextKey::kSubidarechazada,
                                                 {u"403"_s, u"The request cannot be completed."_s})
                                  << false;
    // The text joins two messages, that the attempts ran out and the last refusal in brackets; the
    // flag is true only in this row.
    QTest::newRow("5xx past the limit")
        << QString() << 4 << false
        << RuntimeText(RuntimeTextKey::kSubidaintentos) + u" ("_s +
               RuntimeText(RuntimeTextKey::kSubidarechazada, {u"503"_s, u"Backend Error"_s}) + u')'
        << true;
    QTest::newRow("refresh refused")
        << QString() << 0 << true << RuntimeText(RuntimeTextKey::kSesioncaducada) << false;
  }
  void EndsWithReason() {
    QFETCH(QString, reason);
    QFETCH(int, errors);
    QFETCH(bool, bad_refresh);
    QFETCH(QString, text);
    QFETCH(bool, connection);
    FakeUploadService service(ca_.server_tls);
    service.refuse_reason = reason;
    service.server_errors = errors;
    // Server errors and the expired token are met at the status query, which needs a cut first.
    // With one unit committed, going on would show as a PUT from kUnit, which the last check rules
    // out.
    if (errors > 0 || bad_refresh) service.cuts = {kUnit + 5};
    service.expire_at_cut = bad_refresh;
    const Run run = Upload(service, bad_refresh ? "revoked" : QByteArray());
    QCOMPARE(run.finished, QList<QVariant>{});
    QCOMPARE(run.failed, (QList<QVariant>{text, connection}));
    // Three retries, each after its wait, and no more.
    if (errors > 0) QCOMPARE(service.log.count(u"PUT status"_s), 4);
    QVERIFY(!service.log.contains(u"PUT bytes %1-"_s.arg(kUnit)));
  }

  // The end of a range is inclusive, so 0-262143 gives 262143 + 1 = 262144 as the next offset. No
  // header means nothing is stored and gives 0; a range that starts elsewhere or lacks its end
  // gives no value, shown here as -1, which no offset can be.
  void ReadsTheProtocolsAnswers_data() {
    QTest::addColumn<QByteArray>("range");
    QTest::addColumn<qint64>("next");
    QTest::newRow("none") << QByteArray() << qint64(0);
    QTest::newRow("first unit") << QByteArray("bytes=0-262143") << qint64(262144);
    QTest::newRow("not from 0") << QByteArray("bytes=5-9") << qint64(-1);
    QTest::newRow("junk") << QByteArray("bytes=0-") << qint64(-1);
  }
  void ReadsTheProtocolsAnswers() {
    QFETCH(QByteArray, range);
    QFETCH(qint64, next);
    QCOMPARE(NextOffset(range).value_or(-1), next);
  }
};

QTEST_GUILESS_MAIN(TestResumableUpload)
#include "test_resumable_upload.moc"
