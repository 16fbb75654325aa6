// The login and the upload against servers of the test on 127.0.0.1, over TLS under a
// throwaway certificate authority named by the setting, and in the clear.

#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>
#include <QHash>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include "common/paths.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"
#include "tests/support/test_proxy.h"
#include "tests/upload/expected_atom_entry.h"
#include "upload/login_session.h"
#include "upload/upload_sender.h"
#include "upload/upload_session.h"

using namespace Qt::StringLiterals;

// Runs the login and upload sessions against small servers inside the test process and checks the
// bytes they send, the messages they show and the state they end in. A typical case sets a route
// on a server, builds a Program whose hosts table points at it, fills the form, starts the upload
// and lets the event loop run until the session is editable again and has shown a prompt. The
// outcome is then read from three places: the server's recorded requests, the prompts and the
// session's own fields. The temporary folder, certificate authority and small video are made once
// and shared by the cases. The last case also scans the process's own memory for leftover copies
// of secrets.
Q_DECLARE_METATYPE(TestHttpResponse)

namespace {

// The user name in this path is the one FillFormKeepingToken hands to LoggedIn. Change one without
// the other and the uploads no longer hit the route.
const QString kUploadPath = u"/feeds/api/users/user1/uploads"_s;
// Shown when the server refuses the upload or stays silent too long. After a refusal that names an
// error code it comes second, behind the prompt with the code; a connection that breaks off gives
// kLost instead.
const QString kFailed =
    u"Error en subir verifica los datos introducidos, si el video no lo sube mandame un correo "
    u"con los pasos que has seguido"_s;
const QString kLost = u"Se perdió la conexión con el servidor"_s;
const QString kConnectionTitle = u"Verifica que el video se haya subido en tu cuenta."_s;
// The length is given because the data holds a zero byte: measured as a C string it would end
// after the five letters, and the three bytes that show the body is sent as binary would be lost.
const QByteArray kVideo("VIDEO\x00\x01\xFF", 8);

// What a program run gives the upload, its host settings from a table.
using Program = TableContext;

// Answers nothing, and closes once the whole request is in.
class ClosingServer : public QTcpServer {
 public:
  ClosingServer() {
    connect(this, &QTcpServer::newConnection, this, [this] {
      QTcpSocket* socket = nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [socket] {
        // The two dashes after the boundary stand only at the very end of the body, so the
        // boundary lines that open the parts do not trigger the close. Nothing has been written by
        // then, so the client sees an orderly end without a single byte of reply.
        if (socket->readAll().endsWith("--f93dcbA3--")) socket->disconnectFromHost();
      });
    });
    // Port 0 lets the system pick a free port, which the test reads back with serverPort().
    listen(QHostAddress::LocalHost, 0);
  }
};

// Answers the whole request with `answer` and keeps the connection open; records in `events`
// when it answered and, once the client has closed, how many prompts had been shown by then.
class HoldingServer : public QTcpServer {
 public:
  // The answer is copied into the handlers, but the prompts are held by reference and read when
  // the client closes, so they must outlive this server. The test that uses it declares its
  // Program first for that reason.
  HoldingServer(const QByteArray& answer, const ScriptedPrompts& prompts) {
    connect(this, &QTcpServer::newConnection, this, [this, answer, &prompts] {
      QTcpSocket* socket = nextPendingConnection();
      connect(socket, &QTcpSocket::readyRead, socket, [this, socket, answer] {
        if (!socket->readAll().endsWith("--f93dcbA3--")) return;
        socket->write(answer);
        events << u"answered"_s;
      });
      // The prompts are counted at the moment of the close, not at the end of the test. That fixes
      // the order: a close before the messages would record 0 or 1 instead of 2.
      connect(socket, &QTcpSocket::disconnected, socket, [this, &prompts] {
        events << u"client closed after %1 prompts"_s.arg(prompts.asked().size());
      });
    });
    listen(QHostAddress::LocalHost, 0);
  }
  QStringList events;
};

// A port nobody listens on: a server's port, closed again.

// A secret the test never holds whole: each byte is kept XOR kMask, so that a scan of the
// process's memory finds only the program's copies.
constexpr char kMask = 0x5A;
// Built straight from the bytes given: a copy of a plain secret on the way would stay behind in
// a freed block, where an allocator that does not reuse it at once (the sanitizer's) finds it.
QByteArray Masked(QByteArrayView plain) {
  // XOR with the same mask undoes itself, so this function also unmasks: Masked(Masked(x)) is x
  // again. The letter p, 0x70, is kept as 0x2A, and masking 0x2A gives 0x70. The memory test
  // relies on this to build the plain token for the server's reply.
  QByteArray out(plain.size(), Qt::Uninitialized);
  for (qsizetype i = 0; i < plain.size(); ++i) out[i] = static_cast<char>(plain[i] ^ kMask);
  return out;
}

// The text of the unmasked `masked`, with no plain copy on the way.
QString UnmaskedText(const QByteArray& masked) {
  QString out(masked.size(), Qt::Uninitialized);
  // The cast to uchar keeps the result between 0 and 255, so each byte becomes the character of
  // the same number. This equals the UTF-8 reading only for ASCII, which the secrets here are.
  for (qsizetype i = 0; i < masked.size(); ++i) out[i] = QChar(uchar(masked[i] ^ kMask));
  return out;
}

