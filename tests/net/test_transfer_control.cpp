#include <sys/resource.h>

#include <QtTest>

#include "common/ansi_text.h"
#include "net/transfer_control.h"
#include "tests/support/test_http_server.h"

namespace {

// Collects what a control reports, reading the body in pieces as it arrives.
class Reader {
 public:
  explicit Reader(TransferControl& control) : control_(control) {
    QObject::connect(&control, &TransferControl::StateChanged, &context_,
                     [this](int state) { states.append(state); });
    // One piece per signal, as a reader that yields between pieces takes them.
    QObject::connect(&control, &TransferControl::BodyBytesAvailable, &context_,
                     [this] { ReadPiece(); });
    QObject::connect(&control, &TransferControl::BodyEnded, &context_, [this] {
      ++ended;
      while (ReadPiece()) {
      }
    });
  }

  // Serves the event loop until the body has ended or the request failed.
  bool Wait() {
    QEventLoop loop;
    QTimer limit;
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    QObject::connect(&control_, &TransferControl::BodyEnded, &loop, &QEventLoop::quit,
                     Qt::QueuedConnection);
    QObject::connect(&control_, &TransferControl::StateChanged, &loop, [&](int state) {
      if (state == TransferControl::kError) loop.quit();
    });
    if (!Done()) {
      limit.start(20000);
      loop.exec();
    }
    return Done();
  }

  bool Done() const { return ended > 0 || states.contains(TransferControl::kError); }

  QList<int> states;
  QByteArray body;
  int ended = 0;
  qsizetype largest_piece = 0;

 private:
  bool ReadPiece() {
    const QByteArray piece = control_.GetChunkBytes(1024);
    largest_piece = qMax(largest_piece, piece.size());
    body += piece;
    return !piece.isEmpty();
  }

  TransferControl& control_;
  QObject context_;
};

[[maybe_unused]] long PeakMemoryKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// A port nobody listens on: a server's port, closed again.
QByteArray AllBytes() {
  QByteArray bytes;
  for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
  return bytes;
}

}  // namespace

class TransferControlTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void BodyArrivesWholeInPieces_data();
  void BodyArrivesWholeInPieces();
  void TextChunksHaveOneCharacterPerByte();
  void ExtraHeadersReachTheWireExactly_data();
  void ExtraHeadersReachTheWireExactly();
  void PostSendsBodyBytes_data();
  void PostSendsBodyBytes();
  void TransportFailuresReportError_data();
  void TransportFailuresReportError();
  void CancelStopsTheBody();
  void NewExecuteReplacesRunningRequest();
  void OpenUrl_data();
  void OpenUrl();
  void Redirects_data();
  void Redirects();
  void SecureRedirects();
  void CookiesStayWithTheirHost();
  void VerbatimBlockReachesTheServerExactly_data();
  void VerbatimBlockReachesTheServerExactly();
  void VerbatimAnswers_data();
  void VerbatimAnswers();
  void VerbatimRefusesBrokenBlocks_data();
  void VerbatimRefusesBrokenBlocks();
  void HugeBodyStaysOutOfMemory();

 private:
  TestHttpServer server_;
  TestHttpServer other_host_{QHostAddress(QStringLiteral("127.0.0.2"))};
};

void TransferControlTest::BodyArrivesWholeInPieces_data() {
  QTest::addColumn<TestHttpResponse>("response");
  QTest::addColumn<QByteArray>("body");
  QTest::addColumn<int>("status");
  const QByteArray pattern = TestHttpServer::PatternBytes(0, 5000);
  QTest::newRow("text") << TestHttpResponse::Ok("<html>hola</html>")
                        << QByteArray("<html>hola</html>") << 200;
  QTest::newRow("empty") << TestHttpResponse::Ok({}) << QByteArray() << 200;
  QTest::newRow("every byte value") << TestHttpResponse::Ok(AllBytes()) << AllBytes() << 200;
  QTest::newRow("many pieces") << TestHttpResponse::Pattern(5000).PieceSize(333) << pattern << 200;
  QTest::newRow("chunked") << TestHttpResponse::Pattern(5000).Chunked().PieceSize(700) << pattern
                           << 200;
  QTest::newRow("ended by close") << TestHttpResponse::Pattern(5000).NoLength() << pattern << 200;
  QTest::newRow("error status keeps its body")
      << TestHttpResponse::Status(404, "no existe") << QByteArray("no existe") << 404;
  QTest::newRow("server error") << TestHttpResponse::Status(500, "fallo") << QByteArray("fallo")
                                << 500;
}

