// The rules of the login and of the upload request, the checks, the categories and the
// progress figures, without a connection.

#include <QTest>

#include "tests/upload/expected_atom_entry.h"
#include "upload/upload_progress.h"
#include "upload/upload_request.h"

using namespace Qt::StringLiterals;

// Checks the functions that turn what the user typed and what the server answered into requests,
// messages and verdicts, and the object that turns send reports into display text. Nearly all the
// checks are plain calls with fixed input and an exact expected result, so a changed space or line
// end in the output fails a test. A slot ending in _data fills the table for the slot of the same
// name, which Qt Test then runs once per row. The tests share no state and can run in any order.
class UploadRequestTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  // A port of 0 means that the address named no usable one; connect_port is the one really
  // dialled, taken from the scheme in that case. A missing path reads as "/", and the query is
  // held without its question mark.
  void ParsesUrls_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("connect_port");
    QTest::newRow("http, no port")
        << u"http://up.example/feeds/api/users/u/uploads"_s << u"http"_s << u"up.example"_s << 0
        << u"/feeds/api/users/u/uploads"_s << QString() << 80;
    QTest::newRow("https, no port") << u"https://up.example/a"_s << u"https"_s << u"up.example"_s
                                    << 0 << u"/a"_s << QString() << 443;
    // A written port wins over the 443 that https would give.
    QTest::newRow("port and query") << u"https://127.0.0.1:8443/a/b?x=1&y"_s << u"https"_s
                                    << u"127.0.0.1"_s << 8443 << u"/a/b"_s << u"x=1&y"_s << 8443;
    // The unreadable port is dropped from the host as well, which stays "h".
    QTest::newRow("port not a number")
        << u"http://h:xy/p"_s << u"http"_s << u"h"_s << 0 << u"/p"_s << QString() << 80;
    QTest::newRow("no path") << u"http://h"_s << u"http"_s << u"h"_s << 0 << u"/"_s << QString()
                             << 80;
    // Without a slash after it the colon is not taken as the start of a port, so "h:81" stays
    // whole as the host and port 80 is used.
    QTest::newRow("colon but no path")
        << u"h:81"_s << QString() << u"h:81"_s << 0 << u"/"_s << QString() << 80;
    // Only a colon before the first slash can start a port; this one belongs to the path.
    QTest::newRow("colon after the path")
        << u"h/p:1"_s << QString() << u"h"_s << 0 << u"/p:1"_s << QString() << 80;
    QTest::newRow("empty host") << u"http:///p"_s << u"http"_s << QString() << 0 << u"/p"_s
                                << QString() << 80;
  }
  void ParsesUrls() {
    QFETCH(QString, address);
    const UrlParts parts = ParseUrl(address);
    QTEST(parts.scheme, "scheme");
    QTEST(parts.host, "host");
    QTEST(parts.port, "port");
    QTEST(parts.path, "path");
    QTEST(parts.query, "query");
    QTEST(ConnectPort(parts), "connect_port");
  }

  // A given scheme and port are kept. In the account name even the slash is escaped, to %2F, so
  // the name stays a single path segment and "/../" cannot climb out of it.
  void BuildsTheUploadAddress() {
    QCOMPARE(UploadAddress(u"http://127.0.0.1:8080"_s, u"user1"_s),
             u"http://127.0.0.1:8080/feeds/api/users/user1/uploads"_s);
    // A bare host name, as older settings hold, means https.
    QCOMPARE(UploadAddress(u"up.example"_s, u"u"_s),
             u"https://up.example/feeds/api/users/u/uploads"_s);
    // An account name from the server cannot change the request line.
    QCOMPARE(ParseUrl(UploadAddress(u"https://h"_s, u"a b\r\nX: y/../z"_s)).path,
             u"/feeds/api/users/a%20b%0D%0AX%3A%20y%2F..%2Fz/uploads"_s);
  }

  // A CR directly followed by LF is one break, and any other CR or LF is a break of its own. So CR
  // CR LF makes two: the first CR stands alone and the pair after it stays.
  void NormalisesLineEnds_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lone LF") << u"a\nb\n"_s << u"a\r\nb\r\n"_s;
    QTest::newRow("lone CR") << u"a\rb\r"_s << u"a\r\nb\r\n"_s;
    QTest::newRow("CR LF stays") << u"a\r\nb"_s << u"a\r\nb"_s;
    QTest::newRow("LF CR") << u"\n\r"_s << u"\r\n\r\n"_s;
    QTest::newRow("CR CR LF") << u"\r\r\n"_s << u"\r\n\r\n"_s;
    QTest::newRow("none") << u"abc"_s << u"abc"_s;
    QTest::newRow("empty") << QString() << QString();
  }
  void NormalisesLineEnds() {
    QFETCH(QString, text);
    QTEST(NormaliseLineEnds(text), "expected");
  }

  // The language picks the list: Spanish labels for "español" and for an empty name, the bare
  // terms for the two others tried here. A label is looked up only in the list of its own
  // language, and one that is not there gives an empty string. Order is compared too, since the
  // lists must match item by item.
  void ListsCategoriesByLanguage() {
    const QStringList spanish = CategoryItems(u"español"_s);
    QCOMPARE(spanish.size(), 15);
    QCOMPARE(spanish.first(), u"Cine y animación"_s);
    QCOMPARE(spanish.last(), u"Ciencia & Tecnología"_s);
    QCOMPARE(CategoryItems(QString()), spanish);
    QCOMPARE(CategoryTermFor(u"español"_s, u"Viajes & Eventos"_s), u"Travel"_s);
    QCOMPARE(CategoryTermFor(u"español"_s, u"Organizaciones sin fines de lucro y activismo"_s),
             u"Nonprofit"_s);
    const QStringList terms{u"Film"_s,   u"Autos"_s,     u"Music"_s,         u"Animals"_s,
                            u"Sports"_s, u"Travel"_s,    u"Games"_s,         u"Comedy"_s,
                            u"People"_s, u"News"_s,      u"Entertainment"_s, u"Education"_s,
                            u"Howto"_s,  u"Nonprofit"_s, u"Tech"_s};
    for (const QString& language : {u"ingles"_s, u"frances"_s}) {
      QCOMPARE(CategoryItems(language), terms);
      QCOMPARE(CategoryTermFor(language, u"Tech"_s), u"Tech"_s);
    }
    // A Spanish label is no item of the English list, nor a term one of the Spanish.
    QCOMPARE(CategoryTermFor(u"ingles"_s, u"Juego"_s), QString());
    QCOMPARE(CategoryTermFor(u"español"_s, u"Games"_s), QString());
  }

  // Several rows leave later fields empty as well, so the message also proves the order: with
  // everything empty the file is reported first, and a missing category comes before a missing
  // login. Texts need at least three characters: "ab" fails and "abc" passes. An empty message
  // means that all checks passed.
  void ChecksInOrder_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("description");
    QTest::addColumn<QString>("keywords");
    QTest::addColumn<QString>("category");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("message");
    const QString ok = u"abc"_s;
    QTest::newRow("no file") << QString() << QString() << QString() << QString() << QString()
                             << QString() << u"Selecciona un video a subir"_s;
    // A lone "?" stands for a cancelled file choice and must count as no file, though it is not
    // empty.
    QTest::newRow("cancelled choice")
        << u"?"_s << ok << ok << ok << u"Juego"_s << u"t"_s << u"Selecciona un video a subir"_s;
    QTest::newRow("title of two") << u"/v.flv"_s << u"ab"_s << ok << ok << u"Juego"_s << u"t"_s
                                  << u"Falta Titulo"_s;
    QTest::newRow("description of two") << u"/v.flv"_s << ok << u"ab"_s << QString() << QString()
                                        << QString() << u"Falta Descripción"_s;
    QTest::newRow("keywords of two")
        << u"/v.flv"_s << ok << ok << u"ab"_s << u"Juego"_s << u"t"_s << u"Falta Etiquetas"_s;
    QTest::newRow("no category") << u"/v.flv"_s << ok << ok << ok << QString() << QString()
                                 << u"Seleccione una categoria"_s;
    QTest::newRow("logged out") << u"/v.flv"_s << ok << ok << ok << u"Juego"_s << QString()
                                << u"Inicia sesión para subir el video a tu cuenta"_s;
    QTest::newRow("all pass, three characters each")
        << u"/v.flv"_s << ok << ok << ok << u"Juego"_s << u"t"_s << QString();
  }
  void ChecksInOrder() {
    QFETCH(QString, file);
    QFETCH(QString, title);
    QFETCH(QString, description);
    QFETCH(QString, keywords);
    QFETCH(QString, category);
    QFETCH(QString, token);
    // The six fields are all strings set by position, so swapping two would still compile; keep
    // them in the order of the struct.
    QTEST(FirstFailedCheck({file, title, description, keywords, category, token}), "message");
  }

  // Slash, backslash and both angle brackets are dropped, not replaced. The ampersand stays, since
  // the Atom entry escapes it later.
  void FiltersTheFourCharacters() {
    QCOMPARE(FilterUploadText(u"a/b<c>"_s), u"abc"_s);
    QCOMPARE(FilterUploadText(u"<<\\x/>>&"_s), u"x&"_s);
  }

  void WritesTheAtomEntryLineByLine() {
    // The arguments are title, description, category and keywords. Ampersands become entities, ñ
    // becomes the two UTF-8 bytes C3 B1, and the lone line feed in the description becomes CR LF.
    const QByteArray entry = AtomEntry(u"Tom & Jerry ñ"_s, u"una\ndos"_s, u"Travel"_s, u"a&b"_s);
    const QByteArray expected =
        ExpectedAtomEntry("Tom &amp; Jerry \xC3\xB1", "una\r\ndos", "a&amp;b");
    QCOMPARE(entry, expected);
  }

  void CountsTheBodyInContentLength() {
    UploadRequestFields fields;
    fields.path = u"/p"_s;
    fields.host = u"h"_s;
    fields.atom_entry = "<entry/>\r\n";
    fields.file_size = 5'000'000'000LL;  // beyond 32 bits
    const UploadRequest request = BuildUploadRequest(fields);
    // The head holds more than the HTTP header: after the first blank line come the opening
    // boundary and the Atom entry. That part counts towards the body, together with the file,
    // which is in neither head nor tail, and the closing boundary.
    const qsizetype body_start = request.head.indexOf("\r\n\r\n") + 4;
    const qint64 body = request.head.size() - body_start + fields.file_size + request.tail.size();
    QVERIFY(request.head.contains("\r\nContent-Length: " + QByteArray::number(body) + "\r\n"));
    QVERIFY(request.head.mid(body_start).startsWith("--f93dcbA3\r\n"));
    QVERIFY(request.head.endsWith("Content-Transfer-Encoding: binary\r\n\n"));
    QCOMPARE(request.tail, QByteArray("\r\n--f93dcbA3--"));
    // The total adds the HTTP header to the body, so it is larger than Content-Length by
    // body_start bytes.
    QCOMPARE(request.TotalBytes(), body_start + body);
  }

  // Only what would harm the header line is escaped: spaces and colons stay, while line breaks and
  // bytes outside ASCII become percent codes. The percent sign is escaped too, so that a name
  // containing "%0D" cannot be mistaken for an escaped break.
  void KeepsHeaderLinesWhole_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("slug");
    QTest::newRow("plain") << u"clip one.flv"_s << QByteArray("clip one.flv");
    QTest::newRow("UTF-8") << u"ñ.mp4"_s << QByteArray("%C3%B1.mp4");
    QTest::newRow("percent") << u"100%.avi"_s << QByteArray("100%25.avi");
    QTest::newRow("line break") << u"a\r\nX-Evil: 1.flv"_s << QByteArray("a%0D%0AX-Evil: 1.flv");
  }
  void KeepsHeaderLinesWhole() {
    QFETCH(QString, name);
    QTEST(SlugValue(name), "slug");
    UploadRequestFields fields;
    fields.slug_name = name;
    fields.auth_token = u"tok\r\nX-Evil: 2"_s;
    fields.client_id = u"id\n"_s;
    const QByteArray head = BuildUploadRequest(fields).head;
    const QByteArray header = head.left(head.indexOf("\r\n\r\n"));
    // Ten lines have nine breaks between them, as the cut leaves out the last. One break let
    // through from a field would raise a count; CR and LF are counted apart because the client id
    // carries a lone LF.
    QCOMPARE(header.count('\n'), 9);
    QCOMPARE(header.count('\r'), 9);
  }

  // Form encoding writes a space as a plus sign, so a real plus must become %2B or the password
  // would change on the way. Empty fields still send their keys, and the header text starts with a
  // line break but ends without one.
  void EncodesTheLoginForm() {
    QCOMPARE(LoginBody(u"yo@example.com"_s, u"a&b=c+d%e ñ"_s),
             QByteArray("Email=yo%40example.com&Passwd=a%26b%3Dc%2Bd%25e+%C3%B1"
                        "&service=youtube&source=brisol"));
    QCOMPARE(LoginBody(QString(), QString()),
             QByteArray("Email=&Passwd=&service=youtube&source=brisol"));
    QCOMPARE(LoginHeaders(),
             u"\r\nUser-Agent: Kelvaro\r\nContent-Type: application/x-www-form-urlencoded"_s);
  }

  // The lines may come in any order, with LF or CR LF, and unknown ones are skipped. Both Auth and
  // YouTubeUser are required: if one is missing the reply fails and the other is not handed out
  // either.
  void ReadsTheLoginReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("token");
    QTest::addColumn<QString>("account");
    QTest::newRow("two lines") << u"Auth=TOK\nYouTubeUser=user1\n"_s << true << u"TOK"_s
                               << u"user1"_s;
    QTest::newRow("among others, CR LF")
        << u"SID=s\r\nLSID=l\r\nAuth=TOK\r\nYouTubeUser=user1\r\n"_s << true << u"TOK"_s
        << u"user1"_s;
    QTest::newRow("no final line feed") << u"YouTubeUser=u\nAuth=T"_s << true << u"T"_s << u"u"_s;
    QTest::newRow("no Auth") << u"YouTubeUser=user1\n"_s << false << QString() << QString();
    QTest::newRow("no user") << u"Auth=TOK\n"_s << false << QString() << QString();
    QTest::newRow("refusal") << u"Error=BadAuthentication\n"_s << false << QString() << QString();
  }
  void ReadsTheLoginReply() {
    QFETCH(QString, reply);
    const LoginReply parsed = ParseLoginReply(reply);
    QTEST(parsed.ok, "ok");
    QTEST(parsed.token, "token");
    QTEST(parsed.account, "account");
  }

  // Either sign is enough for success: a 201 status, or a player address even with no status line.
  // Without a player the address comes from the Location header. A failure gives the text of the
  // code element, or an empty code if there is none.
  void EvaluatesTheReply_data() {
    QTest::addColumn<QString>("reply");
    QTest::addColumn<bool>("succeeded");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("code");
    QTest::newRow("created with player")
        << u"HTTP/1.1 201 Created\r\nContent-Type: application/atom+xml\r\n\r\n<entry>"
           u"<media:player url='http://www.youtube.com/watch?v=abc'/></entry>"_s
        << true << u"http://www.youtube.com/watch?v=abc"_s << QString();
    QTest::newRow("player only") << u"<media:player url='http://v/x'/>"_s << true << u"http://v/x"_s
                                 << QString();
    QTest::newRow("created without player")
        << u"HTTP/1.1 201 Created\r\nLocation: http://up/feeds/e1\r\n\r\n"_s << true
        << u"http://up/feeds/e1"_s << QString();
    QTest::newRow("error with code")
        << u"HTTP/1.1 400 Bad Request\r\n\r\n<errors><error><code>InvalidToken</code></error>"_s
        << false << QString() << u"InvalidToken"_s;
    QTest::newRow("nothing") << u"HTTP/1.1 500 Oops\r\n\r\n"_s << false << QString() << QString();
  }
  void EvaluatesTheReply() {
    QFETCH(QString, reply);
    const ReplyVerdict verdict = EvaluateReply(reply);
    QTEST(verdict.succeeded, "succeeded");
    QTEST(verdict.address, "address");
    QTEST(verdict.error_code, "code");
  }

  // Scripted progress reports of one upload of 100 kb, then a second upload.
  void ComputesTheProgress() {
    // Before the first upload the display has starting values that no calculation gives: 100 %
    // with nothing sent, a bar of 15 and a space at the end of the text.
    UploadProgress progress;
    QCOMPARE(progress.SentText(), u"0 kb / 0 kb "_s);
    QCOMPARE(progress.PercentText(), u"100 %"_s);
    QCOMPARE(progress.BarTwips(), 15);
    QCOMPARE(progress.SpeedText(), u"0 kb/seg"_s);
    // No speed measured yet: the first 10 s of the first upload read 00 seg.
    QCOMPARE(progress.TimeLeftText(), u"00 seg"_s);

    progress.Begin();
    // The first report after Begin() sets the total from sent plus waiting. Later reports keep it:
    // the third one adds up to only 50 kb, yet the text still says 100 kb.
    progress.OnSendProgress(0, 100 * 1024);
    QCOMPARE(progress.TotalKb(), 100);
    QCOMPARE(progress.SentText(), u"0 kb / 100 kb"_s);
    QCOMPARE(progress.PercentText(), u"0 %"_s);
    QCOMPARE(progress.BarTwips(), 0);
    QCOMPARE(progress.TimeLeftText(), u"00 seg"_s);

    // The first argument is what went out since the last report, not a running sum.
    progress.OnSendProgress(50 * 1024, 50 * 1024);
    QCOMPARE(progress.SentText(), u"50 kb / 100 kb"_s);
    QCOMPARE(progress.PercentText(), u"50 %"_s);
    QCOMPARE(progress.BarTwips(), 2017);

    // 24.5 kb waiting: 75 kb sent; 24.5 rounds to the even 24.
    progress.OnSendProgress(25 * 1024 + 512, 24 * 1024 + 512);
    QCOMPARE(progress.SentText(), u"75 kb / 100 kb"_s);
    QCOMPARE(progress.BarTwips(), 3026);
    QCOMPARE(progress.RemainingKb(), 24);
    // 0 + 50 + 25.5 -> 76 kb since the last tick; 7.6 -> 8 kb/seg; 24 / 8 -> 3 s.
    progress.OnSpeedTick();
    QCOMPARE(progress.SpeedKbps(), 8);
    QCOMPARE(progress.SpeedText(), u"8 kb/seg"_s);
    QCOMPARE(progress.TimeLeftText(), u"03 seg"_s);

    // The next upload shows a fresh window but keeps the measured speed for its time left.
    progress.Begin();
    QCOMPARE(progress.SpeedText(), u"0 kb/seg"_s);
    QCOMPARE(progress.BarTwips(), 15);
    // At the kept 8 kb/seg, 4882812 kb take 610351.5 s: 169 hours are 608400 s, 32 minutes 1920 s,
    // and 31 s remain with the half dropped. Hours run on past 24.
    progress.OnSendProgress(0, 5'000'000'000LL);  // 4882812.5 kb: halves go to even
    QCOMPARE(progress.SentText(), u"0 kb / 4882812 kb"_s);
    QCOMPARE(progress.TimeLeftText(), u"169:32:31"_s);
  }

  // Percentage and bar are shares of the total, so a total of 0 must be caught before dividing;
  // both then read 0, even once nothing is waiting.
  void ShowsNothingWithoutATotal() {
    UploadProgress progress;
    progress.Begin();
    progress.OnSendProgress(100, 100);  // 0.1 kb rounds to a total of 0
    QCOMPARE(progress.PercentText(), u"0 %"_s);
    QCOMPARE(progress.BarTwips(), 0);
    progress.OnSendProgress(100, 0);
    QCOMPARE(progress.PercentText(), u"0 %"_s);
  }
};

QTEST_GUILESS_MAIN(UploadRequestTest)
#include "test_upload_request.moc"