// How often the unmasked `masked` stands in the writable memory of this process. The scan
// allocates nothing, so that it does not reuse a freed block that still holds a copy; it reads
// through a mapping of its own, which it leaves out. A process that is not dumpable cannot
// open its own /proc/self/mem unless it runs as root, so it is made dumpable for the scan alone.
int CountInOwnMemory(const QByteArray& masked) {
  // The flag is remembered and put back at the end because the caller checks it as well: the
  // program itself switches it while it holds a secret, and the scan must leave no trace in that.
  const int dumpable = prctl(PR_GET_DUMPABLE, 0, 0, 0, 0);
  prctl(PR_SET_DUMPABLE, 1, 0, 0, 0);
  constexpr size_t kPiece = 1 << 20;
  constexpr size_t kMaps = 1 << 20;
  // One mapping serves both purposes: the first MiB receives the memory being scanned, the second
  // the text of the process's map. Coming straight from the kernel, it takes no block from the
  // heap.
  void* mapped =
      mmap(nullptr, kPiece + kMaps, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED) return -1;
  char* const piece = static_cast<char*>(mapped);
  char* const maps = piece + kPiece;
  size_t maps_size = 0;
  const int maps_fd = open("/proc/self/maps", O_RDONLY);
  // The kernel hands out the map in portions, so reading goes on until a read gives 0. Starting
  // with got at 1 only lets the loop begin; a read error counts as 0 and ends it too. One byte of
  // the buffer is kept free for the terminating zero.
  for (ssize_t got = 1; maps_fd >= 0 && got > 0 && maps_size < kMaps - 1; maps_size += got)
    got = qMax<ssize_t>(0, read(maps_fd, maps + maps_size, kMaps - 1 - maps_size));
  if (maps_fd >= 0) close(maps_fd);
  maps[maps_size] = '\0';
  const int mem = open("/proc/self/mem", O_RDONLY);
  const auto own = reinterpret_cast<unsigned long>(piece);
  const auto size = static_cast<unsigned long>(masked.size());
  // -1 means that the scan could not run. It must differ from 0, or a test that expects no copies
  // would pass without having looked.
  int found = mem < 0 || maps_size == 0 ? -1 : 0;
  for (char* line = maps; found >= 0 && *line != '\0';) {
    char* const next_line = strchr(line, '\n');
    unsigned long begin = 0;
    unsigned long end = 0;
    char perms[5] = {};
    // Only mappings that are both readable and writable count. String literals, such as those the
    // secrets are built from, stand in read-only data and would otherwise be found each time.
    const bool writable =
        sscanf(line, "%lx-%lx %4s", &begin, &end, perms) == 3 && perms[0] == 'r' && perms[1] == 'w';
    // The step to the next line comes before the checks below, so that their `continue` moves on
    // rather than reading the same line for ever.
    line = next_line == nullptr ? line + strlen(line) : next_line + 1;
    // The scan's own mapping holds whatever piece was read last. Scanning it would count a copy a
    // second time.
    if (!writable || (begin <= own && own < end)) continue;
#ifdef DUNMORA_SANITIZED
    // AddressSanitizer's shadow of x86-64 (terabytes, mostly unmapped); the heap lies outside.
    if (begin >= 0x7fff8000UL && end <= 0x10007fff8000UL) continue;
#endif
    // Pieces overlap by the needle's length less one, so that none is missed at a seam.
    for (unsigned long from = begin; from + size <= end; from += kPiece - size + 1) {
      const ssize_t got =
          pread(mem, piece, qMin<unsigned long>(kPiece, end - from), static_cast<off_t>(from));
      // A failed or very short read gives up on this mapping and goes on to the next. The size is
      // cast to a signed type because -1 compared with an unsigned number would look huge and pass
      // as a full read.
      if (got < static_cast<ssize_t>(size)) break;
      for (ssize_t at = 0; at + masked.size() <= got; ++at) {
        // The needle is unmasked one byte at a time within the comparison. Unmasking it into a
        // buffer first would put a plain copy into the very memory being searched.
        qsizetype i = 0;
        while (i < masked.size() && piece[at + i] == static_cast<char>(masked[i] ^ kMask)) ++i;
        if (i == masked.size()) ++found;
      }
    }
  }
  if (mem >= 0) close(mem);
  munmap(mapped, kPiece + kMaps);
  prctl(PR_SET_DUMPABLE, dumpable, 0, 0, 0);
  return found;
}

// The UTF-16 form of `masked`, still masked.
QByteArray MaskedUtf16(const QByteArray& masked) {
  QByteArray out;
  // ASCII text in little-endian UTF-16 has a zero byte after each character, and a masked zero is
  // kMask itself. The letter t, 74 00 in memory, becomes 2E 5A.
  for (const char c : masked) out.append(c).append(static_cast<char>(kMask));
  return out;
}

// Only the value 1 counts as dumpable; 0 and the kernel's root-only setting 2 both give false, and
// so does a failed call.
bool Dumpable() { return prctl(PR_GET_DUMPABLE, 0, 0, 0, 0) == 1; }

}  // namespace

// Qt Test runs the private slots as cases, one run per row where a slot of the same name ending in
// _data supplies rows. The helpers above the slots section are left out of that, so a new helper
// belongs there too.
class UploadSessionTest : public QObject {
  Q_OBJECT

 private:
  // Holds the authority's files and the videos the cases write, and is deleted with its content
  // when the test object goes. The cases share it, so each needs file names of its own.
  QTemporaryDir dir_;
  ThrowawayCa ca_;
  QString video_;

  // A form that passes the six checks, logged in as user1, timers short.
  void FillForm(Program& program, UploadSession& session, const QString& upload_host) {
    // Kept apart from the rest of the form for the memory test, which must go on with the token
    // its login received. Setting a token here would replace that one.
    program.values.SetAuthToken(u"TOKEN"_s);
    FillFormKeepingToken(program, session, upload_host);
  }
  void FillFormKeepingToken(Program& program, UploadSession& session, const QString& upload_host) {
    program.hosts.insert(u"hosts/UploadHost"_s, upload_host);
    program.hosts.insert(u"services/UploadClientId"_s, u"client-id"_s);
    program.hosts.insert(u"services/UploadDeveloperKey"_s, u"dev-key"_s);
    // The times are in milliseconds. A test that needs other limits must call SetTimings after
    // filling the form, since this call would overwrite them.
    session.SetTimings({10000, 1000, 300, 5000});
    session.LoggedIn(u"user1"_s);
    session.ShowChosenFile(video_);
    // The title, description and keywords carry an ampersand, letters outside ASCII and a line
    // break, so that a request that compares equal also proves the XML escaping, the UTF-8 and the
    // change of line ends.
    session.SetTitle(u"Tom & Jerry ñ"_s);
    session.SetDescription(u"línea 1\nlínea 2"_s);
    session.SetKeywords(u"gato & ratón"_s);
    session.ChooseCategory(u"Viajes & Eventos"_s);
  }