void TransferControlTest::BodyArrivesWholeInPieces() {
  QFETCH(TestHttpResponse, response);
  QFETCH(QByteArray, body);
  QFETCH(int, status);
  server_.Route("/body", response.Header("X-Extra", "uno"));
  TransferControl control;
  Reader reader(control);
  control.Execute(server_.Url("/body"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, QList<int>{TransferControl::kResponseCompleted});
  QCOMPARE(reader.ended, 1);
  QCOMPARE(reader.body, body);
  QVERIFY(reader.largest_piece <= 1024);
  QVERIFY(control.AtEnd());
  QCOMPARE(control.StatusCode(), status);
  QCOMPARE(control.GetHeader("x-EXTRA"), QStringLiteral("uno"));
  QCOMPARE(control.GetHeader("X-Absent"), QString());
}

void TransferControlTest::TextChunksHaveOneCharacterPerByte() {
  server_.Route("/text", TestHttpResponse::Ok(AllBytes()));
  TransferControl control;
  QString text;
  bool ended = false;
  connect(&control, &TransferControl::BodyBytesAvailable, this, [&] {
    for (QString c; !(c = control.GetChunk(100)).isEmpty();) text += c;
  });
  connect(&control, &TransferControl::BodyEnded, this, [&] {
    for (QString c; !(c = control.GetChunk(100)).isEmpty();) text += c;
    ended = true;
  });
  control.Execute(server_.Url("/text"));
  QTRY_VERIFY(ended);
  QCOMPARE(text, FromAnsi(AllBytes()));
}

void TransferControlTest::ExtraHeadersReachTheWireExactly_data() {
  QTest::addColumn<QString>("block");
  QTest::addColumn<QByteArrayList>("lines");   // each must be a whole line of the request
  QTest::addColumn<QByteArrayList>("absent");  // no header line may begin with these
  QTest::newRow("login block")
      << QStringLiteral(
             "\r\nUser-Agent: Kelvaro\r\nContent-Type: application/x-www-form-urlencoded")
      << QByteArrayList{"User-Agent: Kelvaro", "Content-Type: application/x-www-form-urlencoded",
                        "Accept-Encoding: identity"}
      << QByteArrayList{};
  QTest::newRow("value bytes kept")
      << QStringLiteral("\r\nX-Value:   a  b ;c=\"d\"  \r\nX-Ansi: Año €")
      << QByteArrayList{"X-Value: a  b ;c=\"d\"  ", "X-Ansi: A\xF1o \x80"} << QByteArrayList{};
  QTest::newRow("caller overrides encoding")
      << QStringLiteral("\r\nAccept-Encoding: gzip") << QByteArrayList{"Accept-Encoding: gzip"}
      << QByteArrayList{"Accept-Encoding: identity"};
  QTest::newRow("repeated names joined")
      << QStringLiteral("\r\nPragma: xPlayStrm=1\r\n  Pragma: client-id=1041810253")
      << QByteArrayList{"Pragma: xPlayStrm=1, client-id=1041810253"} << QByteArrayList{};
  QTest::newRow("empty and malformed lines skipped")
      << QStringLiteral("\r\n\r\nNoColon\r\n: nameless\r\nBad Name: x\r\nX-Good: 1")
      << QByteArrayList{"X-Good: 1"} << QByteArrayList{"NoColon", ":", "Bad Name"};
  QTest::newRow("lone LF cannot add a line")
      << QStringLiteral("\r\nX-A: 1\nInjected: yes\r\nX-B: 2") << QByteArrayList{"X-B: 2"}
      << QByteArrayList{"Injected", "X-A"};
  QTest::newRow("lone CR cannot add a line")
      << QStringLiteral("\r\nX-A: 1\rInjected: yes") << QByteArrayList{}
      << QByteArrayList{"Injected", "X-A"};
}

void TransferControlTest::ExtraHeadersReachTheWireExactly() {
  QFETCH(QString, block);
  QFETCH(QByteArrayList, lines);
  QFETCH(QByteArrayList, absent);
  const int before = server_.Requests().size();
  TransferControl control;
  control.Execute(server_.Url("/headers"), "GET", QString(), block);
  QVERIFY(server_.WaitForRequests(before + 1));
  const QByteArray head = server_.Requests().at(before).head;
  QVERIFY2(head.startsWith("GET /headers HTTP/1.1\r\n"), head.constData());
  // Every line ends in CR LF and is one header: nothing was split off a value.
  QByteArrayList head_lines = head.split('\n');
  QCOMPARE(head_lines.takeLast(), QByteArray());
  for (qsizetype i = 0; i < head_lines.size(); ++i) {
    QByteArray& line = head_lines[i];
    QVERIFY2(line.endsWith('\r'), head.constData());
    line.chop(1);
    QVERIFY2(!line.contains('\r') && (i == 0 || line.indexOf(": ") > 0), head.constData());
  }
  for (const QByteArray& line : lines) QVERIFY2(head_lines.contains(line), line.constData());
  for (const QByteArray& line : head_lines) {
    for (const QByteArray& prefix : absent) QVERIFY2(!line.startsWith(prefix), head.constData());
  }
}

void TransferControlTest::PostSendsBodyBytes_data() {
  QTest::addColumn<bool>("as_text");
  QTest::addColumn<QByteArray>("sent");
  QTest::newRow("text goes out as Windows-1252")
      << true << QByteArray("nombre=Jos\xE9&mensaje=ni\xF1o \x80 \r\n fin");
  QTest::newRow("bytes unchanged") << false << AllBytes();
}

void TransferControlTest::PostSendsBodyBytes() {
  QFETCH(bool, as_text);
  QFETCH(QByteArray, sent);
  server_.Route("/post", TestHttpResponse::Ok("recibido"));
  const int before = server_.Requests().size();
  TransferControl control;
  Reader reader(control);
  const QString headers = QStringLiteral("\r\nContent-Type: application/x-www-form-urlencoded");
  if (as_text) {
    control.Execute(server_.Url("/post"), "POST", FromAnsi(sent), headers);
  } else {
    control.Execute(server_.Url("/post"), "POST", sent, headers);
  }
  QVERIFY(reader.Wait());
  QCOMPARE(reader.body, QByteArray("recibido"));
  const TestHttpRequest& request = server_.Requests().at(before);
  QCOMPARE(request.method, QByteArray("POST"));
  QCOMPARE(request.body, sent);
  QCOMPARE(request.Header("Content-Length"), QByteArray::number(sent.size()));
}

void TransferControlTest::TransportFailuresReportError_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<int>("timeout");
  QTest::addColumn<bool>("headers_first");
  QTest::addColumn<QString>("info");
  server_.Route("/cut", TestHttpResponse::Pattern(100000).CloseAfter(30000));
  server_.Route("/cut-chunked", TestHttpResponse::Pattern(100000).Chunked().CloseAfter(30000));
  server_.Route("/silent", TestHttpResponse::Pattern(10).Delay(4000));
  server_.Route("/stall", TestHttpResponse::Pattern(2000).PieceSize(1000).PieceDelay(4000));
  const QString refused = QStringLiteral("http://127.0.0.1:%1/").arg(TestHttpServer::ClosedPort());
  QTest::newRow("refused") << refused << 60 << false << QStringLiteral("rechazó");
  QTest::newRow("cut short of Content-Length")
      << server_.Url("/cut") << 60 << true << QStringLiteral("antes del final");
  QTest::newRow("chunked body cut short")
      << server_.Url("/cut-chunked") << 60 << true << QStringLiteral("antes del final");
  QTest::newRow("no answer within the time-out")
      << server_.Url("/silent") << 1 << false << QStringLiteral("tiempo");
  QTest::newRow("body stalls past the time-out")
      << server_.Url("/stall") << 1 << true << QStringLiteral("tiempo");
  QTest::newRow("not a web address")
      << QStringLiteral("ftp://127.0.0.1/x") << 60 << false << QStringLiteral("no es válida");
  QTest::newRow("empty address") << QString() << 60 << false << QStringLiteral("no es válida");
}

