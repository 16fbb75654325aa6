// Every site end to end through the main window: its page served on 127.0.0.1 and typed into
// Text1, its file saved in DownloadFolder under the title and suffix its rule gives.
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include "common/paths.h"
#include "download/extractors/site_extractors.h"
#include "download/saved_files.h"
#include "shell/main_window.h"
#include "tests/download/extractors/site_fixtures.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

// Where Last.fm's fallback goes: the watch page of the identifier after "+1-".
const QByteArray kWatchTarget = "/watch?v=dQw4w9WgXcQ";

// What the Windows Media stream request carries after its Host line.
const QByteArray kStreamBlock =
    "\r\nUser-Agent: NSPlayer/11.0.6000.6324"
    "\r\nAccept: */*"
    "\r\nPragma: no-cache,rate=1.000,stream-time=0,stream-offset=4294967295:4294967295,"
    "packet-num=4294967295,max-duration=0"
    "\r\nPragma: xPlayStrm=1"
    "\r\n  Pragma: client-id=1041810253"
    "\r\n   Pragma: stream-switch-entry=ffff:1:0"
    "\r\n    Pragma: LinkBW=2147483647, AccelBW=2147483647, AccelDuration=12000, Speed=3093.707"
    "\r\nConnection: Close"
    "\r\nCache-Control: must-revalidate"
    "\r\nCookie: name=value";

QByteArray PathOf(const QByteArray& target) {
  const qsizetype query = target.indexOf('?');
  return query < 0 ? target : target.left(query);
}

}  // namespace

class SiteDownloadsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  TestContext context_;
  ScriptedPrompts& prompts_ = context_.prompts;
  QStringList& sounds_ = context_.sounds;

  QString Host() const { return server_.Url(QString()).mid(7); }

  QString Placed(const QString& text) const { return PlacedAt(text, server_.Url(QString())); }

  // Serves `fixture` as a page of `site`, types its address into Text1 and presses Enter;
  // returns when the window is idle again.
  void Paste(MainWindow& window, const QString& site, const QString& fixture) {
    const QString path = u"/pages/"_s + site + u'/' + fixture;
    server_.Route(path.toUtf8(), TestHttpResponse::Ok(Placed(ReadFixture(fixture)).toUtf8()));
    auto* text1 = window.findChild<QLineEdit*>(u"Text1"_s);
    text1->setFocus();
    text1->selectAll();
    QTest::keyClicks(text1, server_.Url(path));
    QTest::keyClick(text1, Qt::Key_Return);
    QVERIFY(!text1->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(text1->isEnabled(), 20000);
    QCOMPARE(window.windowTitle(), MainWindow::IdleCaption());
    // Whatever the outcome, the next address is pasted over this one and sent with Enter.
    QCOMPARE(window.focusWidget(), text1);
    QCOMPARE(text1->selectedText(), text1->text());
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    const QString app_folder = home_.filePath(u"AppFolder"_s);
    QVERIFY(QDir().mkpath(app_folder));
    SetAppFolder(app_folder);
    QVERIFY(server_.IsListening());

    // Every site's domain is its own folder of pages on the loopback server.
    QByteArray ini = "[hosts]\n";
    for (const QString& key : kFixtureHostKeys)
      ini += (key + u'=' + server_.Url(QString()) + u'\n').toUtf8();
    ini += "[domains]\nyoutube=" + (Host() + u"/watch?v="_s).toUtf8() + '\n';
    for (const QString& site : SiteExtractorKeys()) {
      ini += (site + u'=' + Host() + u"/pages/"_s + site + u"/\n"_s).toUtf8();
    }
    QVERIFY(WriteHostSettingsOverride(ini));

    for (const auto& [target, answer] : kFixtureAnswers) {
      server_.Route(target.toUtf8(),
                    TestHttpResponse::Ok(Placed(FixtureAnswerText(answer)).toUtf8()));
    }
    QByteArray escaped = server_.Url(QString()).toUtf8();
    escaped.replace("/", "\\/");
    server_.Route(kWatchTarget, TestHttpResponse::Ok("<title>YouTube - Clip de YouTube</title>"
                                                     "\"fmt_url_map\": \"5|" +
                                                     escaped + "\\/yt\\/clip\""));
  }

  void init() {
    context_.Reset();
    context_.tray = false;
    QDir(DownloadFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(DownloadFolder()));
  }

  void SiteDownloadsItsFile_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("fixture");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QByteArray>("file_path");  // where the extractor sends the transfer
    QTest::addColumn<QString>("saved");
    const auto row = [](const QString& site, const QString& fixture, const QString& start,
                        const QByteArray& file_path, const QString& saved) {
      QTest::newRow(qPrintable(fixture)) << site << fixture << start << file_path << saved;
    };
    const QString now = u"StartTransfer"_s;
    const QString later = u"DeferredStart"_s;
    row(u"dailymotion"_s, u"dailymotion.html"_s, now, "/cdn/H264-320x240/video/x7abc.flv",
        u"Brisol Mi video.flv"_s);
    row(u"tutv"_s, u"tutv.html"_s, now, "/flv/tutv.flv", u"Brisol Un video de tutv.flv"_s);
    row(u"yahoo"_s, u"yahoo.html"_s, later, "/app/clips/yahoo.flv", u"Brisol Clip de Yahoo.flv"_s);
    row(u"joj"_s, u"joj.html"_s, now, "/data/2009/03/joj.flv", u"Brisol é á ý Noticias.flv"_s);
    row(u"xvideos"_s, u"xvideos.html"_s, now, "/x/clip.flv", u"Brisol Clip de prueba.flv"_s);
    row(u"youporn"_s, u"youporn.html"_s, now, "/download/123/clip.flv",
        u"Brisol Clip de youporn.flv"_s);
    row(u"220ro"_s, u"220ro.html"_s, now, "/v/clip.flv", u"Brisol Clip 220.flv"_s);
    row(u"blastro"_s, u"blastro.html"_s, later, "/b/clip.flv", u"Brisol Blastro clip.flv"_s);
    // No title of its own, and a fresh window has none from before.
    row(u"megavideo"_s, u"plain.html"_s, now, "/megavideo.php", u"Brisol .flv"_s);
    row(u"myspace"_s, u"myspace.html"_s, later, "/m/clip.flv", u"Brisol Clip de myspace.flv"_s);
    row(u"elbutanero"_s, u"elbutanero.html"_s, later, "/e/clip.flv",
        u"Brisol El Butanero clip.flv"_s);
    row(u"goear"_s, u"goear.html"_s, later, "/g/song.mp3", u"Brisol goear canción.mp3"_s);
    row(u"vxv"_s, u"vxv.html"_s, later, "/media/v1/contenido.flv", u"Brisol vxv clip.flv"_s);
    row(u"libero"_s, u"libero.html"_s, later, "/static/vid/clip.flv", u"Brisol Libero clip.flv"_s);
    row(u"terra"_s, u"terra.html"_s, later, "/terra/clip.flv", u"Brisol Clip de Terra.flv"_s);
    row(u"terra"_s, u"terra_wm.html"_s, u"StreamRequest"_s, "/terra/stream.asf",
        u"Brisol Clip WM.flv"_s);
    row(u"dalealplay"_s, u"dalealplay.html"_s, later, "/contenidos/2009/clip.flv",
        u"Brisol dalealplay clip.flv"_s);
    row(u"mp3tube"_s, u"mp3tube.html"_s, later, "/d.php", u"Brisol Canción MP3.mp3"_s);
    row(u"lastfm"_s, u"lastfm.html"_s, later, "/l/clip.flv", u"Brisol Cancion de Last.fm.flv"_s);
    row(u"lastfm"_s, u"lastfm_youtube.html"_s, u"restart"_s, "/yt/clip",
        u"Brisol Clip de YouTube.flv"_s);
  }
  void SiteDownloadsItsFile() {
    QFETCH(QString, site);
    QFETCH(QString, fixture);
    QFETCH(QString, start);
    QFETCH(QByteArray, file_path);
    QFETCH(QString, saved);
    const QByteArray content = "FLV\x01 " + fixture.toUtf8();
    server_.Route(file_path, TestHttpResponse::Ok(content));
    const qsizetype history_before = ReadHistory().size();
    const qsizetype seen = server_.Requests().size();

    MainWindow window(context_, ShortPassTimings());
    window.show();
    QSignalSpy deferred(window.Session().findChild<QTimer*>(u"Timer2"_s), &QTimer::timeout);
    Paste(window, site, fixture);

    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(u" | "_s)));
    QCOMPARE(QDir(DownloadFolder()).entryList(QDir::Files), QStringList{saved});
    QFile file(DownloadFolder() + u'/' + saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), content);
    QCOMPARE(window.findChild<QLineEdit*>(u"Text4"_s)->text(), u"100 %"_s);
    QCOMPARE(sounds_.size(), 1);

    // How the transfer was started.
    QCOMPARE(deferred.size(), start == u"DeferredStart" ? 1 : 0);
    QList<QByteArray> targets;
    for (qsizetype i = seen; i < server_.Requests().size(); ++i) {
      targets << server_.Requests()[i].target;
    }
    QCOMPARE(PathOf(targets.last()), file_path);
    QCOMPARE(targets.count(targets.last()), 1);
    QCOMPARE(targets.contains(kWatchTarget), start == u"restart");
    if (start == u"restart") {
      QCOMPARE(window.findChild<QLineEdit*>(u"Text1"_s)->text(),
               server_.Url(QString::fromLatin1(kWatchTarget)));
    }
    // The second channel writes no history; the main one a line per transfer.
    QCOMPARE(ReadHistory().size(), history_before + (start == u"StreamRequest" ? 0 : 1));
    if (start == u"StreamRequest") {
      QCOMPARE(server_.Requests().last().head, "GET " + targets.last() + " HTTP/1.1\r\nHost: " +
                                                   Host().toLatin1() + kStreamBlock + "\r\n");
    }
  }

  // The sites' markers are missing: the window says so and turns idle; nothing is saved.
  void PageWithoutMarkers_data() {
    QTest::addColumn<QString>("site");
    for (const QString& site : SiteExtractorKeys()) {
      // Megavideo has no marker: every page of it goes to the converter service.
      if (site != u"megavideo") QTest::newRow(qPrintable(site)) << site;
    }
  }
  void PageWithoutMarkers() {
    QFETCH(QString, site);
    MainWindow window(context_, ShortPassTimings());
    window.show();
    Paste(window, site, u"plain.html"_s);
    QCOMPARE(prompts_.AskedTexts(), QStringList{u"No se encontró ningun video en esta pagina"_s});
    QVERIFY(window.findChild<QPushButton*>(u"Command1"_s)->isEnabled());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
  }

  // The close box while an extractor waits for its second answer: the window stays, says
  // "Video cancelado" and turns idle at once; the pass ends cancelled and nothing follows it.
  void CloseWhileAnExtractorWaitsForItsSecondAnswer() {
    const QByteArray tracker = "/tracker758.php?f=a1b2c3d4";
    // Later than any wait of this test: only the cancel ends the pass.
    server_.Route(tracker, TestHttpResponse::Ok("<song path=\"x\"/>").Delay(600'000));
    MainWindow window(context_, ShortPassTimings());
    window.show();
    QSignalSpy ended(&window.Session(), &DownloadSession::PassEnded);
    bool refused = false;
    connect(&server_, &TestHttpServer::RequestReceived, &window, [&](int index) {
      if (server_.Requests()[index].target == tracker) refused = !window.close();
    });
    Paste(window, u"goear"_s, u"goear.html"_s);
    QVERIFY(refused);
    QVERIFY(window.isVisible());
    QCOMPARE(prompts_.AskedTexts(), QStringList{u"Video cancelado"_s});
    QCOMPARE(ended.size(), 1);
    QCOMPARE(ended[0][0].value<PassOutcome>(), PassOutcome::kCancelled);
    QVERIFY(!window.Session().AwaitingExtractorAnswer());
    QCOMPARE(context_.ended, 0);
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    server_.Route(tracker,
                  TestHttpResponse::Ok(Placed(FixtureAnswerText(u"goear_tracker.xml"_s)).toUtf8()));
  }
};

QTEST_MAIN(SiteDownloadsTest)
#include "test_site_downloads.moc"
