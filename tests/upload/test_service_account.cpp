// The account with the service: its refresh token kept in a keyring on a bus of the test's own
// (or, run without one, in memory only), a later run that uploads without signing in, the
// sign-out, and no secret in any file or line of output.

#include <QDirIterator>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "i18n/text_keys.h"
#include "net/raw_http_request.h"
#include "tests/support/fake_upload_service.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"
#include "upload/service_account.h"
#include "upload/upload_request.h"
#include "upload/upload_sender.h"
#include "upload/upload_session.h"

using namespace Qt::StringLiterals;

namespace {

constexpr qint64 kSize = 600 * 1024 + 17;

// Every line of output of the run, with every debug category on.
QStringList& Output() {
  static QStringList lines;
  return lines;
}

void Record(QtMsgType, const QMessageLogContext& context, const QString& text) {
  Output() << QString::fromLatin1(context.category) + u' ' + text;
}

// The browser of the test: fetches the authorisation page and follows its one redirect.
bool FetchInBackground(QObject* context, const QUrl& url, const QString& ca_file) {
  QMetaObject::invokeMethod(
      context,
      [url, ca_file] {
        RawHttpOptions options;
        options.ssl = UploadTlsConfiguration(ca_file);
        RawHttpRequest page(url, std::move(options));
        QSignalSpy done(&page, &QNetworkReply::finished);
        if (!done.wait(20000)) return;
        RawHttpRequest back(QUrl::fromEncoded(page.rawHeader("Location")), {});
        QSignalSpy back_done(&back, &QNetworkReply::finished);
        back_done.wait(20000);
      },
      Qt::QueuedConnection);
  return true;
}

}  // namespace

class TestServiceAccount : public QObject {
  Q_OBJECT

 private:
  const bool keyring_ = qEnvironmentVariableIsSet("DUNMORA_TEST_KEYRING");
  // The keyring's own home, made by the wrapper; never the user's.
  const QString run_home_ = keyring_ ? qEnvironmentVariable("HOME") : QString();
  TestHome home_;
  QTemporaryDir dir_;
  ThrowawayCa ca_;
  QString video_;
  std::unique_ptr<FakeUploadService> service_;

  void PointAt(TableContext& program) {
    program.hosts.insert(u"services/OAuthClientId"_s, QString::fromLatin1(service_->client_id));
    program.hosts.insert(u"services/OAuthClientSecret"_s,
                         QString::fromLatin1(service_->client_secret));
    program.hosts.insert(u"services/UploadCaFile"_s, ca_.ca_file);
    program.hosts.insert(u"hosts/OAuthAuthorizeAddress"_s, service_->Url(u"/auth"_s));
    program.hosts.insert(u"hosts/OAuthTokenAddress"_s, service_->Url(u"/token"_s));
    program.hosts.insert(u"hosts/UploadResumableAddress"_s, service_->Url(u"/upload"_s));
    program.hosts.insert(u"hosts/WatchAddress"_s, u"https://watch.example/v/"_s);
    program.context.open_with_desktop = [this, &program](const QString& address) {
      program.opened << u"authorisation page"_s;
      return FetchInBackground(this, QUrl(address), ca_.ca_file);
    };
  }

  // Signs in through the browser; true once the token has been offered to the keyring.
  bool SignIn(ServiceAccount& account, bool* kept) {
    QSignalSpy stored(&account, &ServiceAccount::Stored);
    account.SignIn();
    if (!stored.wait(30000)) return false;
    *kept = stored.first().first().toBool();
    return account.SignedIn();
  }

  static bool Restore(ServiceAccount& account) {
    QSignalSpy restored(&account, &ServiceAccount::Restored);
    account.Restore();
    return restored.wait(20000);
  }

 private Q_SLOTS:
  void initTestCase() {
    qInstallMessageHandler(Record);
    QLoggingCategory::setFilterRules(u"dunmora.*.debug=true"_s);
    QVERIFY(home_.isValid());
    QVERIFY(dir_.isValid());
    ca_ = MakeThrowawayCa(dir_.path());
    QVERIFY(ca_.ok);
    video_ = dir_.filePath(u"clip.mp4"_s);
    QFile file(video_);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(TestHttpServer::PatternBytes(0, kSize)), kSize);
    service_ = std::make_unique<FakeUploadService>(ca_.server_tls);
  }

  // Signed in once; a new run (a new account, a new session) uploads without the browser when
  // a keyring kept the token, and must sign in again when none did.
  void KeepsTheSignInForALaterRun() {
    {
      TableContext program;
      PointAt(program);
      ServiceAccount account(program);
      bool kept = false;
      QVERIFY(SignIn(account, &kept));
      QCOMPARE(kept, keyring_);
      QCOMPARE(program.opened, QStringList{u"authorisation page"_s});
      QCOMPARE(program.prompts.AskedTexts(),
               keyring_ ? QStringList{} : QStringList{RuntimeText(RuntimeTextKey::kSinllavero)});
      // Told once a run, however often the keyring fails.
      QVERIFY(SignIn(account, &kept));
      QCOMPARE(program.prompts.asked().size(), keyring_ ? 0 : 1);
    }
    service_->log.clear();
    TableContext program;
    PointAt(program);
    UploadSession session(program);
    session.ShowChosenFile(video_);
    session.SetTitle(u"Título"_s);
    session.SetDescription(u"Descripción"_s);
    session.SetKeywords(u"uno dos"_s);
    session.ChooseCategory(u"Música"_s);
    session.StartUpload();
    QVERIFY(QTest::qWaitFor(
        [&] {
          return session.CurrentState() == UploadSession::State::kEditing &&
                 !program.prompts.asked().isEmpty();
        },
        30000));
    if (keyring_) {
      QCOMPARE(program.prompts.AskedTexts(),
               QStringList{UploadSucceededText(u"https://watch.example/v/vid_42"_s)});
      QCOMPARE(service_->log,
               (QStringList{u"POST /token refresh"_s, u"POST /upload"_s, u"PUT bytes 0-"_s}));
    } else {
      QCOMPARE(program.prompts.AskedTexts(),
               QStringList{RuntimeText(RuntimeTextKey::kIniciasesion)});
      QVERIFY(service_->log.isEmpty());
    }
    QVERIFY(program.opened.isEmpty());
  }

  // Signed out, a later run finds nothing.
  void SignOutForgetsTheToken() {
    TableContext program;
    PointAt(program);
    {
      ServiceAccount account(program);
      bool kept = false;
      QVERIFY(SignIn(account, &kept));
      account.SignOut();
      QVERIFY(!account.SignedIn());
      ServiceAccount later(program);
      QVERIFY(Restore(later));
      QVERIFY(!later.SignedIn());
    }
  }

  // The client secret and the tokens stand in no file of the home or of the keyring's home,
  // and in no line of output.
  void KeepsSecretsOutOfFilesAndOutput() {
    QStringList found;
    for (const QString& root : {home_.path(), run_home_}) {
      if (root.isEmpty()) continue;
      QDirIterator files(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
      while (files.hasNext()) {
        QFile file(files.next());
        if (file.size() < (64 << 20) && file.open(QIODevice::ReadOnly) &&
            file.readAll().contains("canary-"))
          found << file.fileName();
      }
    }
    QCOMPARE(found, QStringList{});
    for (const QString& line : Output()) QVERIFY2(!line.contains(u"canary-"), "a secret in output");
  }
};

QTEST_GUILESS_MAIN(TestServiceAccount)
#include "test_service_account.moc"