void TransferControlTest::TransportFailuresReportError() {
  QFETCH(QString, address);
  QFETCH(int, timeout);
  QFETCH(bool, headers_first);
  QFETCH(QString, info);
  TransferControl control;
  control.SetRequestTimeout(timeout);
  Reader reader(control);
  control.Execute(address);
  QVERIFY(reader.Wait());
  const QList<int> expected =
      headers_first ? QList<int>{TransferControl::kResponseCompleted, TransferControl::kError}
                    : QList<int>{TransferControl::kError};
  QCOMPARE(reader.states, expected);
  QCOMPARE(reader.ended, 0);
  QVERIFY2(control.ResponseInfo().contains(info), qPrintable(control.ResponseInfo()));
  QVERIFY(control.AtEnd());
  QVERIFY(control.GetChunkBytes(1024).isEmpty());
}

void TransferControlTest::CancelStopsTheBody() {
  server_.Route("/long", TestHttpResponse::Pattern(50 << 20));
  TransferControl control;
  QList<int> states;
  int pieces = 0;
  int ended = 0;
  connect(&control, &TransferControl::StateChanged, this, [&](int state) { states.append(state); });
  connect(&control, &TransferControl::BodyEnded, this, [&] { ++ended; });
  connect(&control, &TransferControl::BodyBytesAvailable, this, [&] {
    ++pieces;
    QCOMPARE(control.GetChunkBytes(1024), TestHttpServer::PatternBytes(0, 1024));
    control.Cancel();
    QVERIFY(control.GetChunkBytes(1024).isEmpty());
    QVERIFY(control.AtEnd());
  });
  control.Execute(server_.Url("/long"));
  QTRY_COMPARE(pieces, 1);
  // Serve the event loop through a whole second request: nothing more may arrive meanwhile.
  server_.Route("/short", TestHttpResponse::Ok("corto"));
  TransferControl second;
  Reader reader(second);
  second.Execute(server_.Url("/short"));
  QVERIFY(reader.Wait());
  QCOMPARE(pieces, 1);
  QCOMPARE(ended, 0);
  QCOMPARE(states, QList<int>{TransferControl::kResponseCompleted});
}

