// The sign-in in the browser and the upload of today's service, end to end against a loopback
// stand-in of the service over TLS under a throwaway authority. The test is the browser: it
// fetches the authorisation page itself and follows its redirect to the program's loopback port.

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/text_keys.h"
#include "net/raw_http_request.h"
#include "tests/support/fake_upload_service.h"
#include "tests/support/test_context.h"
#include "tests/support/test_http_server.h"
#include "upload/browser_sign_in.h"
#include "upload/upload_request.h"
#include "upload/upload_sender.h"
#include "upload/upload_session.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSize = 2 * 1024 * 1024 + 999;

struct Fetched {
  int status = 0;  // 0 when it failed
  QByteArray location;
  QByteArray body;
};

Fetched Fetch(const QUrl& url, const QString& ca_file) {
  RawHttpOptions options;
  if (url.scheme() == u"https") options.ssl = UploadTlsConfiguration(ca_file);
  RawHttpRequest request(url, std::move(options));
  QSignalSpy finished(&request, &QNetworkReply::finished);
  if (!finished.wait(20000)) return {};
  return {request.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(),
          request.rawHeader("Location"), request.readAll()};
}

}  // namespace

class TestBrowserUpload : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  ThrowawayCa ca_;
  QString video_;

  void PointAt(TableContext& program, FakeUploadService& service) {
    program.hosts.insert(u"services/OAuthClientId"_s, QString::fromLatin1(service.client_id));
    program.hosts.insert(u"services/OAuthClientSecret"_s,
                         QString::fromLatin1(service.client_secret));
    program.hosts.insert(u"services/UploadCaFile"_s, ca_.ca_file);
    program.hosts.insert(u"hosts/OAuthAuthorizeAddress"_s, service.Url(u"/auth"_s));
    program.hosts.insert(u"hosts/OAuthTokenAddress"_s, service.Url(u"/token"_s));
    program.hosts.insert(u"hosts/UploadResumableAddress"_s, service.Url(u"/upload"_s));
    program.hosts.insert(u"hosts/WatchAddress"_s, u"https://watch.example/v/"_s);
    program.hosts.insert(u"categories/Music"_s, u"10"_s);
  }

  void FillForm(UploadSession& session) {
    session.ShowChosenFile(video_);
    session.SetTitle(u"Título"_s);
    session.SetDescription(u"Desc"_s);
    session.SetKeywords(u"uno dos"_s);
    session.ChooseCategory(u"Música"_s);
  }

  static bool WaitForEnd(TableContext& program, UploadSession& session) {
    return QTest::qWaitFor(
        [&] {
          return session.CurrentState() == UploadSession::State::kEditing &&
                 !program.values.UploadInProgress() && !program.prompts.asked().isEmpty();
        },
        60000);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ca_ = MakeThrowawayCa(dir_.path());
    QVERIFY(ca_.ok);
    video_ = dir_.filePath(u"clip.webm"_s);
    QFile file(video_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(TestHttpServer::PatternBytes(0, kSize)), kSize);
  }

  // Signed in once through the browser with PKCE, the upload is cut twice and goes on, and its
  // address is shown; the second upload needs no sign-in.
  void SignsInThenUploadsThroughCuts() {
    FakeUploadService service(ca_.server_tls);
    TableContext program;
    PointAt(program, service);
    UploadSession session(program);
    ResumableTimings timings;
    timings.backoff_ms = {5, 10};
    session.SetResumableTimings(timings);
    QVERIFY(session.BrowserSignIn());

    QStringList browser_log;
    BrowserSignIn sign_in(session.Tokens(), [&](const QUrl& url) {
      // Handed over at once, fetched later: the program does not wait for its browser.
      QMetaObject::invokeMethod(
          &sign_in,
          [&, url] {
            const Fetched page = Fetch(url, ca_.ca_file);
            browser_log << QString::number(page.status);
            const QUrl back = QUrl::fromEncoded(page.location);
            browser_log << back.host() + u' ' + QString::number(back.port() > 0);
            const Fetched shown = Fetch(back, {});
            browser_log << QString::number(shown.status);
            // What the browser shows once it is over, in the user's language.
            browser_log << QString::number(
                shown.body.contains(RuntimeText(RuntimeTextKey::kSesionlista).toUtf8()));
          },
          Qt::QueuedConnection);
      return true;
    });
    QSignalSpy signed_in(&sign_in, &BrowserSignIn::SignedIn);
    QSignalSpy failed(&sign_in, &BrowserSignIn::Failed);
    sign_in.Start(ReadOAuthSettings(program.context.host_setting));
    QVERIFY(QTest::qWaitFor([&] { return !signed_in.isEmpty() || !failed.isEmpty(); }, 30000));
    QCOMPARE(failed.size(), 0);
    QCOMPARE(browser_log, (QStringList{u"302"_s, u"127.0.0.1 1"_s, u"200"_s, u"1"_s}));
    QCOMPARE(service.log, (QStringList{u"GET /auth"_s, u"POST /token code"_s}));
    QCOMPARE(service.code_challenge.size(), 43);  // base64url of SHA-256, checked by the fake
    QVERIFY(session.Tokens().SignedIn());

    service.log.clear();
    service.cuts = {FakeUploadService::kCommitUnit + 3, 5 * FakeUploadService::kCommitUnit + 1};
    FillForm(session);
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{UploadSucceededText(u"https://watch.example/v/vid_42"_s)});
    QCOMPARE(session.VideoAddress(), u"https://watch.example/v/vid_42"_s);
    QVERIFY(service.bytes_ok);
    QCOMPARE(service.log.count(u"PUT status"_s), 2);
    QVERIFY(service.metadata.contains("\"categoryId\":\"10\""));
    QVERIFY(service.heads.last().contains("\r\nContent-Type: video/webm\r\n"));

    // Again: the tokens held do, no sign-in.
    program.prompts = ScriptedPrompts();
    service.log.clear();
    FillForm(session);
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    QCOMPARE(service.log, (QStringList{u"POST /upload"_s, u"PUT bytes 0-"_s}));
  }

  // The six checks stand in front of the new way too: not signed in, the user is told so and
  // nothing is sent.
  void ChecksComeFirst() {
    FakeUploadService service(ca_.server_tls);
    TableContext program;
    PointAt(program, service);
    UploadSession session(program);
    FillForm(session);
    session.StartUpload();
    // After the keyring has been read: it holds nothing here.
    QVERIFY(QTest::qWaitFor([&] { return !program.prompts.asked().isEmpty(); }, 20000));
    QCOMPARE(program.prompts.AskedTexts(), QStringList{RuntimeText(RuntimeTextKey::kIniciasesion)});
    QCOMPARE(session.CurrentState(), UploadSession::State::kEditing);
    QVERIFY(service.log.isEmpty());
  }
};

QTEST_GUILESS_MAIN(TestBrowserUpload)
#include "test_browser_upload.moc"