  // Runs until the upload has ended and its messages are out.
  static bool WaitForEnd(Program& program, UploadSession& session, int timeout_ms = 10000) {
    QSignalSpy done(&program.values, &ProgramValues::Changed);
    // The session is in kEditing before it starts as well as after it ends, so the state alone
    // proves nothing; a shown prompt tells the two apart. This works only if no prompt was shown
    // before the upload. Waiting this way also runs the event loop, which the servers in this
    // process need to accept and answer.
    return QTest::qWaitFor(
        [&] {
          return session.CurrentState() == UploadSession::State::kEditing &&
                 !program.values.UploadInProgress() && !program.prompts.asked().isEmpty();
        },
        timeout_ms);
  }

  // Uploads to `upload_host` with only the answer's own end ending it (the reply wait and the
  // silence limit a minute away); true once the upload has ended and its messages are out.
  bool UploadEndedByItsAnswer(Program& program, UploadSession& session,
                              const QString& upload_host) {
    FillForm(program, session, upload_host);
    // Must follow FillForm, which sets the short limits. With both limits at 60 s and WaitForEnd
    // giving up after 10 s, a session that needs a timer to notice the end of the answer fails the
    // test.
    session.SetTimings({10000, 1000, 60000, 60000});
    session.StartUpload();
    return WaitForEnd(program, session);
  }

 private Q_SLOTS:
  // Qt Test calls this before the other slots and runs none of them if a check here fails.
  void initTestCase() {
    QVERIFY(dir_.isValid());
    ca_ = MakeThrowawayCa(dir_.path());
    QVERIFY(ca_.ok);
    // The letter outside ASCII has a purpose: the Slug header must carry it percent-encoded as
    // %C3%B1, while the caption shows it as it is.
    video_ = dir_.filePath(u"clip ñ.flv"_s);
    QFile video(video_);
    QVERIFY(video.open(QIODevice::WriteOnly));
    video.write(kVideo);
  }