void TransferControlTest::NewExecuteReplacesRunningRequest() {
  server_.Route("/first", TestHttpResponse::Pattern(4000).PieceSize(1000).PieceDelay(200));
  server_.Route("/second", TestHttpResponse::Ok("segundo"));
  TransferControl control;
  Reader reader(control);
  control.Execute(server_.Url("/first"));
  QTRY_VERIFY(!reader.body.isEmpty());
  reader.body.clear();
  reader.states.clear();
  control.Execute(server_.Url("/second"));
  QCOMPARE(control.URL(), server_.Url("/second"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.body, QByteArray("segundo"));
  QCOMPARE(reader.states, QList<int>{TransferControl::kResponseCompleted});
  QCOMPARE(reader.ended, 1);
}

void TransferControlTest::OpenUrl_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<int>("timeout");
  QTest::addColumn<int>("cancel_after_ms");
  QTest::addColumn<bool>("ok");
  QTest::addColumn<QString>("text_or_info");
  server_.Route("/feed", TestHttpResponse::Ok("<title>Canci\xF3n</title>").Chunked().PieceSize(5));
  server_.Route("/big", TestHttpResponse::Pattern(3 << 20));
  server_.Route("/slow", TestHttpResponse::Ok("tarde").Delay(5000));
  server_.Route("/gone", TestHttpResponse::Status(404, "no existe"));
  QTest::newRow("success") << server_.Url("/feed") << 10 << 0 << true
                           << QStringLiteral("<title>Canción</title>");
  QTest::newRow("body larger than the read buffer")
      << server_.Url("/big") << 10 << 0 << true << QString::number(3 << 20);
  QTest::newRow("error status") << server_.Url("/gone") << 10 << 0 << false
                                << QStringLiteral("404 Not Found");
  QTest::newRow("refused")
      << QStringLiteral("http://127.0.0.1:%1/").arg(TestHttpServer::ClosedPort()) << 10 << 0
      << false << QStringLiteral("rechazó");
  QTest::newRow("time limit") << server_.Url("/slow") << 1 << 0 << false
                              << QStringLiteral("tiempo");
  QTest::newRow("cancelled") << server_.Url("/slow") << 10 << 300 << false
                             << QStringLiteral("cancelada");
}

