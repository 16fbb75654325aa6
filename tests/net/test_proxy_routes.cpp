#include <QtTest>

#include "common/ansi_text.h"
#include "net/system_proxy.h"
#include "net/transfer_control.h"
#include "tests/support/test_http_server.h"
#include "tests/support/test_proxy.h"

using namespace Qt::StringLiterals;

namespace {

// Runs `control`'s request to its end and returns the body; `failure` gets ResponseInfo() after
// an 11.
QByteArray RunToEnd(TransferControl& control, const QString& address, QString* failure, int* errors,
                    const QString& headers = {}) {
  QByteArray body;
  QEventLoop loop;
  QObject::connect(&control, &TransferControl::BodyBytesAvailable, &loop,
                   [&] { body += control.GetChunkBytes(1 << 20); });
  QObject::connect(&control, &TransferControl::BodyEnded, &loop, [&] {
    while (!control.AtEnd()) body += control.GetChunkBytes(1 << 20);
    loop.quit();
  });
  QObject::connect(&control, &TransferControl::StateChanged, &loop, [&](int state) {
    if (state != TransferControl::kError) return;
    ++*errors;
    *failure = control.ResponseInfo();
    loop.quit();
  });
  QTimer limit;
  QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
  limit.start(20000);
  control.Execute(address, u"GET"_s, QString(), headers);
  loop.exec();
  return body;
}

}  // namespace

class ProxyRoutesTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ca_ = MakeThrowawayCa(dir_.path());
    QVERIFY(ca_.ok);
  }

  void NoProxyListMatches_data() {
    QTest::addColumn<QString>("list");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<bool>("matches");
    QTest::newRow("star") << u"*"_s << u"a.example"_s << 80 << true;
    QTest::newRow("the host itself") << u"b.example"_s << u"b.example"_s << 80 << true;
    QTest::newRow("a subdomain") << u"b.example"_s << u"x.b.example"_s << 80 << true;
    QTest::newRow("leading dot") << u".b.example"_s << u"b.example"_s << 80 << true;
    QTest::newRow("a mere suffix") << u"example"_s << u"bexample"_s << 80 << false;
    QTest::newRow("blanks and case") << u" a.example , B.Example"_s << u"b.example"_s << 80 << true;
    QTest::newRow("its port") << u"b.example:8080"_s << u"b.example"_s << 8080 << true;
    QTest::newRow("another port") << u"b.example:8080"_s << u"b.example"_s << 80 << false;
    QTest::newRow("bracketed v6") << u"[::1]:80"_s << u"::1"_s << 80 << true;
    QTest::newRow("empty") << QString() << u"b.example"_s << 80 << false;
  }
  void NoProxyListMatches() {
    QFETCH(QString, list);
    QFETCH(QString, host);
    QFETCH(int, port);
    QTEST(NoProxyMatches(list, host, port), "matches");
  }

  void ProxyComesFromTheEnvironment_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("proxy");  // host:port, empty for none
    QTest::newRow("http_proxy") << "http_proxy"_ba << u"http://a.example/x"_s
                                << u"127.0.0.1:3128"_s;
    QTest::newRow("HTTP_PROXY") << "HTTP_PROXY"_ba << u"http://a.example/x"_s
                                << u"127.0.0.1:3128"_s;
    QTest::newRow("https_proxy") << "https_proxy"_ba << u"https://a.example/x"_s
                                 << u"127.0.0.1:3128"_s;
    QTest::newRow("HTTPS_PROXY") << "HTTPS_PROXY"_ba << u"https://a.example/x"_s
                                 << u"127.0.0.1:3128"_s;
    // As curl, wget and yt-dlp: an https address never falls back to http_proxy.
    QTest::newRow("http_proxy for https")
        << "http_proxy"_ba << u"https://a.example/x"_s << QString();
    QTest::newRow("https_proxy for http")
        << "https_proxy"_ba << u"http://a.example/x"_s << QString();
  }
  void ProxyComesFromTheEnvironment() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, address);
    QFETCH(QString, proxy);
    ProxyEnvironment environment;
    environment.Set(variable.constData(), u"http://u:pw@127.0.0.1:3128"_s);
    const QNetworkProxy chosen = SystemProxyFor(QUrl(address));
    if (proxy.isEmpty()) {
      QCOMPARE(chosen.type(), QNetworkProxy::NoProxy);
      return;
    }
    QCOMPARE(chosen.type(), QNetworkProxy::HttpProxy);
    QCOMPARE(ProxyName(chosen), proxy);
    QCOMPARE(ProxyAuthorization(chosen), "Basic " + "u:pw"_ba.toBase64());
  }

  void RequestGoesThroughTheProxy_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<bool>("open_url");
    QTest::addColumn<QString>("credentials");
    QTest::addColumn<qint64>("size");
    QTest::addColumn<bool>("verbatim");
    QTest::newRow("page fetch") << false << true << QString() << qint64(3000) << false;
    QTest::newRow("page fetch with credentials")
        << false << true << u"ana:s3cret"_s << qint64(3000) << false;
    QTest::newRow("video body") << false << false << QString() << qint64(5 << 20) << false;
    QTest::newRow("verbatim headers with credentials")
        << false << false << u"ana:s3cret"_s << qint64(70000) << true;
    QTest::newRow("https page fetch") << true << true << QString() << qint64(3000) << false;
    QTest::newRow("https video body with credentials")
        << true << false << u"ana:s3cret"_s << qint64(3 << 20) << false;
  }
  void RequestGoesThroughTheProxy() {
    QFETCH(bool, tls);
    QFETCH(bool, open_url);
    QFETCH(QString, credentials);
    QFETCH(qint64, size);
    QFETCH(bool, verbatim);
    std::optional<TestHttpServer> server;
    if (tls) {
      server.emplace(ca_.server_tls);
    } else {
      server.emplace();
    }
    server->Route("/v", TestHttpResponse::Pattern(size));
    TestProxy proxy;
    const QString headers = verbatim ? u"\r\n  X-Kept:  as is"_s : QString();
    ProxyEnvironment environment;
    environment.Set(tls ? "https_proxy" : "http_proxy", proxy.Address(credentials));

    TransferControl control;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificates(QSslCertificate::fromPath(ca_.ca_file));
    control.SetSslConfiguration(ssl);
    const QString address = server->Url(u"/v"_s);
    QByteArray body;
    if (open_url) {
      const std::optional<QString> page = control.OpenURL(address, 20);
      QVERIFY2(page.has_value(), qPrintable(control.ResponseInfo()));
      body = ToAnsi(*page);
    } else {
      QString failure;
      int errors = 0;
      control.SetVerbatimHeaders(verbatim);
      body = RunToEnd(control, address, &failure, &errors, headers);
      QCOMPARE(errors, 0);
    }
    QCOMPARE(body.size(), size);
    QVERIFY(body == TestHttpServer::PatternBytes(0, size));

    QCOMPARE(proxy.Heads().size(), 1);
    const QByteArray head = proxy.Heads().first();
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(server->Port());
    QVERIFY2(head.startsWith(tls ? "CONNECT " + authority + " HTTP/1.1\r\n"
                                 : "GET http://" + authority + "/v HTTP/1.1\r\nHost: " + authority +
                                       "\r\n"),
             head.constData());
    const QByteArray authorization =
        credentials.isEmpty()
            ? QByteArray()
            : "\r\nProxy-Authorization: Basic " + credentials.toUtf8().toBase64() + "\r\n";
    QCOMPARE(head.contains("Proxy-Authorization"), !credentials.isEmpty());
    if (!credentials.isEmpty()) QVERIFY(head.contains(authorization));
    QCOMPARE(server->Requests().size(), 1);
    const TestHttpRequest& origin = server->Requests().first();
    QCOMPARE(origin.target, "/v"_ba);
    QCOMPARE(origin.Header("Host"), authority);
    QVERIFY(origin.Header("Proxy-Authorization").isNull());
    if (verbatim) {
      QVERIFY2(origin.head.startsWith("GET /v HTTP/1.1\r\nHost: " + authority +
                                      "\r\n  X-Kept:  as is\r\n"),
               origin.head.constData());
    }
  }

  void NoProxyGoesStraight_data() {
    QTest::addColumn<QByteArray>("variable");
    QTest::addColumn<QString>("list");
    QTest::newRow("the address") << "no_proxy"_ba << u"127.0.0.1"_s;
    QTest::newRow("NO_PROXY") << "NO_PROXY"_ba << u"example.test,127.0.0.1"_s;
    QTest::newRow("star") << "no_proxy"_ba << u"*"_s;
    QTest::newRow("its port") << "no_proxy"_ba << u"127.0.0.1:%1"_s;
  }
  void NoProxyGoesStraight() {
    QFETCH(QByteArray, variable);
    QFETCH(QString, list);
    TestHttpServer server;
    server.Route("/p", TestHttpResponse::Ok("straight"));
    TestProxy proxy;
    ProxyEnvironment environment;
    environment.Set("http_proxy", proxy.Address());
    environment.Set(variable.constData(), list.contains(u"%1") ? list.arg(server.Port()) : list);
    TransferControl control;
    const std::optional<QString> page = control.OpenURL(server.Url(u"/p"_s), 20);
    QVERIFY2(page.has_value(), qPrintable(control.ResponseInfo()));
    QCOMPARE(*page, u"straight"_s);
    QVERIFY(proxy.Heads().isEmpty());
    QCOMPARE(server.Requests().first().head.left(17), "GET /p HTTP/1.1\r\n"_ba);
  }

  void ProxyRefusalIsOneClearError_data() {
    QTest::addColumn<bool>("tls");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("says");
    const int refuse = int(TestProxy::Mode::kRefuse);
    const int garbage = int(TestProxy::Mode::kGarbage);
    QTest::newRow("407 to http") << false << refuse << u"respondió 407 Proxy Authentication"_s;
    QTest::newRow("407 to CONNECT") << true << refuse << u"respondió 407 Proxy Authentication"_s;
    QTest::newRow("garbage to http") << false << garbage << u"respuesta no válida"_s;
    QTest::newRow("garbage to CONNECT") << true << garbage << u"respuesta no válida"_s;
    QTest::newRow("no proxy listening") << false << -1 << u"No se pudo conectar con el proxy"_s;
  }
  void ProxyRefusalIsOneClearError() {
    QFETCH(bool, tls);
    QFETCH(int, mode);
    QFETCH(QString, says);
    std::optional<TestHttpServer> server;
    if (tls) {
      server.emplace(ca_.server_tls);
    } else {
      server.emplace();
    }
    server->Route("/v", TestHttpResponse::Pattern(1000));
    TestProxy proxy;
    proxy.SetMode(mode < 0 ? TestProxy::Mode::kForward : TestProxy::Mode(mode));
    const quint16 proxy_port = mode < 0 ? TestHttpServer::ClosedPort() : proxy.Port();
    ProxyEnvironment environment;
    environment.Set(tls ? "https_proxy" : "http_proxy",
                    u"http://ana:s3cret@127.0.0.1:%1"_s.arg(proxy_port));

    QStringList logged;
    static QStringList* log = nullptr;
    log = &logged;
    QLoggingCategory::setFilterRules(u"dunmora.net.debug=true"_s);
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { *log << text; });

    TransferControl control;
    QString failure;
    int errors = 0;
    const QByteArray body = RunToEnd(control, server->Url(u"/v"_s), &failure, &errors);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());

    QCOMPARE(errors, 1);
    QVERIFY(body.isEmpty());
    QVERIFY2(failure.contains(says), qPrintable(failure));
    QVERIFY2(failure.contains(u"127.0.0.1:"_s + QString::number(proxy_port)), qPrintable(failure));
    QVERIFY(!failure.contains(u"s3cret"_s) && !failure.contains(u"ana"_s));
    QVERIFY(!logged.isEmpty());
    for (const QString& line : std::as_const(logged)) {
      QVERIFY2(!line.contains(u"s3cret"_s) && !line.contains(u"YW5hOnMzY3JldA"_s),
               qPrintable(line));
    }
    QVERIFY(server->Requests().isEmpty());
  }

 private:
  QTemporaryDir dir_;
  ThrowawayCa ca_;
};

QTEST_GUILESS_MAIN(ProxyRoutesTest)
#include "test_proxy_routes.moc"