  void SendsTheRequestByteForByteOverVerifiedTls() {
    TestHttpServer server(ca_.server_tls);
    // This answer has neither a Content-Length nor chunks, so its head does not say where the body
    // ends. Answers with proper framing have tests of their own below.
    server.Route(kUploadPath.toLatin1(),
                 TestHttpResponse::Raw("HTTP/1.1 201 Created\r\nContent-Type: text/xml\r\n\r\n"
                                       "<entry><media:player url='http://www.youtube.com/"
                                       "watch?v=abc'/></entry>"));
    Program program;
    program.hosts.insert(u"services/UploadCaFile"_s, ca_.ca_file);
    UploadSession session(program.context);
    FillForm(program, session, server.Url(QString()));
    bool in_progress_while_shown = false;
    // The flag is sampled while the signal is being delivered. Read after WaitForEnd it would be
    // false again and say nothing about the moment the upload was shown.
    connect(&session, &UploadSession::UploadShown, this,
            [&] { in_progress_while_shown = program.values.UploadInProgress(); });
    QSignalSpy shown(&session, &UploadSession::UploadShown);
    QSignalSpy ended(&session, &UploadSession::UploadEnded);

    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));

    QCOMPARE(shown.size(), 1);
    QCOMPARE(ended.size(), 1);
    QVERIFY(in_progress_while_shown);
    QCOMPARE(session.ProgressCaption(), u"Subiendo Tom & Jerry ñ"_s);
    QCOMPARE(server.Requests().size(), 1);
    const TestHttpRequest& request = server.Requests().first();
    // Written out by hand and compared whole, so that line ends count as well: a part's headers
    // close with a carriage return, a line feed and one more bare line feed, while the boundaries
    // use full pairs. The description's single line feed arrives as a pair.
    const QByteArray body =
        "--f93dcbA3\r\n"
        "Content-Type: application/atom+xml; charset=UTF-8\r\n\n" +
        ExpectedAtomEntry("Tom &amp; Jerry \xC3\xB1", "l\xC3\xADnea 1\r\nl\xC3\xADnea 2",
                          "gato &amp; rat\xC3\xB3n") +
        "\r\n"
        "--f93dcbA3\r\n"
        "Content-Type: application/octet-stream\r\n"
        "Content-Transfer-Encoding: binary\r\n\n" +
        kVideo + "\r\n--f93dcbA3--";
    // The order of the headers is part of the check, and Host carries no port although the server
    // listens on a random one. The length is taken from the expected body above, so a wrong body
    // shows up here first.
    const QByteArray head =
        "POST /feeds/api/users/user1/uploads HTTP/1.1\r\n"
        "Host: 127.0.0.1\r\n"
        "User-Agent: Kelvaro\r\n"
        "X-GData-Client: client-id\r\n"
        "X-GData-Key: key=dev-key\r\n"
        "Authorization: GoogleLogin auth=TOKEN\r\n"
        "Slug: clip %C3%B1.flv\r\n"
        "Content-Type: multipart/related; boundary=\"f93dcbA3\"\r\n"
        "Content-Length: " +
        QByteArray::number(body.size()) +
        "\r\n"
        "Connection: Keep-Alive\r\n";
    QCOMPARE(request.head, head);
    QCOMPARE(request.body, body);

    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"Video Subido con exito, direccion del video: \r\n"
                         u"http://www.youtube.com/watch?v=abc"_s});
    // The address gets its own box and the file box empties; the rest stays as typed.
    QCOMPARE(session.VideoAddress(), u"http://www.youtube.com/watch?v=abc"_s);
    QCOMPARE(session.Description(), u"línea 1\nlínea 2"_s);
    QCOMPARE(session.FilePath(), QString());
    QCOMPARE(session.Title(), u"Tom & Jerry ñ"_s);
    QCOMPARE(session.Category(), u"Viajes & Eventos"_s);
    QCOMPARE(session.Caption(), u"clip ñ.flv"_s);
  }

  void UploadsThroughTheProxy_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https through CONNECT") << true;
  }
  void UploadsThroughTheProxy() {
    QFETCH(bool, tls);
    // Whether the server speaks TLS is settled when it is built, so the optional leaves room to
    // construct it in place one way or the other.
    std::optional<TestHttpServer> server;
    if (tls) {
      server.emplace(ca_.server_tls);
    } else {
      server.emplace();
    }
    server->Route(kUploadPath.toLatin1(),
                  TestHttpResponse::Raw("HTTP/1.1 201 Created\r\n\r\n<entry><media:player "
                                        "url='http://www.youtube.com/watch?v=abc'/></entry>"));
    TestProxy proxy;
    ProxyEnvironment environment;
    // The variable must match the scheme of the upload's address, and both it and the proxy must
    // be in place before the upload starts.
    environment.Set(tls ? "https_proxy" : "http_proxy", proxy.Address(u"ana:s3cret"_s));
    Program program;
    program.hosts.insert(u"services/UploadCaFile"_s, ca_.ca_file);
    UploadSession session(program.context);
    FillForm(program, session, server->Url(QString()));
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));

    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"Video Subido con exito, direccion del video: \r\n"
                         u"http://www.youtube.com/watch?v=abc"_s});
    const QByteArray authority = "127.0.0.1:" + QByteArray::number(server->Port());
    const QByteArray authorization = "Proxy-Authorization: Basic " + "ana:s3cret"_ba.toBase64();
    QCOMPARE(proxy.Heads().size(), 1);
    const QByteArray proxy_head = proxy.Heads().first();
    // In the clear the proxy gets the request itself, with the full address as its target and the
    // credentials directly after the first line. Over TLS it sees only a CONNECT to host and port.
    // The check for the second row stops at that first line, so the one below looks for the
    // credentials anywhere in the head.
    QVERIFY2(proxy_head.startsWith(tls ? "CONNECT " + authority + " HTTP/1.1\r\n"
                                       : "POST http://" + authority + kUploadPath.toLatin1() +
                                             " HTTP/1.1\r\n" + authorization +
                                             "\r\nHost: 127.0.0.1\r\n"),
             proxy_head.constData());
    QVERIFY(proxy_head.contains(authorization + "\r\n"));
    // The origin gets the request it always got, and nothing of the proxy.
    QCOMPARE(server->Requests().size(), 1);
    const TestHttpRequest& request = server->Requests().first();
    QVERIFY(request.head.startsWith("POST " + kUploadPath.toLatin1() +
                                    " HTTP/1.1\r\nHost: 127.0.0.1\r\nUser-Agent: Kelvaro\r\n"));
    QVERIFY(!request.head.contains("Proxy-Authorization"));
    QVERIFY(request.body.endsWith(kVideo + "\r\n--f93dcbA3--"));
  }

  void RefusesACertificateThatDoesNotVerify() {
    TestHttpServer server(ca_.server_tls);
    Program program;  // the throwaway authority is not named
    UploadSession session(program.context);
    FillForm(program, session, server.Url(QString()));
    QSignalSpy shown(&session, &UploadSession::UploadShown);
    session.StartUpload();
    // Checked before the event loop runs again: the button must be off as soon as StartUpload
    // returns, or a second press could start another upload.
    QVERIFY(!session.StartEnabled());
    QVERIFY(WaitForEnd(program, session));
    QCOMPARE(shown.size(), 0);
    // No request may arrive, since it would carry the token to a server whose identity was not
    // proven.
    QCOMPARE(server.Requests().size(), 0);
    QCOMPARE(program.prompts.asked().size(), 1);
    const ScriptedPrompts::Prompt& prompt = program.prompts.asked().first();
    // Only the start is compared, because the reason that follows comes from the TLS library and
    // its wording may vary.
    QVERIFY2(prompt.text.startsWith(u"No se pudo establecer una conexión segura: "),
             qPrintable(prompt.text));
    QCOMPARE(prompt.title, kConnectionTitle);
    QCOMPARE(prompt.icon, UserPrompts::Icon::kWarning);
    QCOMPARE(session.FilePath(), video_);
  }

  void EvaluatesAReplyAtTheEndOfItsBody_data() {
    QTest::addColumn<TestHttpResponse>("answer");
    QTest::addColumn<QString>("address");
    const QByteArray entry =
        "<?xml version='1.0'?><entry><id>1</id>"
        "<media:player url='http://v.example/watch?v=xyz'/></entry>";
    // The address is 28 characters long, so it cannot fit into one piece of 16, nor into the 20 of
    // the next row. A session that judged the reply on its first bytes would find no address or a
    // cut one.
    QTest::newRow("Content-Length, in pieces")
        << TestHttpResponse::Ok(entry).PieceSize(16).PieceDelay(40)
        << u"http://v.example/watch?v=xyz"_s;
    QTest::newRow("chunked") << TestHttpResponse::Ok(entry).Chunked().PieceSize(20)
                             << u"http://v.example/watch?v=xyz"_s;
    // The body names no player, so the address can only come from the Location header.
    QTest::newRow("201 naming its entry in Location")
        << TestHttpResponse::Status(201, "<entry/>")
               .Header("Location", "http://v.example/feeds/entry/7")
        << u"http://v.example/feeds/entry/7"_s;
  }
  void EvaluatesAReplyAtTheEndOfItsBody() {
    QFETCH(TestHttpResponse, answer);
    QFETCH(QString, address);
    TestHttpServer server;
    // The connection stays open after the body: only its framing says the reply is whole.
    server.Route(kUploadPath.toLatin1(), answer);
    Program program;
    UploadSession session(program.context);
    QVERIFY(UploadEndedByItsAnswer(program, session, server.Url(QString())));
    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"Video Subido con exito, direccion del video: \r\n"_s + address});
    QCOMPARE(session.VideoAddress(), address);
    QCOMPARE(session.Description(), u"línea 1\nlínea 2"_s);
    QCOMPARE(session.FilePath(), QString());
  }

  // A refusal is judged when its framing ends, while the server still holds the connection;
  // Timer3 and the silence limit are far out of reach.
  void ShowsARefusalAsSoonAsItsFramingEnds_data() {
    QTest::addColumn<QByteArray>("answer");
    const QByteArray body = "<errors><error><code>InvalidToken</code></error></errors>";
    QTest::newRow("Content-Length")
        << "HTTP/1.1 400 Bad Request\r\nContent-Length: " + QByteArray::number(body.size()) +
               "\r\n\r\n" + body;
    // A chunk's size is written in hexadecimal: the 57 bytes of this body are announced as 39. The
    // chunk of size 0 marks the end of the body.
    QTest::newRow("chunked") << "HTTP/1.1 400 Bad Request\r\nTransfer-Encoding: chunked\r\n\r\n" +
                                    QByteArray::number(body.size(), 16) + "\r\n" + body +
                                    "\r\n0\r\n\r\n";
  }
  void ShowsARefusalAsSoonAsItsFramingEnds() {
    QFETCH(QByteArray, answer);
    Program program;
    HoldingServer server(answer, program.prompts);
    UploadSession session(program.context);
    FillForm(program, session, u"http://127.0.0.1:%1"_s.arg(server.serverPort()));
    // A day is 86400000 ms, well within an int, whose limit is a little under 25 days.
    constexpr int kDay = 24 * 3600 * 1000;
    session.SetTimings({10000, 1000, kDay, kDay});
    session.StartUpload();
    // The second event is the client's own close, as this server never closes first. Waiting for
    // both also gives the session time to show its prompts.
    QVERIFY(QTest::qWaitFor([&] { return server.events.size() == 2; }, 20000));
    QCOMPARE(server.events, (QStringList{u"answered"_s, u"client closed after 2 prompts"_s}));
    QCOMPARE(program.prompts.AskedTexts(),
             (QStringList{u"Codigo de error InvalidToken"_s, kFailed}));
    QCOMPARE(session.CurrentState(), UploadSession::State::kEditing);
    QVERIFY(!program.values.UploadInProgress());
  }

  void ReportsTheServersErrorCode() {
    TestHttpServer server;
    server.Route(kUploadPath.toLatin1(),
                 TestHttpResponse::Raw("HTTP/1.1 401 Unauthorized\r\n\r\n<errors><error><code>"
                                       "InvalidToken</code></error></errors>"));
    Program program;
    UploadSession session(program.context);
    FillForm(program, session, server.Url(QString()));
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    // The code from the reply comes first and the general message second; the file and the texts
    // stay in the form for another try.
    QCOMPARE(program.prompts.AskedTexts(),
             (QStringList{u"Codigo de error InvalidToken"_s, kFailed}));
    QCOMPARE(session.FilePath(), video_);
    QCOMPARE(session.Description(), u"línea 1\nlínea 2"_s);
  }

  void EndsAtOnceWhenTheServerClosesWithoutAReply() {
    ClosingServer server;
    Program program;
    UploadSession session(program.context);
    FillForm(program, session, u"http://127.0.0.1:%1"_s.arg(server.serverPort()));
    // Both limits lie beyond the 20 s this test waits, so only the close of the connection can end
    // the upload in time.
    session.SetTimings({10000, 1000, 60000, 60000});
    QSignalSpy ended(&session, &UploadSession::UploadEnded);
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session, 20000));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(program.prompts.AskedTexts(), QStringList{kLost});
    QCOMPARE(program.prompts.asked().first().title, kConnectionTitle);
    QCOMPARE(program.prompts.asked().first().icon, UserPrompts::Icon::kWarning);
    QCOMPARE(session.FilePath(), video_);
  }

  // A connection that ends inside the answer is a lost connection, not a refusal of the data;
  // a success already in the head still counts.
  void SaysTheConnectionWasLostWithinTheAnswer_data() {
    QTest::addColumn<TestHttpResponse>("answer");
    QTest::addColumn<QStringList>("shown");
    // The 400 bytes are cut off after 100, so the framing promises more than arrives. An orderly
    // close and a reset reach the client in different ways but must lead to the same message.
    const QByteArray body(400, 'x');
    QTest::newRow("closed within the body")
        << TestHttpResponse::Status(400, body).CloseAfter(100) << QStringList{kLost};
    QTest::newRow("reset within the body")
        << TestHttpResponse::Status(400, body).ResetAfter(100) << QStringList{kLost};
    QTest::newRow("closed within chunks")
        << TestHttpResponse::Status(400, body).Chunked().PieceSize(50).CloseAfter(100)
        << QStringList{kLost};
    QTest::newRow("201 closed within the body")
        << TestHttpResponse::Status(201, body)
               .Header("Location", "http://v.example/feeds/entry/7")
               .CloseAfter(100)
        << QStringList{
               u"Video Subido con exito, direccion del video: \r\n"
               u"http://v.example/feeds/entry/7"_s};
  }
  void SaysTheConnectionWasLostWithinTheAnswer() {
    QFETCH(TestHttpResponse, answer);
    QFETCH(QStringList, shown);
    TestHttpServer server;
    server.Route(kUploadPath.toLatin1(), answer);
    Program program;
    UploadSession session(program.context);
    QVERIFY(UploadEndedByItsAnswer(program, session, server.Url(QString())));
    QCOMPARE(program.prompts.AskedTexts(), shown);
  }

  void EndsWhenTheServerNeverAnswers() {
    TestHttpServer server;
    // The answer would come after 60 s, while the last limit is set to half a second below. The
    // request still arrives whole, so what ends the upload is the silence after it, and it counts
    // as a failure rather than a lost connection.
    server.Route(kUploadPath.toLatin1(), TestHttpResponse::Ok("late").Delay(60000));
    Program program;
    UploadSession session(program.context);
    FillForm(program, session, server.Url(QString()));
    session.SetTimings({10000, 1000, 10000, 500});
    QSignalSpy ended(&session, &UploadSession::UploadEnded);
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    QCOMPARE(ended.size(), 1);
    QCOMPARE(server.Requests().size(), 1);
    QCOMPARE(program.prompts.AskedTexts(), QStringList{kFailed});
  }

  // Many pieces and more than the queue holds, in the clear and over TLS: every byte arrives in
  // order, and the reports add up to exactly what was written, the rest always counted waiting.
  void StreamsALargeFileWholeWithProgressOfTheBytesWritten_data() {
    QTest::addColumn<bool>("tls");
    QTest::newRow("http") << false;
    QTest::newRow("https") << true;
  }
  void StreamsALargeFileWholeWithProgressOfTheBytesWritten() {
    QFETCH(bool, tls);
    // The odd 12345 bytes keep the size from being a whole multiple of the queue's limit, so the
    // last piece is a partial one.
    const qint64 size = 5 * UploadSender::kHighWaterBytes + 12345;
    const QByteArray content = TestHttpServer::PatternBytes(0, size);
    const QString path = dir_.filePath(u"large.flv"_s);
    {
      // The inner block closes the file, and with that flushes it, before it is opened again for
      // sending.
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      QCOMPARE(out.write(content), size);
    }
    auto server =
        tls ? std::make_unique<TestHttpServer>(ca_.server_tls) : std::make_unique<TestHttpServer>();
    server->Route("/up", TestHttpResponse::Ok("done"));
    UploadRequest request;
    request.file_size = size;
    request.tail = "\r\n--end--";
    // The sender treats head and tail as plain bytes, so the head also carries the first 7 bytes
    // of the body, "-head-" and a line feed. With the tail's 9 bytes the announced length is the
    // file's size plus 16.
    request.head = "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
                   QByteArray::number(size + 7 + request.tail.size()) + "\r\n\r\n-head-\n";
    auto file = std::make_unique<QFile>(path);
    QVERIFY(file->open(QIODevice::ReadOnly));

    UploadSender sender;
    qint64 sent = 0;
    int reports = 0;
    int inconsistent = 0;
    int completes = 0;
    // The open file is handed over here, so this handler can do its work only once; a second
    // Connected would find the pointer empty.
    connect(&sender, &UploadSender::Connected, this,
            [&] { sender.Send(request, std::move(file)); });
    connect(&sender, &UploadSender::SendProgress, this, [&](qint64 bytes_sent, qint64 waiting) {
      ++reports;
      sent += bytes_sent;
      // The bytes of this report are added before the comparison, so `waiting` must already leave
      // them out. Deviations are counted and checked after the transfer, because a failing
      // QCOMPARE would return from the lambda only and not from the test.
      if (bytes_sent <= 0 || waiting != request.TotalBytes() - sent || completes > 0)
        ++inconsistent;
    });
    connect(&sender, &UploadSender::SendComplete, this, [&] { ++completes; });
    std::optional<QSslConfiguration> configuration;
    // An empty configuration means a connection in the clear.
    if (tls) configuration = UploadTlsConfiguration(ca_.ca_file);
    sender.Connect(u"127.0.0.1"_s, server->Port(), configuration);

    QVERIFY(server->WaitForRequests(1, 20000));
    QVERIFY(QTest::qWaitFor([&] { return completes > 0; }, 10000));
    QCOMPARE(server->Requests().first().body, "-head-\n" + content + request.tail);
    QCOMPARE(sent, request.TotalBytes());
    QCOMPARE(completes, 1);
    QCOMPARE(inconsistent, 0);
    QVERIFY2(reports > 1, "progress comes as the connection drains, not once at the end");
  }

  // The length sent ahead cannot be met once the file has shrunk: the upload ends saying so.
  void SaysThatAFileShrunkWhileItWasSent() {
    const qint64 size = 3 * UploadSender::kHighWaterBytes;
    const QString path = dir_.filePath(u"shrinking.flv"_s);
    {
      QFile out(path);
      QVERIFY(out.open(QIODevice::WriteOnly));
      QCOMPARE(out.write(TestHttpServer::PatternBytes(0, size)), size);
    }
    auto file = std::make_unique<QFile>(path);
    QVERIFY(file->open(QIODevice::ReadOnly));
    // The file is cut after it was opened but before it is sent, so the request still promises the
    // full size. What remains is one and a half times the queue's limit, so sending starts
    // normally and runs out of data on the way.
    QVERIFY(QFile::resize(path, size / 2));
    UploadRequest request;
    request.file_size = size;
    request.head = "POST /up HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
    // A bare listener is enough: the failure arises on the sending side, and no answer is needed
    // for it.
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));

    UploadSender sender;
    QSignalSpy failed(&sender, &UploadSender::Failed);
    connect(&sender, &UploadSender::Connected, this,
            [&] { sender.Send(request, std::move(file)); });
    sender.Connect(u"127.0.0.1"_s, server.serverPort(), std::nullopt);
    QVERIFY(failed.wait(10000));
    QCOMPARE(failed.first().first().toString(), u"El video cambió mientras se enviaba"_s);
  }

  void SaysWhyAFileStartsNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("message");
    QTest::newRow("missing") << u"missing.flv"_s << u"No se puede abrir el video: "_s;
    QTest::newRow("empty") << u"empty.flv"_s << u"El video está vacío: "_s;
    QTest::newRow("a folder") << u"folder.flv"_s << u"No se puede abrir el video: "_s;
  }
  void SaysWhyAFileStartsNothing() {
    QFETCH(QString, name);
    QFETCH(QString, message);
    // Each row runs this again. Opening for writing creates the file or leaves it empty, and mkdir
    // on a folder that already exists merely returns false.
    QFile(dir_.filePath(u"empty.flv"_s)).open(QIODevice::WriteOnly);
    QDir(dir_.path()).mkdir(u"folder.flv"_s);
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    Program program;
    UploadSession session(program.context);
    FillForm(program, session, u"http://127.0.0.1:%1"_s.arg(server.serverPort()));
    // Replaces the good video that FillForm chose, so that the file is the only thing wrong with
    // the form.
    session.ShowChosenFile(dir_.filePath(name));
    session.StartUpload();
    // No event loop has run since StartUpload, so the refusal and its message must come from
    // within that call.
    QCOMPARE(session.CurrentState(), UploadSession::State::kEditing);
    QCOMPARE(program.prompts.asked().size(), 1);
    QVERIFY2(program.prompts.asked().first().text.startsWith(message + dir_.filePath(name)),
             qPrintable(program.prompts.asked().first().text));
    // A connection to an address starts at once and the kernel accepts in order: when a probe
    // made now is the first one accepted, the upload opened none.
    QTcpSocket probe;
    probe.connectToHost(QHostAddress::LocalHost, server.serverPort());
    QVERIFY(server.waitForNewConnection(5000));
    QTcpSocket* first = server.nextPendingConnection();
    // The probe's local port is known only once it is connected, so this wait must come before the
    // ports are compared.
    QVERIFY(probe.waitForConnected(5000));
    QCOMPARE(first->peerPort(), probe.localPort());
    QVERIFY(!server.hasPendingConnections());
  }

  void ReportsARefusedConnection() {
    Program program;
    UploadSession session(program.context);
    FillForm(program, session, u"http://127.0.0.1:%1"_s.arg(TestHttpServer::ClosedPort()));
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    QCOMPARE(program.prompts.asked().first().text, u"El servidor rechazó la conexión"_s);
    QCOMPARE(program.prompts.asked().first().title, kConnectionTitle);
  }

  void SendsTheLoginAsTyped() {
    TestHttpServer server(ca_.server_tls);
    server.Route("/youtube/accounts/ClientLogin",
                 TestHttpResponse::Ok("SID=s1\r\nLSID=l1\r\nAuth=TOK-1\r\nYouTubeUser=user1\r\n"));
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s, server.Url(QString()));
    program.hosts.insert(u"services/UploadCaFile"_s, ca_.ca_file);
    LoginSession login(program.context);
    QSignalSpy logged_in(&login, &LoginSession::LoggedIn);
    // Enter with one box empty sends nothing.
    QVERIFY(!login.PressEnter(QString(), u"x"_s));
    QVERIFY(login.SendEnabled());
    // The password collects the characters that a form body must escape: & becomes %26, = becomes
    // %3D, + becomes %2B and % becomes %25, while the space turns into a plus sign. Left as it is,
    // the & would split the password into two fields.
    QVERIFY(login.PressEnter(u"yo@example.com"_s, u"a&b=c+d%e ñ"_s));
    QVERIFY(!login.SendEnabled());
    QVERIFY(logged_in.wait(10000));
    QCOMPARE(logged_in.first().first().toString(), u"user1"_s);
    QCOMPARE(program.values.AuthToken(), u"TOK-1"_s);
    QCOMPARE(login.CurrentState(), LoginSession::State::kLoggedIn);
    QCOMPARE(server.Requests().size(), 1);
    const TestHttpRequest& request = server.Requests().first();
    QCOMPARE(request.method, QByteArray("POST"));
    QCOMPARE(request.target, QByteArray("/youtube/accounts/ClientLogin"));
    QCOMPARE(request.Header("User-Agent"), QByteArray("Kelvaro"));
    QCOMPARE(request.Header("Content-Type"), QByteArray("application/x-www-form-urlencoded"));
    QCOMPARE(request.body, QByteArray("Email=yo%40example.com&Passwd=a%26b%3Dc%2Bd%25e+%C3%B1"
                                      "&service=youtube&source=brisol"));
    QVERIFY(program.prompts.asked().isEmpty());
  }

  void RefusesALoginReplyWithoutAuth() {
    TestHttpServer server;
    // The reply names a user but gives no token, and the name alone must not count as a login.
    server.Route("/youtube/accounts/ClientLogin",
                 TestHttpResponse::Status(403, "YouTubeUser=user1\nError=BadAuthentication\n"));
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s, server.Url(QString()));
    LoginSession login(program.context);
    QSignalSpy logged_in(&login, &LoginSession::LoggedIn);
    // Both boxes empty still send.
    login.SendLogin(QString(), QString());
    QVERIFY(QTest::qWaitFor([&] { return !program.prompts.asked().isEmpty(); }, 10000));
    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"Verifica tu nombre de usuario y contraseña"_s});
    QCOMPARE(logged_in.size(), 0);
    QCOMPARE(program.values.AuthToken(), QString());
    // After a refusal the button comes back for another try, unlike after a transfer error, which
    // the next test shows.
    QVERIFY(login.SendEnabled());
  }

  void KeepsTheButtonDisabledAfterATransferError() {
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s,
                         u"http://127.0.0.1:%1"_s.arg(TestHttpServer::ClosedPort()));
    LoginSession login(program.context);
    login.SendLogin(u"a"_s, u"b"_s);
    QVERIFY(QTest::qWaitFor([&] { return !program.prompts.asked().isEmpty(); }, 10000));
    QCOMPARE(program.prompts.asked().first().title, u" Error "_s);
    QCOMPARE(program.prompts.asked().first().icon, UserPrompts::Icon::kCritical);
    QCOMPARE(login.CurrentState(), LoginSession::State::kFailed);
    QVERIFY(!login.SendEnabled());
    QVERIFY(!login.PressEnter(u"a"_s, u"b"_s) || !login.SendEnabled());
    // The state would have moved to waiting if that press had sent anything.
    QCOMPARE(login.CurrentState(), LoginSession::State::kFailed);
  }

  // The password, token, client identifier and developer key reach the servers and nothing
  // else: no file the program writes, no message, no line of its output.
  void KeepsSecretsOutOfFilesMessagesAndOutput() {
    TestHome home;
    QVERIFY(home.isValid());
    // Set before the Program exists, so that what it writes lands in the folder searched at the
    // end.
    SetAppFolder(home.filePath(u"app"_s));
    QDir().mkpath(AppFolder());
    // A message handler is a plain function pointer, so the lambda cannot capture a local list; a
    // static one is within its reach. It is cleared because it would outlive a single run.
    static QStringList output;
    output.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext&, const QString& text) { output << text; });

    const QString password = u"PASS-canary-5d1e"_s;
    const QString token = u"TOKEN-canary-77ab"_s;
    const QString client = u"CLIENT-canary-0c42"_s;
    const QString key = u"KEY-canary-e913"_s;
    TestHttpServer server;
    server.Route("/youtube/accounts/ClientLogin",
                 TestHttpResponse::Ok("Auth=" + token.toLatin1() + "\nYouTubeUser=user1\n"));
    server.Route(kUploadPath.toLatin1(),
                 TestHttpResponse::Raw("HTTP/1.1 403 Forbidden\r\n\r\n<code>Forbidden</code>"));
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s, server.Url(QString()));
    LoginSession login(program.context);
    UploadSession session(program.context);
    connect(&login, &LoginSession::LoggedIn, &session, &UploadSession::LoggedIn);
    login.SendLogin(u"yo@example.com"_s, password);
    QVERIFY(QTest::qWaitFor([&] { return !program.values.AuthToken().isEmpty(); }, 10000));
    FillForm(program, session, server.Url(QString()));
    // FillForm has just put its own fixed token and identifiers in place. They are replaced before
    // the upload starts, or the search below would look for strings that were never used.
    program.values.SetAuthToken(token);
    program.hosts.insert(u"services/UploadClientId"_s, client);
    program.hosts.insert(u"services/UploadDeveloperKey"_s, key);
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    program.settings.SaveSettings();
    qInstallMessageHandler(previous);

    QCOMPARE(server.Requests().size(), 2);
    // Shows that the identifier really was sent, so that not finding it elsewhere means something.
    QVERIFY(server.Requests().last().head.contains(client.toLatin1()));
    QStringList shown = program.prompts.AskedTexts() + output;
    for (const QString& secret : {password, token, client, key}) {
      for (const QString& text : shown) QVERIFY2(!text.contains(secret), qPrintable(text));
    }
    int files = 0;
    for (QDirIterator it(home.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
         it.hasNext();) {
      QFile file(it.next());
      QVERIFY(file.open(QIODevice::ReadOnly));
      const QByteArray bytes = file.readAll();
      ++files;
      for (const QString& secret : {password, token, client, key}) {
        QVERIFY2(!bytes.contains(secret.toUtf8()), qPrintable(file.fileName()));
      }
    }
    // Without a single file the loop above would check nothing and still pass.
    QVERIFY(files > 0);  // conf.dat at least
  }

  // A reply up to 64 KiB is read; one byte more is refused at once with its own message, also
  // from a server that would go on sending long after the silence limit.
  void RefusesALoginReplyPastItsLimit_data() {
    QTest::addColumn<TestHttpResponse>("response");
    QTest::addColumn<bool>("logged_in");
    const QByteArray lines = "Auth=TOK-1\nYouTubeUser=user1\n";
    // The two lines take 29 bytes, so 65507 letters fill the reply up to exactly 65536. The filler
    // is one long line without an equals sign, which the login has to pass over.
    const QByteArray whole = lines + QByteArray(LoginSession::kMaxReplyBytes - lines.size(), 'x');
    QTest::newRow("64 KiB") << TestHttpResponse::Ok(whole) << true;
    QTest::newRow("one byte more") << TestHttpResponse::Ok(whole + 'x') << false;
    // The shift is done in 64 bits, since an int cannot hold 2 to the power of 40. That makes a
    // reply of 1 TiB, which could not arrive within the wait, so the refusal has to come while
    // data is still flowing.
    QTest::newRow("endless") << TestHttpResponse::Pattern(qint64{1} << 40) << false;
  }
  void RefusesALoginReplyPastItsLimit() {
    QFETCH(TestHttpResponse, response);
    QFETCH(bool, logged_in);
    TestHttpServer server;
    server.Route("/youtube/accounts/ClientLogin", response);
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s, server.Url(QString()));
    LoginSession login(program.context);
    login.SendLogin(u"a"_s, u"b"_s);
    // Well within the 60 s silence limit that once ended the endless reply.
    QVERIFY(QTest::qWaitFor(
        [&] {
          return login.CurrentState() != LoginSession::State::kWaiting ||
                 !program.prompts.asked().isEmpty();
        },
        20000));
    if (logged_in) {
      QCOMPARE(login.CurrentState(), LoginSession::State::kLoggedIn);
      QCOMPARE(program.values.AuthToken(), u"TOK-1"_s);
      QVERIFY(program.prompts.asked().isEmpty());
      return;
    }
    QCOMPARE(login.CurrentState(), LoginSession::State::kFailed);
    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"La respuesta del servidor de inicio de sesión es demasiado larga"_s});
    QCOMPARE(program.prompts.asked().first().icon, UserPrompts::Icon::kCritical);
    QCOMPARE(program.values.AuthToken(), QString());
  }

  // No buffer of the program holds the password once the login is sent, nor the token once
  // it is let go, also after an upload sent it; while it is held the process cannot be dumped.
  void WipesThePasswordAndTheTokenFromItsMemory() {
    // Both are percent-encoded on the wire, so that their plain UTF-8 bytes are the program's
    // own copies, never the socket's.
    const QByteArray password = Masked("pw~canary~3f9a");
    const QByteArray token = Masked("tk~canary~81c2");
    TestHttpServer server;
    // Masking the masked token gives the plain one, which the server must hold in order to send
    // it. That copy is 8-bit text, which is why the token is searched for in its UTF-16 form
    // below.
    server.Route("/youtube/accounts/ClientLogin",
                 TestHttpResponse::Ok("Auth=" + Masked(token) + "\nYouTubeUser=user1\n"));
    server.Route(kUploadPath.toLatin1(),
                 TestHttpResponse::Raw("HTTP/1.1 403 Forbidden\r\n\r\n<code>Forbidden</code>"));
    Program program;
    program.hosts.insert(u"hosts/LoginHost"_s, server.Url(QString()));
    // The starting point for the checks that follow: without it, a process that was never dumpable
    // would pass them too.
    QVERIFY(Dumpable());
    {
      LoginSession login(program.context);
      QSignalSpy logged_in(&login, &LoginSession::LoggedIn);
      QString typed = UnmaskedText(password);
      login.SendLogin(u"yo@example.com"_s, typed);
      QVERIFY(!Dumpable());
      QVERIFY(logged_in.wait(10000));
      // The test's own copy of the password is overwritten before its block is freed, since
      // freeing alone leaves the characters in place.
      typed.fill(u'\0');
    }
    QVERIFY(!Dumpable());
    QCOMPARE(CountInOwnMemory(password), 0);
    // The token's one copy is the one held.
    QCOMPARE(CountInOwnMemory(MaskedUtf16(token)), 1);
    UploadSession session(program.context);
    // Fills the form without touching the token, so the one from the login is what gets sent.
    FillFormKeepingToken(program, session, server.Url(QString()));
    session.StartUpload();
    QVERIFY(WaitForEnd(program, session));
    // The token did go out with this upload, so the single copy counted next is what remains after
    // real use.
    QVERIFY(server.Requests().last().head.contains("GoogleLogin auth=" + Masked(token)));
    QCOMPARE(CountInOwnMemory(MaskedUtf16(token)), 1);
    // Setting an empty token is how the program lets go of the held one. Afterwards no copy may be
    // left, and the process becomes dumpable again.
    program.values.SetAuthToken(QString());
    QCOMPARE(CountInOwnMemory(MaskedUtf16(token)), 0);
    QVERIFY(Dumpable());
  }
};

// The main function without a GUI needs no display. The generated file included after it is
// required because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(UploadSessionTest)
#include "test_upload_session.moc"
