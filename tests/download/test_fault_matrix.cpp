// The download pass against a loopback server that misbehaves in every way a server can: a row
// per fault, each ending with the identical file saved, or a clear error, nothing under a final
// name and the pass idle.
#include <zlib.h>

#include <QSignalSpy>
#include <QtTest>

#include "common/paths.h"
#include "download/download_session.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"
#include "tests/support/test_proxy.h"

namespace {

// Larger than the 100,000-byte cuts used below, so CloseAfter and ResetAfter strike inside the
// body with 200,000 bytes still owed.
constexpr qint64 kVideoBytes = 300'000;

// A YouTube watch page whose format map leads to `video`.
QByteArray WatchPage(const QString& host, const QString& video) {
  // The map is a list of `number|address` entries parted by commas. The /hq entry comes first and
  // `video` second, so a row passes only if the pass picks the second one.
  QByteArray hq = (host + "/hq").toUtf8();
  QByteArray normal = video.toUtf8();
  hq.replace("/", "\\/");
  normal.replace("/", "\\/");
  return "<html><head><title>YouTube - Fallo</title></head><body>\n"
         "var swf = {\"fmt_url_map\": \"35|" +
         hq + ",5|" + normal + "\", \"x\": 1};\n</body></html>";
}

// Compresses in a single deflate call. That works because the output buffer is sized by
// deflateBound, so Z_FINISH can complete without a loop; total_out then trims the buffer to the
// bytes really written.
QByteArray Gzip(const QByteArray& data) {
  z_stream stream{};
  // Adding 16 to the window bits of 15 makes zlib write a gzip header and trailer instead of the
  // zlib ones, which is what `Content-Encoding: gzip` announces.
  deflateInit2(&stream, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
  QByteArray out(static_cast<qsizetype>(deflateBound(&stream, data.size())), Qt::Uninitialized);
  // next_in is declared non-const by default, hence the const_cast; deflate only reads through it.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
  stream.avail_in = static_cast<uInt>(data.size());
  stream.next_out = reinterpret_cast<Bytef*>(out.data());
  stream.avail_out = static_cast<uInt>(out.size());
  deflate(&stream, Z_FINISH);
  out.resize(static_cast<qsizetype>(stream.total_out));
  deflateEnd(&stream);
  return out;
}

// Each line in `headers` must bring its own CRLF, because the one added here is the blank line
// that closes the head. Whatever a caller appends to the result is therefore body.
QByteArray RawHead(const QByteArray& headers) {
  return "HTTP/1.1 200 OK\r\nContent-Type: video/x-flv\r\n" + headers + "\r\n";
}

}  // namespace

// Runs a whole download pass per data row and judges it by what a user would notice: files in the
// download folder, prompts, sounds and the running state. The servers are members, so routes set
// while the rows are being built still answer when the rows run, and their request logs grow from
// row to row; tests therefore compare against counts taken at their start. The session, prompts,
// sounds and folder are renewed by init() before each row.
class FaultMatrixTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  // Listens on another loopback address, so a redirect here changes the host and not just the
  // port.
  TestHttpServer other_host_{QHostAddress(QStringLiteral("127.0.0.2"))};
  TestHttpServer secure_{QHostAddress::LocalHost, TestHttpServer::Scheme::kHttps};
  // Shares its address with secure_, so the two can differ only by port. That is enough to make
  // them separate origins.
  TestHttpServer other_secure_{QHostAddress::LocalHost, TestHttpServer::Scheme::kHttps};
  TestContext program_;
  // These two refer into program_, so they must stay declared after it.
  ScriptedPrompts& prompts_ = program_.prompts;
  QStringList& sounds_ = program_.sounds;
  // Declared last and so destroyed first, while the context it was built with and the servers
  // still exist.
  std::unique_ptr<DownloadSession> session_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    const QString app_folder = home_.filePath("AppFolder");
    QVERIFY(QDir().mkpath(app_folder));
    SetAppFolder(app_folder);
    QVERIFY(WriteHostSettingsOverride(
        "[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
        "\n[domains]\nyoutube=" + server_.Url("/watch").mid(7).toUtf8() + "\n"));
  }

  void init() {
    program_.Reset();
    session_ = std::make_unique<DownloadSession>(program_.context, ShortPassTimings());
    // Short limits, so the stalls below end in a second or two.
    session_->SetTransferLimits({1500, 1500});
    // The tests count every file in this folder, so one left by an earlier row would fail the
    // next.
    QDir(DownloadFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(DownloadFolder()));
  }

  // Builds the rows and registers their answers on the servers in the same step. Qt Test calls
  // this once, before init() and the first row, so session_ must not be used here.
  void EachFaultEndsCleanly_data() {
    QTest::addColumn<QString>("video");     // the address the page leads to
    QTest::addColumn<QString>("stream");    // not empty: fetched on the second channel with
                                            // these request lines instead of through the page
    QTest::addColumn<QByteArray>("saved");  // the file's bytes, or null for an error
    QTest::addColumn<QString>("error");     // a piece of the error message
    const QByteArray video = TestHttpServer::PatternBytes(0, kVideoBytes);
    // Null, not merely empty: the test tells an expected error from an expected file by isNull().
    const QByteArray none;
    // Returns the full address of the new route, so a row can register its answer and name its
    // address in one expression.
    const auto route = [this](const QByteArray& path, const TestHttpResponse& response) {
      server_.Route(path, response);
      return server_.Url(QString::fromLatin1(path));
    };
    const auto ok = [&](const char* name, const QString& address, const QByteArray& bytes) {
      QTest::newRow(name) << address << QString() << bytes << QString();
    };
    const auto fails = [&](const char* name, const QString& address, const QString& error) {
      QTest::newRow(name) << address << QString() << none << error;
    };
    // A chunked answer of `body` as written, framing and all.
    const auto chunked = [&](const QByteArray& path, const QByteArray& body) {
      return route(path, TestHttpResponse::Raw(RawHead("Transfer-Encoding: chunked\r\n") + body));
    };
    const QString cut = QStringLiteral("antes del final");
    const QString invalid = QStringLiteral("Respuesta no válida");

    ok("whole body", route("/whole", TestHttpResponse::Pattern(kVideoBytes)), video);
    // The announced length is what exposes this cut. In "close without length" the closing
    // connection is the only end mark, so the same kind of close counts as a complete body.
    fails("body shorter than its length",
          route("/short", TestHttpResponse::Pattern(kVideoBytes).CloseAfter(100'000)), cut);
    fails("reset mid-body",
          route("/reset", TestHttpResponse::Pattern(kVideoBytes).ResetAfter(100'000)), cut);
    ok("close without length", route("/close", TestHttpResponse::Pattern(kVideoBytes).NoLength()),
       video);

    ok("chunked", route("/chunked", TestHttpResponse::Pattern(kVideoBytes).Chunked()), video);
    // The chunks of 5 and 6 bytes join to the 11 of `hello world`. The semicolon inside the quoted
    // value must not be read as the start of another extension, and the trailer after the zero
    // chunk must not reach the file.
    ok("chunked with extensions and trailers",
       chunked("/chunk-ext",
               "5;name=v\r\nhello\r\n6;q=\"a;b\"\r\n world\r\n"
               "0\r\nX-Check: 1\r\n\r\n"),
       "hello world");
    fails("blank after a chunk size",
          chunked("/chunk-blank", "5;name=v\r\nhello\r\n6 \r\n world\r\n0\r\n\r\n"), invalid);
    fails("empty chunk extension name", chunked("/chunk-no-name", "5;\r\nhello\r\n0\r\n\r\n"),
          invalid);
    fails("chunk size zz", chunked("/zz", "5\r\nhello\r\nzz\r\n\r\n"), invalid);
    // `hello` has already arrived when the bad size is read, so this also checks that received
    // bytes are dropped. The size is beyond what a signed 64-bit number holds, and a parser that
    // wrapped round would take it for something else.
    fails("chunk size overflowing",
          chunked("/overflow", "5\r\nhello\r\nffffffffffffffffff\r\nx\r\n"), invalid);
    fails("chunk size with 0x", chunked("/hex-prefix", "0x5\r\nhello\r\n0\r\n\r\n"), invalid);
    fails("negative chunk size", chunked("/negative", "-5\r\nhello\r\n0\r\n\r\n"), invalid);
    // After the five announced bytes a CRLF must follow; `XX` stands in its place, so the framing
    // is broken rather than cut.
    fails("chunk longer than announced", chunked("/long-chunk", "5\r\nhelloXX\r\n0\r\n\r\n"),
          invalid);
    // `a` is hexadecimal for ten and only five bytes come. What did arrive is well formed, so the
    // error is the one for a cut, not the one for an invalid answer.
    fails("chunk shorter than announced", chunked("/short-chunk", "a\r\nhello"), cut);
    fails(
        "close before the last chunk",
        route("/cut-chunked", TestHttpResponse::Pattern(kVideoBytes).Chunked().CloseAfter(100'000)),
        cut);
    // The close falls exactly between chunks, yet without the zero-size chunk the body is not
    // complete.
    fails("close right after a chunk", chunked("/no-last-chunk", "5\r\nhello\r\n"), cut);

    fails("404 with a body",
          route("/missing", TestHttpResponse::Status(404, "<html>no existe</html>")),
          QStringLiteral("El servidor respondió 404 Not Found"));
    fails("500 with a body", route("/broken", TestHttpResponse::Status(500, "<html>fallo</html>")),
          QStringLiteral("El servidor respondió 500 Internal Server Error"));

    // The answer would come after 60 seconds, far beyond both the 1,500 ms limits set in init()
    // and the 15 seconds the test waits, so only the session's own limit can end this row in time.
    fails("stall before the head", route("/no-head", TestHttpResponse::Pattern(1000).Delay(60'000)),
          QStringLiteral("tiempo de espera de la respuesta"));
    // The first 10,000 bytes are followed by a 60-second pause, so it is the limit on silence
    // within the body that has to end the pass.
    fails("stall after the head",
          route("/stall",
                TestHttpResponse::Pattern(kVideoBytes).PieceSize(10'000).PieceDelay(60'000)),
          QStringLiteral("dejó de enviar datos"));
    // Three seconds in all, twice the limits, but never silent for long.
    ok("trickle", route("/trickle", TestHttpResponse::Pattern(3000).PieceSize(150).PieceDelay(150)),
       TestHttpServer::PatternBytes(0, 3000));

    fails("redirect loop", route("/loop", TestHttpResponse::Redirect(302, server_.Url("/loop"))),
          QStringLiteral("Demasiadas redirecciones"));
    // /landed serves the full video, so the row can be saved. The redirect also sets a cookie,
    // which the check at the end of the test requires to stay away from this host.
    other_host_.Route("/landed", TestHttpResponse::Pattern(kVideoBytes));
    ok("cross-host redirect",
       route("/away", TestHttpResponse::Redirect(302, other_host_.Url("/landed"))
                          .Header("Set-Cookie", "sid=secreto; Path=/")),
       video);
    // The target /whole is a working route, so the error can only come from refusing the step down
    // from https.
    secure_.Route("/to-plain", TestHttpResponse::Redirect(302, server_.Url("/whole")));
    fails("https to http", secure_.Url("/to-plain"), QStringLiteral("Redirección rechazada"));
    other_secure_.Route("/landed", TestHttpResponse::Pattern(kVideoBytes));
    secure_.Route("/to-other", TestHttpResponse::Redirect(301, other_secure_.Url("/landed")));
    // The stream text begins with CRLF because it is added as further request lines. The redirect
    // must be followed and the file saved, but the Cookie and Authorization lines must not travel
    // to the second server.
    QTest::newRow("cross-origin redirect of the second channel")
        << secure_.Url("/to-other")
        << QStringLiteral("\r\nCookie: sid=secreto\r\nAuthorization: Basic c2VjcmV0bw==") << video
        << QString();
    // Uses the same channel as the row above, but from a plain http address, and here the redirect
    // must end in an error. Its target would deliver the video, so following it would show up as a
    // saved file.
    server_.Route("/stream-moved", TestHttpResponse::Redirect(302, other_host_.Url("/landed")));
    QTest::newRow("the stream channel follows no redirect")
        << server_.Url("/stream-moved") << QStringLiteral("\r\nCookie: sid=secreto") << none
        << QStringLiteral("no sigue redirecciones");

    fails("one huge header",
          route("/huge-header",
                TestHttpResponse::Pattern(1000).Header("X-Huge", QByteArray(100'000, 'a'))),
          QStringLiteral("cabecera demasiado larga"));
    // No single header is large here, but written as `X-0: v` to `X-9999: v` with line ends they
    // come to about 109,000 bytes. The limit must therefore count the head as a whole to give the
    // same error as the row with one huge header.
    TestHttpResponse many = TestHttpResponse::Pattern(1000);
    for (int i = 0; i < 10'000; ++i) many.Header("X-" + QByteArray::number(i), "v");
    fails("10,000 headers", route("/many-headers", many),
          QStringLiteral("cabecera demasiado larga"));

    // The expected bytes are the plain video, so the body must be unpacked before it is saved.
    ok("gzip despite identity",
       route("/gzip", TestHttpResponse::Ok(Gzip(video)).Header("Content-Encoding", "gzip")), video);
    // The head gives no length, so the close itself looks like a regular end. Only the unfinished
    // gzip stream shows that half is missing.
    fails("gzip cut short",
          route("/gzip-cut", TestHttpResponse::Raw(RawHead("Content-Encoding: gzip\r\n") +
                                                   Gzip(video).chopped(Gzip(video).size() / 2))),
          cut);
    fails(
        "corrupt gzip",
        route(
            "/gzip-bad",
            TestHttpResponse::Ok("not gzip at all, just text").Header("Content-Encoding", "gzip")),
        QStringLiteral("comprimido no es válido"));
    fails("unknown coding",
          route("/brotli", TestHttpResponse::Ok("xx").Header("Content-Encoding", "br")),
          QStringLiteral("codificado (br)"));

    // The body has exactly 12 bytes, so a parser that stopped at the first letter would read 12
    // and accept the file.
    fails("length not a number",
          route("/bad-length",
                TestHttpResponse::Raw(RawHead("Content-Length: 12abc\r\n") + "hello world!")),
          QStringLiteral("longitud no válida"));
    fails("negative length",
          route("/negative-length",
                TestHttpResponse::Raw(RawHead("Content-Length: -5\r\n") + "hello")),
          QStringLiteral("longitud no válida"));
    // The 11 bytes sent match the second length, so taking the last value would save the file and
    // taking the first would cut it to `hello`. Differing values are refused, while the next row
    // shows that equal ones are accepted.
    fails("disagreeing lengths",
          route("/two-lengths",
                TestHttpResponse::Raw(RawHead("Content-Length: 5\r\nContent-Length: 11\r\n") +
                                      "hello world")),
          QStringLiteral("longitud no válida"));
    ok("repeated equal lengths",
       route("/same-lengths",
             TestHttpResponse::Raw(RawHead("Content-Length: 11\r\nContent-Length: 11\r\n") +
                                   "hello world")),
       "hello world");

    // Without these refusals each body would be saved whole, its length hidden or ignored.
    ok("line ends of LF alone",
       route("/lf", TestHttpResponse::Raw("HTTP/1.1 200 OK\nContent-Type: video/x-flv\n"
                                          "Content-Length: 11\n\nhello world")),
       "hello world");
    fails("bare CR hides the length",
          route("/bare-cr", TestHttpResponse::Raw("HTTP/1.1 200 OK\r\rContent-Length: 5\r\n"
                                                  "Content-Type: video/x-flv\r\n\r\nhello world")),
          invalid);
    fails("bare CR inside a header",
          route("/bare-cr-header",
                TestHttpResponse::Raw(RawHead("X-A: 1\rContent-Length: 5\r\n") + "hello world")),
          invalid);
    fails("version without a minor",
          route("/http1", TestHttpResponse::Raw("HTTP/1 200 OK\r\nContent-Type: video/x-flv\r\n"
                                                "\r\nhello world")),
          invalid);
    fails("version not digits",
          route("/httpx", TestHttpResponse::Raw("HTTP/x.y 200 OK\r\nContent-Type: video/x-flv\r\n"
                                                "\r\nhello world")),
          invalid);
    fails("blank before a header's colon",
          route("/name-blank",
                TestHttpResponse::Raw(RawHead("Content-Length : 5\r\n") + "hello world")),
          invalid);
    fails("header name not a token",
          route("/name-token",
                TestHttpResponse::Raw(RawHead("Content/Length: 5\r\n") + "hello world")),
          invalid);

    // A success status with no bytes must not leave an empty file behind.
    fails("empty 200", route("/empty", TestHttpResponse::Ok({})),
          QStringLiteral("respuesta vacía"));
    // The message carries the bare type, so the charset parameter has to be stripped from the
    // header value.
    fails("HTML 200",
          route("/html", TestHttpResponse::Ok("<html>Inicia sesión</html>")
                             .Header("Content-Type", "text/html; charset=utf-8")),
          QStringLiteral("página web (text/html)"));
  }

  // Starts the pass by one of two ways, waits until it is idle, then checks that either one file
  // or one error came of it, and last that redirected requests carried no credentials.
  void EachFaultEndsCleanly() {
    QFETCH(QString, video);
    QFETCH(QString, stream);
    QFETCH(QByteArray, saved);
    QFETCH(QString, error);
    // The request logs are never cleared between rows, so these counts mark where this row's
    // requests begin.
    const int other_before = other_host_.Requests().size();
    const int other_secure_before = other_secure_.Requests().size();
    QSignalSpy idle(session_.get(), &DownloadSession::PassRunningChanged);
    if (stream.isEmpty()) {
      // Gives the page an 11-character id derived from the video address, so rows get watch routes
      // of their own. Short hashes are padded on the left, `1a2b` to `00000001a2b`, and a 16-digit
      // one keeps its last 11 digits.
      const QByteArray id = QByteArray::number(qHash(video), 16).rightJustified(11, '0').right(11);
      // The page must be routed before RequestDownload, since its address depends on the row and
      // no earlier code registers it.
      server_.Route("/watch?v=" + id, TestHttpResponse::Ok(WatchPage(server_.Url(""), video)));
      session_->SetPageAddress(server_.Url("/watch?v=" + QString::fromLatin1(id)));
      session_->RequestDownload();
    } else {
      // No page is read on this path, so the title and address it would have supplied are set by
      // hand, and the pass is begun before the stream request.
      session_->SetVideoTitle(QStringLiteral("Fallo"));
      session_->SetVideoAddress(video);
      session_->BeginPass();
      session_->StreamRequest(stream);
    }
    // Without this check the wait below would succeed at once for a pass that had never begun.
    QVERIFY(session_->PassRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!session_->PassRunning(), 15000);
    // One change to running and one back to idle; a third would mean the pass restarted or
    // reported its end twice.
    QCOMPARE(idle.size(), 2);
    QCOMPARE(idle.last().first().toBool(), false);

    // Hidden files are listed too, so a leftover partial file with a dot name also fails the row.
    const QStringList files = QDir(DownloadFolder()).entryList(QDir::Files | QDir::Hidden);
    if (saved.isNull()) {
      QCOMPARE(prompts_.asked().size(), 1);
      QCOMPARE(prompts_.asked().front().title, QStringLiteral(" Error "));
      QVERIFY2(prompts_.AskedTexts().front().contains(error),
               qPrintable(prompts_.AskedTexts().front()));
      QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
      QVERIFY(sounds_.isEmpty());
    } else {
      QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
      QCOMPARE(files.size(), 1);
      QFile file(DownloadFolder() + u'/' + files.front());
      QVERIFY(file.open(QIODevice::ReadOnly));
      // Compared inside QVERIFY2, so a mismatch prints the file name rather than the contents.
      QVERIFY2(file.readAll() == saved, qPrintable(files.front()));
      QCOMPARE(sounds_.size(), 1);
    }
    // Whatever reached another origin carried none of the first one's secrets.
    for (const auto& [other, before] :
         {std::pair<TestHttpServer*, int>{&other_host_, other_before},
          std::pair<TestHttpServer*, int>{&other_secure_, other_secure_before}}) {
      // Starts at this row's first request. Header() gives null for an absent header, so even an
      // empty Cookie line would be caught.
      for (qsizetype i = before; i < other->Requests().size(); ++i) {
        QVERIFY(other->Requests()[i].Header("Cookie").isNull());
        QVERIFY(other->Requests()[i].Header("Authorization").isNull());
      }
    }
    // These texts must match the row names above exactly; if a row is renamed, this check is
    // silently skipped for it.
    if (QTest::currentDataTag() == QByteArrayView("cross-host redirect") ||
        QTest::currentDataTag() == QByteArrayView("cross-origin redirect of the second channel")) {
      // Exactly one request must have reached the other servers, which proves that the header loop
      // above had something to inspect.
      QCOMPARE(other_host_.Requests().size() + other_secure_.Requests().size(),
               other_before + other_secure_before + 1);
    }
  }
  // A whole pass behind the user's proxy: the page and the video go through it (the proxy's
  // credentials to it alone), no_proxy goes past it, and a proxy that refuses or speaks
  // garbage ends the pass with one error that names it and nothing saved.
  void PassesBehindAProxy_data() {
    QTest::addColumn<TestProxy::Mode>("mode");
    QTest::addColumn<bool>("bypassed");  // no_proxy names the server
    QTest::addColumn<QString>("error");  // empty: the file is saved
    QTest::newRow("through the proxy") << TestProxy::Mode::kForward << false << QString();
    QTest::newRow("no_proxy") << TestProxy::Mode::kForward << true << QString();
    QTest::newRow("407") << TestProxy::Mode::kRefuse << false
                         << QStringLiteral("407 Proxy Authentication Required");
    QTest::newRow("garbage") << TestProxy::Mode::kGarbage << false
                             << QStringLiteral("respuesta no válida");
  }

  // Points the environment at a proxy, runs one pass, and reads both logs, the proxy's and the
  // server's, to learn which way the requests went.
  void PassesBehindAProxy() {
    QFETCH(TestProxy::Mode, mode);
    QFETCH(bool, bypassed);
    QFETCH(QString, error);
    TestProxy proxy;
    proxy.SetMode(mode);
    // init() has already built the session by now, so these rows pass only if the proxy variables
    // are read later than its construction.
    ProxyEnvironment environment;
    environment.Set("http_proxy", proxy.Address(QStringLiteral("ana:clave-secreta")));
    // Names the host without a port, which must be enough to cover the server whatever port it
    // listens on.
    if (bypassed) environment.Set("no_proxy", QStringLiteral("127.0.0.1"));
    const QByteArray video = TestHttpServer::PatternBytes(0, kVideoBytes);
    server_.Route("/proxied", TestHttpResponse::Pattern(kVideoBytes));
    server_.Route("/watch?v=proxiedpass",
                  TestHttpResponse::Ok(WatchPage(server_.Url(""), server_.Url("/proxied"))));
    // Serves two checks: the scan for leaked proxy credentials starts here, and in the failing
    // rows the count must not move.
    const qsizetype origin_before = server_.Requests().size();
    session_->SetPageAddress(server_.Url("/watch?v=proxiedpass"));
    session_->RequestDownload();
    QTRY_VERIFY_WITH_TIMEOUT(!session_->PassRunning(), 15000);

    const QStringList files = QDir(DownloadFolder()).entryList(QDir::Files | QDir::Hidden);
    for (qsizetype i = origin_before; i < server_.Requests().size(); ++i)
      QVERIFY(server_.Requests()[i].Header("Proxy-Authorization").isNull());
    if (error.isEmpty()) {
      QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
      QCOMPARE(files.size(), 1);
      QFile file(DownloadFolder() + u'/' + files.front());
      QVERIFY(file.open(QIODevice::ReadOnly));
      QVERIFY(file.readAll() == video);
      // The page and the video, each once, through the proxy or past it.
      QCOMPARE(proxy.Heads().size(), bypassed ? 0 : 2);
      for (const QByteArray& head : proxy.Heads()) {
        QVERIFY2(head.startsWith("GET " + server_.Url("/").toUtf8()), head.constData());
        QVERIFY(head.contains("\r\nProxy-Authorization: Basic " +
                              QByteArray("ana:clave-secreta").toBase64() + "\r\n"));
      }
    } else {
      QCOMPARE(prompts_.asked().size(), 1);
      const QString text = prompts_.AskedTexts().front();
      QVERIFY2(text.contains(error, Qt::CaseInsensitive), qPrintable(text));
      // The error must name the proxy by address and port so the user knows what to correct, while
      // the next check keeps the password out of the message.
      QVERIFY2(text.contains(QStringLiteral("127.0.0.1:") + QString::number(proxy.Port())),
               qPrintable(text));
      QVERIFY(!text.contains(QStringLiteral("clave-secreta")));
      QVERIFY2(files.isEmpty(), qPrintable(files.join(u' ')));
      // A failing proxy must not make the pass fall back to a direct connection, so the server
      // sees no new request.
      QCOMPARE(server_.Requests().size(), origin_before);
    }
  }
};

// Runs the tests on a QCoreApplication, so no display is needed. The .moc include that follows is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(FaultMatrixTest)
#include "test_fault_matrix.moc"