void TransferControlTest::OpenUrl() {
  QFETCH(QString, address);
  QFETCH(int, timeout);
  QFETCH(int, cancel_after_ms);
  QFETCH(bool, ok);
  QFETCH(QString, text_or_info);
  TransferControl control;
  QSignalSpy states(&control, &TransferControl::StateChanged);
  QSignalSpy ended(&control, &TransferControl::BodyEnded);
  int ticks = 0;
  QTimer ticker;
  connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
  ticker.start(10);
  if (cancel_after_ms > 0) QTimer::singleShot(cancel_after_ms, &control, [&] { control.Cancel(); });
  const std::optional<QString> text = control.OpenURL(address, timeout);
  QCOMPARE(text.has_value(), ok);
  if (!ok) {
    QVERIFY2(control.ResponseInfo().contains(text_or_info), qPrintable(control.ResponseInfo()));
    // The window's timers went on while the call waited.
    if (timeout == 1 || cancel_after_ms > 0) QVERIFY(ticks > 0);
  } else if (text->size() == 3 << 20) {
    QCOMPARE(ToAnsi(*text), TestHttpServer::PatternBytes(0, 3 << 20));
  } else {
    QCOMPARE(*text, text_or_info);
  }
  QCOMPARE(states.size(), 0);
  QCOMPARE(ended.size(), 0);
}

void TransferControlTest::Redirects_data() {
  QTest::addColumn<QByteArray>("method");
  QTest::addColumn<int>("status");
  QTest::addColumn<bool>("other_host");
  QTest::addColumn<QByteArray>("method_after");
  QTest::addColumn<bool>("headers_kept");
  const auto row = [](const char* name, QByteArray method, int status, bool other_host,
                      QByteArray method_after, bool kept) {
    QTest::newRow(name) << method << status << other_host << method_after << kept;
  };
  row("same host keeps headers", "GET", 302, false, "GET", true);
  row("other host gets none of them", "GET", 301, true, "GET", false);
  row("303 turns a POST into a GET", "POST", 303, false, "GET", true);
  row("302 turns a POST into a GET", "POST", 302, true, "GET", false);
  row("307 repeats the POST", "POST", 307, false, "POST", true);
  row("308 repeats the POST elsewhere", "POST", 308, true, "POST", false);
}

