// A whole pass through DownloadSession against the loopback server: page, extractor, transfer,
// saved file and history.
#include <QSignalSpy>
#include <QtTest>

#include "common/list_file.h"
#include "common/paths.h"
#include "download/download_session.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

namespace {

QByteArray WatchPage(const QString& host, const QByteArray& title) {
  QByteArray escaped = host.toUtf8();
  escaped.replace("/", "\\/");
  return "<html><head><title>YouTube - " + title + "</title></head><body>\n" +
         "var swf = {\"fmt_url_map\": \"35|" + escaped + "\\/hq," + "5|" + escaped +
         "\\/normal\", \"x\": 1};\n</body></html>";
}

}  // namespace

class DownloadSessionTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QString app_folder_;
  TestHttpServer server_;
  ScriptedPrompts prompts_;
  QStringList sounds_;
  std::unique_ptr<DownloadSession> session_;

  QString DownloadFolderFile(const QString& name) const { return DownloadFolder() + u'/' + name; }

  // Runs "Descargar" on `address` and serves the event loop until the pass has ended.
  void Download(const QString& address) {
    session_->SetPageAddress(address);
    session_->RequestDownload();
    QVERIFY(session_->PassRunning());
    QTRY_VERIFY_WITH_TIMEOUT(!session_->PassRunning(), 10000);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    app_folder_ = home_.filePath("AppFolder");
    QVERIFY(QDir().mkpath(app_folder_));
    QVERIFY(QDir().mkpath(DownloadFolder()));
    SetAppFolder(app_folder_);
    QVERIFY(WriteHostSettingsOverride(
        "[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() + "\nGoearHost=" +
        server_.Url("").toUtf8() + "\n[domains]\nyoutube=" + server_.Url("/watch").mid(7).toUtf8() +
        "\ngoear=" + server_.Url("/goear/").mid(7).toUtf8() + "\n"));
  }

  void init() {
    prompts_ = ScriptedPrompts();
    sounds_.clear();
    session_ = std::make_unique<DownloadSession>();
    session_->SetServices({&prompts_, [this](const QString& wav) { sounds_ << wav; }, {}});
    QDir(DownloadFolder()).removeRecursively();
    QDir().mkpath(DownloadFolder());
    QFile::remove(WritableFile("historial.dat"));
  }

  void YouTubePageIsFetchedSavedAndRecorded() {
    server_.Route("/watch?v=abcdefghijk",
                  TestHttpResponse::Ok(WatchPage(server_.Url(""), "Mi clip")));
    server_.Route("/normal", TestHttpResponse::Pattern(3'000'000));
    const QString page = server_.Url("/watch?v=abcdefghijk");
    Download(page);

    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    QCOMPARE(session_->SiteKey(), QStringLiteral("youtube"));
    QCOMPARE(session_->YouTubeQuality(), QStringLiteral("0"));
    QCOMPARE(session_->VideoTitle(), QStringLiteral("Mi clip"));
    QFile saved(DownloadFolderFile("Brisol Mi clip.flv"));
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), TestHttpServer::PatternBytes(0, 3'000'000));
    QCOMPARE(session_->DisplayText(DownloadDisplay::kText4), QStringLiteral("100 %"));
    QCOMPARE(sounds_, QStringList{AppFile("sonidos/desc.wav")});
    const QList<ListRecord> history = ReadListFile(WritableFile("historial.dat"), 2);
    QCOMPARE(history.size(), 1);
    QCOMPARE(std::get<QString>(history.front().front()), page);
    QCOMPARE(QFile(WritableFile("Pagina.html")).size(),
             WatchPage(server_.Url(""), "Mi clip").size() + 2);
  }

  // The YouTube extractor skips a fixed 10 characters of the title: on a page whose title
  // has only 9 before an emoji, the title starts with the second half of that emoji. The half
  // goes, and the long title still fits in one file name.
  void TitleCutInsideACharacterPairIsSaved() {
    const QString emoji = QStringLiteral("\U0001F600");
    server_.Route("/watch?v=halfapair00",
                  TestHttpResponse::Ok(
                      WatchPage(server_.Url(""), "")
                          .replace("YouTube - ", ("YouTube -" + emoji.repeated(130)).toUtf8())));
    server_.Route("/normal", TestHttpResponse::Pattern(1000));
    Download(server_.Url("/watch?v=halfapair00"));
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    QCOMPARE(session_->VideoTitle(), emoji.repeated(129));
    QCOMPARE(QDir(DownloadFolder()).entryList(QDir::Files | QDir::Hidden),
             QStringList{"Brisol " + emoji.repeated(61) + ".flv"});
  }

  void ErrorsEndThePassAndSaveNothing_data() {
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QString>("message_title");
    QTest::newRow("page refused") << QByteArray() << " Error ";
    QTest::newRow("no format map") << QByteArray("<title>YouTube - x</title>") << "";
    QTest::newRow("video 404") << WatchPage(server_.Url(""), "x").replace("normal", "missing")
                               << " Error ";
    QTest::newRow("video cut short")
        << WatchPage(server_.Url(""), "x").replace("normal", "cut") << " Error ";
  }
  void ErrorsEndThePassAndSaveNothing() {
    QFETCH(QByteArray, page);
    QFETCH(QString, message_title);
    server_.Route("/cut", TestHttpResponse::Pattern(100'000).CloseAfter(50'000));
    QString address;
    if (page.isEmpty()) {
      address = QStringLiteral("http://127.0.0.1:1/watch");  // nothing listens on port 1
    } else {
      server_.Route("/watch?v=errorpage00", TestHttpResponse::Ok(page));
      address = server_.Url("/watch?v=errorpage00");
    }
    Download(address);
    QCOMPARE(prompts_.asked().size(), 1);
    QCOMPARE(prompts_.asked().front().title, message_title);
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
  }

  void GenericPageScansForEmbeddedPlayers() {
    const QString marker = server_.Url("/v/");
    // Three players of two videos: two information requests, two titles.
    server_.Route(
        "/two",
        TestHttpResponse::Ok(
            (marker + "AAAAAAAAAAA " + marker + "BBBBBBBBBBB " + marker + "AAAAAAAAAAA").toUtf8()));
    server_.Route("/get_video_info?&video_id=AAAAAAAAAAA",
                  TestHttpResponse::Ok("status=ok&title=Primer+video&x=1"));
    server_.Route("/get_video_info?&video_id=BBBBBBBBBBB",
                  TestHttpResponse::Ok("status=ok&title=Segundo&x=1"));
    QSignalSpy added(session_.get(), &DownloadSession::FoundVideoAdded);
    QSignalSpy ready(session_.get(), &DownloadSession::FoundVideosReady);
    Download(server_.Url("/two"));
    QCOMPARE(session_->SiteKey(), QStringLiteral("todaspaginas"));
    QCOMPARE(added.size(), 2);
    QCOMPARE(added[0][0].toString(), QStringLiteral("Primer video"));
    QCOMPARE(added[1][1].toInt(), 2);
    QCOMPARE(added[1][2].toString(), server_.Url("/watch?v=BBBBBBBBBBB"));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready[0][0].toString(), QStringLiteral("Se encontraron 2 videos"));

    // No player at all.
    server_.Route("/none", TestHttpResponse::Ok("<html></html>"));
    Download(server_.Url("/none"));
    QCOMPARE(prompts_.AskedTexts(), QStringList{"No se encontró ningun video en esta pagina"});
  }

  void OneEmbeddedPlayerGoesOnWithItsWatchPage() {
    server_.Route("/one", TestHttpResponse::Ok((server_.Url("/v/") + "CCCCCCCCCCC").toUtf8()));
    server_.Route("/watch?v=CCCCCCCCCCC",
                  TestHttpResponse::Ok(WatchPage(server_.Url(""), "Unico")));
    server_.Route("/normal", TestHttpResponse::Ok("FLV-bytes"));
    session_->SetPageAddress(server_.Url("/one"));
    session_->RequestDownload();
    QTRY_COMPARE_WITH_TIMEOUT(session_->SiteKey(), QStringLiteral("youtube"), 5000);
    QCOMPARE(session_->PageAddress(), server_.Url("/watch?v=CCCCCCCCCCC"));
    QTRY_VERIFY_WITH_TIMEOUT(!session_->PassRunning(), 10000);
    QVERIFY(QFile::exists(DownloadFolderFile("Brisol Unico.flv")));
  }

  void CancelDuringTheTransferSavesNothing() {
    server_.Route("/watch?v=slowslowslo",
                  TestHttpResponse::Ok(WatchPage(server_.Url(""), "Lento")));
    server_.Route("/normal", TestHttpResponse::Pattern(10'000'000).PieceDelay(50));
    session_->SetPageAddress(server_.Url("/watch?v=slowslowslo"));
    session_->RequestDownload();
    QTRY_VERIFY_WITH_TIMEOUT(!session_->DisplayText(DownloadDisplay::kText6).isEmpty(), 5000);
    session_->CancelPass();
    QVERIFY(!session_->PassRunning());
    QTest::qWait(200);
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
    QVERIFY(prompts_.asked().isEmpty());
  }

  // Closing during an extractor's blocking fetch stops that fetch at once and ends the pass
  // without a "nothing found" after it.
  void CancelDuringAnExtractorFetch() {
    server_.Route("/goear/song", TestHttpResponse::Ok(
                                     "<title>goear x</title><embed src=\"p.swf?song=a1b2c3d4\"/>"));
    // Far longer than the wait below: only a cancelled fetch lets the pass end in time.
    server_.Route("/tracker758.php?f=a1b2c3d4",
                  TestHttpResponse::Ok("<song path=\"x\"/>").Delay(60'000));
    connect(&server_, &TestHttpServer::RequestReceived, session_.get(), [this](int index) {
      if (server_.Requests()[index].target.startsWith("/tracker758.php")) session_->CancelPass();
    });
    QElapsedTimer clock;
    clock.start();
    Download(server_.Url("/goear/song"));
    QVERIFY(clock.elapsed() < 30'000);
    QVERIFY(session_->TransferCancelled());
    QVERIFY(prompts_.asked().isEmpty());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
  }

  // The close request stops the second channel too, so nothing is saved after "Video cancelado".
  void CancelStopsTheSecondChannel() {
    // Short enough to have ended, and been saved, by the end of the wait below.
    server_.Route("/stream", TestHttpResponse::Pattern(400'000).PieceDelay(40));
    session_->SetVideoAddress(server_.Url("/stream"));
    session_->BeginPass();
    session_->StreamRequest(QStringLiteral("\r\nAccept: */*"));
    QTRY_VERIFY_WITH_TIMEOUT(!session_->DisplayText(DownloadDisplay::kText6).isEmpty(), 5000);
    session_->CancelPass();
    QTest::qWait(1000);
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
  }
};

QTEST_GUILESS_MAIN(DownloadSessionTest)
#include "test_download_session.moc"