void TransferControlTest::Redirects() {
  QFETCH(QByteArray, method);
  QFETCH(int, status);
  QFETCH(bool, other_host);
  QFETCH(QByteArray, method_after);
  QFETCH(bool, headers_kept);
  TestHttpServer& target = other_host ? other_host_ : server_;
  const QByteArray path = "/moved-" + QByteArray::number(status) + (other_host ? "-far" : "");
  server_.Route(path, TestHttpResponse::Redirect(status, target.Url("/landed?x=1")));
  target.Route("/landed", TestHttpResponse::Ok("llegada"));
  const int first = server_.Requests().size();
  const int landed = target.Requests().size() + (other_host ? 0 : 1);

  TransferControl control;
  Reader reader(control);
  control.Execute(server_.Url(QString::fromLatin1(path)), QString::fromLatin1(method),
                  QStringLiteral("a=1"),
                  QStringLiteral("\r\nAuthorization: GoogleLogin auth=secreto\r\nX-Token: t"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, QList<int>{TransferControl::kResponseCompleted});
  QCOMPARE(reader.body, QByteArray("llegada"));
  QCOMPARE(control.StatusCode(), 200);
  QCOMPARE(server_.Requests().at(first).Header("X-Token"), QByteArray("t"));

  const TestHttpRequest& after = target.Requests().at(landed);
  QCOMPARE(after.target, QByteArray("/landed?x=1"));
  QCOMPARE(after.method, method_after);
  QCOMPARE(after.body, method_after == "POST" ? QByteArray("a=1") : QByteArray());
  QCOMPARE(after.Header("X-Token").isNull(), !headers_kept);
  QCOMPARE(after.Header("Authorization").isNull(), !headers_kept);
}

void TransferControlTest::SecureRedirects() {
  TestHttpServer secure(QHostAddress::LocalHost, TestHttpServer::Scheme::kHttps);
  secure.Route("/login", TestHttpResponse::Ok("Auth=abc\nYouTubeUser=yo\n"));
  secure.Route("/to-secure", TestHttpResponse::Redirect(302, secure.Url("/login")));
  secure.Route("/to-plain", TestHttpResponse::Redirect(302, server_.Url("/plain")));
  server_.Route("/plain", TestHttpResponse::Ok("inseguro"));
  server_.Route("/upgrade", TestHttpResponse::Redirect(301, secure.Url("/to-secure")));
  const int plain_before = server_.Requests().size();

  TransferControl control;
  Reader upgraded(control);
  control.Execute(server_.Url("/upgrade"), "POST", QStringLiteral("Email=a&Passwd=b"));
  QVERIFY(upgraded.Wait());
  QCOMPARE(upgraded.body, QByteArray("Auth=abc\nYouTubeUser=yo\n"));

  TransferControl refused;
  Reader reader(refused);
  refused.Execute(secure.Url("/to-plain"), "GET", QString(), QStringLiteral("\r\nX-Token: t"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, QList<int>{TransferControl::kError});
  QVERIFY2(refused.ResponseInfo().contains(QStringLiteral("rechazada")),
           qPrintable(refused.ResponseInfo()));
  // Only the first request reached the plain server; the refused redirect never did.
  QCOMPARE(server_.Requests().size(), plain_before + 1);
}

void TransferControlTest::CookiesStayWithTheirHost() {
  server_.Route("/login-redirect", TestHttpResponse::Redirect(302, server_.Url("/home"))
                                       .Header("Set-Cookie", "sid=abc; Path=/")
                                       .Header("Set-Cookie",
                                               "lang=es; Expires=Wed, 01 Jan 2031 "
                                               "00:00:00 GMT; Path=/"));
  server_.Route("/home", TestHttpResponse::Ok("dentro"));
  server_.Route("/leave", TestHttpResponse::Redirect(302, other_host_.Url("/landed")));
  other_host_.Route("/landed", TestHttpResponse::Ok("fuera"));
  const int before = server_.Requests().size();
  const int other_before = other_host_.Requests().size();
  TransferControl control;
  Reader reader(control);
  control.Execute(server_.Url("/login-redirect"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.body, QByteArray("dentro"));
  QCOMPARE(server_.Requests().at(before + 1).Header("Cookie"), QByteArray("sid=abc; lang=es"));

  // The same control later: its cookies go to their host again, and to no other.
  reader.body.clear();
  reader.ended = 0;
  control.Execute(server_.Url("/leave"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.body, QByteArray("fuera"));
  QCOMPARE(server_.Requests().at(before + 2).Header("Cookie"), QByteArray("sid=abc; lang=es"));
  QVERIFY(other_host_.Requests().at(other_before).Header("Cookie").isNull());
}

void TransferControlTest::VerbatimBlockReachesTheServerExactly_data() {
  QTest::addColumn<QString>("block");
  QTest::addColumn<QByteArray>("added");
  // The Windows Media player's block: three lines begin with blanks, one value holds commas.
  QTest::newRow("stream block") << QStringList{"",
                                               "User-Agent: NSPlayer/11.0.6000.6324",
                                               "Accept: */*",
                                               "Pragma: xPlayStrm=1",
                                               "  Pragma: client-id=1041810253",
                                               "   Pragma: stream-switch-entry=ffff:1:0",
                                               "    Pragma: LinkBW=2147483647, AccelBW=2147483647",
                                               "Connection: Close",
                                               "Cookie: name=value"}
                                       .join("\r\n")
                                << QByteArray();
  QTest::newRow("Windows-1252 bytes, no Connection")
      << QStringLiteral("\r\n X-Name:  Año € ") << QByteArray("\r\nConnection: close");
  QTest::newRow("empty block") << QString() << QByteArray("\r\nConnection: close");
}

void TransferControlTest::VerbatimBlockReachesTheServerExactly() {
  QFETCH(QString, block);
  QFETCH(QByteArray, added);
  server_.Route("/stream.asf", TestHttpResponse::Ok("ASF bytes"));
  const int before = server_.Requests().size();
  TransferControl control;
  control.SetVerbatimHeaders(true);
  Reader reader(control);
  control.Execute(server_.Url("/stream.asf?MSWMExt=.asf"), "GET", QString(), block);
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, QList<int>{TransferControl::kResponseCompleted});
  QCOMPARE(reader.body, QByteArray("ASF bytes"));
  QCOMPARE(server_.Requests().size(), before + 1);
  const QByteArray host = server_.Url("").mid(7).toLatin1();
  QCOMPARE(server_.Requests().at(before).head, "GET /stream.asf?MSWMExt=.asf HTTP/1.1\r\nHost: " +
                                                   host + ToAnsi(block) + added + "\r\n");
}

void TransferControlTest::VerbatimAnswers_data() {
  QTest::addColumn<QString>("address");
  QTest::addColumn<int>("timeout");
  QTest::addColumn<QList<int>>("states");
  QTest::addColumn<int>("status");
  QTest::addColumn<QByteArray>("body");  // or a piece of ResponseInfo() after 11
  const QList<int> ok{TransferControl::kResponseCompleted};
  const QList<int> failed{TransferControl::kError};
  const QList<int> cut{TransferControl::kResponseCompleted, TransferControl::kError};
  const QByteArray pattern = TestHttpServer::PatternBytes(0, 3 << 20);
  const auto row = [this](const char* name, const QByteArray& path, const TestHttpResponse& answer,
                          int timeout, QList<int> states, int status, QByteArray body) {
    server_.Route("/raw" + path, answer);
    QTest::newRow(name) << server_.Url("/raw" + QString::fromLatin1(path)) << timeout << states
                        << status << body;
  };
  // Larger than the read buffer, read 1 KiB per signal: the buffer fills and drains often.
  row("Content-Length", "/length", TestHttpResponse::Pattern(3 << 20), 60, ok, 200, pattern);
  row("chunked", "/chunked", TestHttpResponse::Pattern(3 << 20).Chunked().PieceSize(7000), 60, ok,
      200, pattern);
  row("ended by close", "/close", TestHttpResponse::Pattern(3 << 20).NoLength(), 60, ok, 200,
      pattern);
  row("every byte value", "/bytes", TestHttpResponse::Ok(AllBytes()), 60, ok, 200, AllBytes());
  row("error status keeps its body", "/gone", TestHttpResponse::Status(404, "no existe"), 60, ok,
      404, "no existe");
  row("interim answer skipped", "/interim",
      TestHttpResponse::Raw("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 200 OK\r\nX-Extra: uno\r\n"
                            "Content-Length: 4\r\n\r\nlisto"),
      60, ok, 200, "list");
  row("cut short of Content-Length", "/cut", TestHttpResponse::Pattern(100000).CloseAfter(30000),
      60, cut, 200, "antes del final");
  row("chunked body cut short", "/cut-chunked",
      TestHttpResponse::Pattern(100000).Chunked().CloseAfter(30000), 60, cut, 200,
      "antes del final");
  row("bad chunk size", "/bad-chunk",
      TestHttpResponse::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nabc"), 60,
      cut, 200, "no válida");
  // A size is at most 16 hex digits, leading zeros included: one more is refused, not read.
  row("16-digit chunk size", "/chunk-16",
      TestHttpResponse::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "0000000000000003\r\nabc\r\n0\r\n\r\n"),
      60, ok, 200, "abc");
  row("17-digit chunk size", "/chunk-17",
      TestHttpResponse::Raw("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n"
                            "00000000000000003\r\nabc\r\n0\r\n\r\n"),
      60, cut, 200, "no válida");
  row("redirect is not followed", "/moved",
      TestHttpResponse::Redirect(302, server_.Url("/raw/length")), 60, failed, 302,
      "302 Found, y esta petición no sigue redirecciones");
  row("no status line", "/junk", TestHttpResponse::Raw("hola\r\n\r\n"), 60, failed, 0, "no válida");
  row("short status line", "/short", TestHttpResponse::Raw("HTTP/1.1 20\r\n\r\n"), 60, failed, 0,
      "no válida");
  row("closed before any answer", "/nothing", TestHttpResponse::Raw("HTTP/1.1 200"), 60, failed, 0,
      "cerró la conexión");
  row("silence past the time-out", "/silent", TestHttpResponse::Pattern(10).Delay(4000), 1, failed,
      0, "tiempo");
  QTest::newRow("refused")
      << QStringLiteral("http://127.0.0.1:%1/").arg(TestHttpServer::ClosedPort()) << 60 << failed
      << 0 << QByteArray("rechazó");
}

void TransferControlTest::VerbatimAnswers() {
  QFETCH(QString, address);
  QFETCH(int, timeout);
  QFETCH(QList<int>, states);
  QFETCH(int, status);
  QFETCH(QByteArray, body);
  const int before = server_.Requests().size();
  TransferControl control;
  control.SetVerbatimHeaders(true);
  control.SetRequestTimeout(timeout);
  Reader reader(control);
  control.Execute(address, "GET", QString(), QStringLiteral("\r\nAccept: */*"));
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, states);
  QVERIFY(control.AtEnd());
  if (states == QList<int>{TransferControl::kResponseCompleted}) {
    QCOMPARE(reader.ended, 1);
    QCOMPARE(reader.body.size(), body.size());
    QCOMPARE(reader.body, body);
    QCOMPARE(control.StatusCode(), status);
    if (address.endsWith("interim")) QCOMPARE(control.GetHeader("x-extra"), QStringLiteral("uno"));
  } else {
    QCOMPARE(reader.ended, 0);
    QVERIFY2(control.ResponseInfo().contains(QString::fromUtf8(body)),
             qPrintable(control.ResponseInfo()));
  }
  // Nothing was followed: a redirect's target never hears of it.
  if (address.startsWith(server_.Url(""))) QCOMPARE(server_.Requests().size(), before + 1);
}

void TransferControlTest::VerbatimRefusesBrokenBlocks_data() {
  QTest::addColumn<QString>("block");
  QTest::newRow("lone LF") << QStringLiteral("\r\nX-A: 1\nInjected: yes");
  QTest::newRow("lone CR") << QStringLiteral("\r\nX-A: 1\rInjected: yes");
  QTest::newRow("empty line ends the head early")
      << QStringLiteral("\r\nX-A: 1\r\n\r\nGET /other HTTP/1.1");
  QTest::newRow("trailing CR LF") << QStringLiteral("\r\nX-A: 1\r\n");
  QTest::newRow("no CR LF in front") << QStringLiteral("X-A: 1");
}

void TransferControlTest::VerbatimRefusesBrokenBlocks() {
  QFETCH(QString, block);
  const int before = server_.Requests().size();
  TransferControl control;
  control.SetVerbatimHeaders(true);
  Reader reader(control);
  control.Execute(server_.Url("/refused-block"), "GET", QString(), block);
  QVERIFY(reader.Wait());
  QCOMPARE(reader.states, QList<int>{TransferControl::kError});
  QVERIFY2(control.ResponseInfo().contains(QStringLiteral("cabeceras")),
           qPrintable(control.ResponseInfo()));
  // A request that did go out would have arrived by the time a second one is answered.
  server_.Route("/after", TestHttpResponse::Ok("x"));
  TransferControl second;
  Reader after(second);
  second.Execute(server_.Url("/after"));
  QVERIFY(after.Wait());
  QCOMPARE(server_.Requests().size(), before + 1);
  QCOMPARE(server_.Requests().last().target, QByteArray("/after"));
}

void TransferControlTest::HugeBodyStaysOutOfMemory() {
  constexpr qint64 kSize = qint64(1) << 30;
  server_.Route("/huge", TestHttpResponse::Pattern(kSize).PieceSize(256 * 1024));
  TransferControl control;
  control.SetRequestTimeout(0);
  qint64 received = 0;
  bool intact = true;
  // A reader slower than the network, as a disk can be: one piece per signal.
  const auto read_piece = [&] {
    const QByteArray piece = control.GetChunkBytes(64 * 1024);
    intact = intact && piece == TestHttpServer::PatternBytes(received, piece.size());
    received += piece.size();
    return !piece.isEmpty();
  };
  connect(&control, &TransferControl::BodyBytesAvailable, this, read_piece);
  QEventLoop loop;
  connect(&control, &TransferControl::BodyEnded, &loop, [&] {
    while (read_piece()) {
    }
    loop.quit();
  });
  connect(&control, &TransferControl::StateChanged, &loop, [&](int state) {
    if (state == TransferControl::kError) loop.quit();
  });
  control.Execute(server_.Url("/huge"));
  loop.exec();
  QCOMPARE(received, kSize);
  QVERIFY(intact);
#ifndef DUNMORA_SANITIZED
  const long peak_kb = PeakMemoryKb();
  QVERIFY2(peak_kb < 80 * 1024, qPrintable(QStringLiteral("peak %1 KiB").arg(peak_kb)));
#else
  // ASan keeps freed blocks in a quarantine of up to 256 MiB and maps shadow memory, so the
  // process's peak says nothing about what the transfer held; the bytes are checked above.
  qInfo("peak memory not checked in a sanitizer build");
#endif
}

QTEST_GUILESS_MAIN(TransferControlTest)
#include "test_transfer_control.moc"
