// A whole pass through DownloadSession against the loopback server: page, extractor, transfer,
// saved file and history.
#include <sys/stat.h>

#include <QSignalSpy>
#include <QtTest>

#include "common/list_file.h"
#include "common/paths.h"
#include "download/download_session.h"
#include "tests/download/posted_events.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray WatchPage(const QString& host, const QByteArray& title) {
  QByteArray escaped = host.toUtf8();
  escaped.replace("/", "\\/");
  return "<html><head><title>YouTube - " + title + "</title></head><body>\n" +
         "var swf = {\"fmt_url_map\": \"35|" + escaped + "\\/hq," + "5|" + escaped +
         "\\/normal\", \"x\": 1};\n</body></html>";
}

// 0 when there is no such file.
ino_t Inode(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

}  // namespace

class DownloadSessionTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QString app_folder_;
  TestHttpServer server_;
  TestContext context_;
  ScriptedPrompts& prompts_ = context_.prompts;
  QStringList& sounds_ = context_.sounds;
  std::unique_ptr<DownloadSession> session_;
  std::unique_ptr<QSignalSpy> ended_;

  // The outcomes reported so far.
  QList<PassOutcome> Outcomes() const {
    QList<PassOutcome> outcomes;
    for (const QList<QVariant>& signal : *ended_) outcomes << signal[0].value<PassOutcome>();
    return outcomes;
  }

  QString DownloadFolderFile(const QString& name) const { return DownloadFolder() + u'/' + name; }

  // A new session with `timings`.
  void Recreate(const PassTimings& timings) {
    session_ = std::make_unique<DownloadSession>(context_, timings);
    ended_ = std::make_unique<QSignalSpy>(session_.get(), &DownloadSession::PassEnded);
  }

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
    context_.Reset();
    // Short waits, except the extractor's request limit: only a cancel may end a wait on it.
    PassTimings timings;
    timings.deferred_start_ms = 10;
    timings.play_while_loading_ms = 20;
    timings.extractor_fetch_limit_ms = 600'000;
    timings.speed_sample_ms = 100;
    timings.speed_display_ms = 10;
    session_ = std::make_unique<DownloadSession>(context_, timings);
    ended_ = std::make_unique<QSignalSpy>(session_.get(), &DownloadSession::PassEnded);
    // A test that failed half way may have left its link to another file system.
    if (QFileInfo(DownloadFolder()).isSymLink()) QFile::remove(DownloadFolder());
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
    QCOMPARE(Outcomes(), QList<PassOutcome>{PassOutcome::kSaved});
  }

  // A pass with nobody to ask shows nothing and asks nothing: its failure's message is its
  // reason, and a taken name takes the next numbered one. The pass after it asks again.
  void UnattendedPassAsksNobody_data() {
    QTest::addColumn<bool>("video");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<bool>("taken");
    QTest::addColumn<PassOutcome>("outcome");
    QTest::newRow("name taken") << true << true << true << PassOutcome::kSaved;
    QTest::newRow("transfer fails") << false << true << false << PassOutcome::kFailed;
    QTest::newRow("save fails") << true << false << false << PassOutcome::kFailed;
  }
  void UnattendedPassAsksNobody() {
    QFETCH(bool, video);
    QFETCH(bool, folder);
    QFETCH(bool, taken);
    QFETCH(PassOutcome, outcome);
    server_.Route("/watch?v=sinnadie000",
                  TestHttpResponse::Ok(WatchPage(server_.Url(""), "Sin nadie")));
    server_.Route("/normal", video ? TestHttpResponse::Ok("FLV") : TestHttpResponse::Status(404));
    if (taken) QVERIFY(WriteBytes(DownloadFolderFile("Brisol Sin nadie.flv"), "older"));
    if (!folder) QVERIFY(QDir(DownloadFolder()).removeRecursively());
    const QString page = server_.Url("/watch?v=sinnadie000");
    session_->SetNextPassUnattended(true);
    Download(page);
    session_->SetNextPassUnattended(false);
    QTRY_COMPARE(ended_->size(), 1);
    QCOMPARE(Outcomes(), QList<PassOutcome>{outcome});
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    QVERIFY(session_->PassUnattended());
    QCOMPARE(session_->PassReason().isEmpty(), outcome == PassOutcome::kSaved);
    if (taken) {
      QCOMPARE(FileBytes(DownloadFolderFile("Brisol Sin nadie.flv")), "older"_ba);
      QCOMPARE(FileBytes(DownloadFolderFile("Brisol Sin nadie (2).flv")), "FLV"_ba);
    }

    Download(page);
    QTRY_COMPARE(ended_->size(), 2);
    QVERIFY(!session_->PassUnattended());
    QCOMPARE(prompts_.asked().size(), 1);
  }

  // A pasted address with blanks or line ends around it is fetched without them; blanks
  // inside stay.
  void BlanksAroundTheAddressGo_data() {
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("after");
    QTest::newRow("leading blank") << " "
                                   << "";
    QTest::newRow("trailing tab and blank") << ""
                                            << "\t ";
    QTest::newRow("line ends on both sides") << "\r\n  "
                                             << " \r\n";
  }
  void BlanksAroundTheAddressGo() {
    QFETCH(QString, before);
    QFETCH(QString, after);
    server_.Route("/watch?v=blank%20inner", TestHttpResponse::Ok(WatchPage(server_.Url(""), "B")));
    server_.Route("/normal", TestHttpResponse::Pattern(1000));
    const QString page = server_.Url("/watch?v=blank inner");
    Download(before + page + after);
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    QCOMPARE(session_->PageAddress(), page);
    QVERIFY(QFile::exists(DownloadFolderFile("Brisol B.flv")));
    QCOMPARE(std::get<QString>(ReadListFile(WritableFile("historial.dat"), 2).front().front()),
             page);
  }

  // The box starts with "http://"; an address pasted after it rather than over it is taken
  // whole. Anything else keeps the prefix, even a scheme further on in the address.
  void AddressPastedAfterTheBoxPrefixIsTaken_data() {
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("fetched");
    QTest::newRow("https after the prefix") << "http://https://www.youtube.com/watch?v=a"
                                            << "https://www.youtube.com/watch?v=a";
    QTest::newRow("http after the prefix") << "http://http://host/v"
                                           << "http://host/v";
    QTest::newRow("pasted twice") << "http://http://http://host/v"
                                  << "http://host/v";
    QTest::newRow("blank and line end from the paste") << " http:// https://host/v\r\n"
                                                       << "https://host/v";
    QTest::newRow("prefix in capitals") << "HTTP://https://host/v"
                                        << "https://host/v";
    QTest::newRow("typed after the prefix") << "http://host/v"
                                            << "http://host/v";
    QTest::newRow("a scheme inside the query stays") << "http://host/r?u=https://other/v"
                                                     << "http://host/r?u=https://other/v";
    QTest::newRow("port and user are no scheme") << "http://user:pw@host:8080/v"
                                                 << "http://user:pw@host:8080/v";
    QTest::newRow("the prefix alone") << "http://"
                                      << "http://";
    QTest::newRow("another box's https prefix is kept") << "https://http://host/v"
                                                        << "https://http://host/v";
  }
  void AddressPastedAfterTheBoxPrefixIsTaken() {
    QFETCH(QString, box);
    QTEST(AddressToFetch(box), "fetched");
  }

  // Timer1 fires once, 6 s after the transfer's start, whenever the transfer ends: it opens the
  // file being fetched, or the saved one once the pass has saved it; a failed or cancelled
  // pass stops it. The wait is long here and shortened once the pass has ended, so the order is
  // the one under test.
  void PlayWhileLoadingOpensTheFetchedOrSavedFile_data() {
    QTest::addColumn<bool>("ticked");
    QTest::addColumn<QString>("video");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("opened");  // in the download folder; "temp": the fetched file
    QTest::newRow("short download: the saved file")
        << true << "normal" << false << "Brisol Corto.flv";
    QTest::newRow("not ticked: nothing") << false << "normal" << false << "";
    QTest::newRow("failed transfer: nothing") << true << "missing" << false << "";
    QTest::newRow("cancelled: nothing") << true << "slow" << true << "";
    QTest::newRow("still fetching: the fetched file") << true << "slow" << false << "temp";
  }
  void PlayWhileLoadingOpensTheFetchedOrSavedFile() {
    QFETCH(bool, ticked);
    QFETCH(QString, video);
    QFETCH(bool, cancel);
    QFETCH(QString, opened);
    context_.settings.SetPlayWhileLoading(ticked);
    PassTimings timings = ShortPassTimings();
    timings.play_while_loading_ms = opened == u"temp" ? 20 : 600'000;
    Recreate(timings);
    server_.Route("/watch?v=playplayply",
                  TestHttpResponse::Ok(
                      WatchPage(server_.Url(""), "Corto").replace("normal", video.toUtf8())));
    server_.Route("/normal", TestHttpResponse::Pattern(1000));
    server_.Route("/slow", TestHttpResponse::Pattern(10'000'000).PieceDelay(50));
    session_->SetPageAddress(server_.Url("/watch?v=playplayply"));
    session_->RequestDownload();
    auto* timer = session_->findChild<QTimer*>("Timer1");
    QVERIFY(timer != nullptr);
    if (opened == u"temp") {
      QTRY_VERIFY_WITH_TIMEOUT(!context_.opened.isEmpty(), 10000);
      QVERIFY(session_->PassRunning());
      // The file being fetched, where the video will be kept, under a name of its type.
      QCOMPARE(context_.opened, QStringList{session_->TransferFile()});
      QCOMPARE(session_->TransferFile(),
               QDir(DownloadFolder()).canonicalPath() + "/." + session_->TempFileName());
      session_->CancelPass();
      return;
    }
    if (cancel) {
      QTRY_VERIFY_WITH_TIMEOUT(!session_->DisplayText(DownloadDisplay::kText6).isEmpty(), 5000);
      session_->CancelPass();
    }
    QTRY_VERIFY_WITH_TIMEOUT(!session_->PassRunning(), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(ended_->size(), 1, 10000);
    QCOMPARE(timer->isActive(), !opened.isEmpty() || !ticked);
    // A timer still running fires at once; one stopped opens nothing.
    if (timer->isActive()) {
      QSignalSpy fired(timer, &QTimer::timeout);
      timer->setInterval(1);
      QVERIFY(fired.wait(10000));
    }
    QCOMPARE(context_.opened,
             opened.isEmpty() ? QStringList() : QStringList{DownloadFolderFile(opened)});
  }

  // The fetched file of a pass is copied to a download folder on another file system in the
  // background while the window is idle (here the folder moves there while the first video is
  // fetched); a pass requested meanwhile fetches its page once that copy is over, so the
  // outcomes come in order and no save meets the next transfer.
  void PassRequestedWhileSavingWaitsForTheSave() {
    QTemporaryDir shared_memory(QStringLiteral("/dev/shm/dunmora-test-XXXXXX"));
    if (!shared_memory.isValid()) QSKIP("no /dev/shm");
    const QString first_folder = home_.filePath("first folder");
    QVERIFY(QDir().mkpath(first_folder));
    QVERIFY(QDir(DownloadFolder()).removeRecursively());
    QVERIFY(QFile::link(first_folder, DownloadFolder()));
    connect(session_.get(), &DownloadSession::DisplayChanged, this, [&](DownloadDisplay display) {
      if (display != DownloadDisplay::kText6 || !QFileInfo(DownloadFolder()).isSymLink() ||
          QFileInfo(DownloadFolder()).symLinkTarget() == shared_memory.path()) {
        return;
      }
      QVERIFY(QFile::remove(DownloadFolder()));
      QVERIFY(QFile::link(shared_memory.path(), DownloadFolder()));
    });
    server_.Route("/watch?v=firstfirstf", TestHttpResponse::Ok(WatchPage(server_.Url(""), "Uno")));
    server_.Route("/watch?v=secondsecon", TestHttpResponse::Ok(WatchPage(server_.Url(""), "Dos")));
    server_.Route("/normal", TestHttpResponse::Pattern(8'000'000));
    bool saving_seen = false;
    connect(session_.get(), &DownloadSession::PassRunningChanged, this, [&](bool running) {
      if (running || saving_seen) return;
      saving_seen = session_->Saving();
      QVERIFY(QDir(DownloadFolder()).entryList(QDir::Files).isEmpty());
      session_->SetPageAddress(server_.Url("/watch?v=secondsecon"));
      session_->RequestDownload();
      QVERIFY(session_->PassRunning());
    });
    session_->SetPageAddress(server_.Url("/watch?v=firstfirstf"));
    session_->RequestDownload();
    QTRY_COMPARE_WITH_TIMEOUT(ended_->size(), 2, 20000);
    QVERIFY(saving_seen);
    QCOMPARE(Outcomes(), (QList<PassOutcome>{PassOutcome::kSaved, PassOutcome::kSaved}));
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    for (const char* name : {"Brisol Uno.flv", "Brisol Dos.flv"}) {
      QFile saved(DownloadFolderFile(name));
      QVERIFY(saved.open(QIODevice::ReadOnly));
      QCOMPARE(saved.size(), 8'000'000);
    }
    QVERIFY(!QFile::exists(WritableFile(session_->TempFileName())));
    QCOMPARE(QDir(first_folder).entryList(QDir::Files | QDir::Hidden), QStringList());
    QVERIFY(QFile::remove(DownloadFolder()));
  }

  // The video is fetched hidden in the download folder, so saving it moves no byte even when
  // that folder lies on another file system; a folder that takes no new file leaves the
  // fetch where it always was, and the video is kept there when it cannot be saved.
  void VideoIsFetchedWhereItIsKept_data() {
    QTest::addColumn<QString>("folder");  // "" the plain folder, else the link's target
    QTest::newRow("same file system") << QString();
    QTest::newRow("other file system") << QStringLiteral("/dev/shm");
    // Refuses new files even to root, whose writes permission bits do not stop.
    QTest::newRow("takes no new file") << QStringLiteral("/proc/self");
  }
  void VideoIsFetchedWhereItIsKept() {
    QFETCH(QString, folder);
    std::optional<QTemporaryDir> shared_memory;
    if (folder == u"/dev/shm") {
      shared_memory.emplace(QStringLiteral("/dev/shm/dunmora-test-XXXXXX"));
      if (!shared_memory->isValid()) QSKIP("no /dev/shm");
      folder = shared_memory->path();
    }
    if (!folder.isEmpty()) {
      QVERIFY(QDir(DownloadFolder()).removeRecursively());
      QVERIFY(QFile::link(folder, DownloadFolder()));
    }
    const bool takes_files = folder != u"/proc/self";
    const qint64 size = 3'000'000;
    server_.Route("/watch?v=keptwhere00", TestHttpResponse::Ok(WatchPage(server_.Url(""), "Aqui")));
    server_.Route("/normal", TestHttpResponse::Pattern(size).PieceSize(100'000).PieceDelay(5));
    // The file being fetched, seen while it is.
    QString fetched_path;
    ino_t fetched_inode = 0;
    connect(session_.get(), &DownloadSession::DisplayChanged, this, [&](DownloadDisplay display) {
      if (display != DownloadDisplay::kText6 || !fetched_path.isEmpty()) return;
      fetched_path = session_->TransferFile();
      fetched_inode = Inode(fetched_path);
    });
    Download(server_.Url("/watch?v=keptwhere00"));
    // A copy, when there is one, runs on after the window is idle.
    QTRY_COMPARE_WITH_TIMEOUT(ended_->size(), 1, 10000);
    const QString link = DownloadFolder();
    if (!folder.isEmpty()) QVERIFY(QFile::remove(link));

    const QString expected = takes_files ? QDir(folder.isEmpty() ? link : folder).canonicalPath() +
                                               "/." + session_->TempFileName()
                                         : WritableFile(session_->TempFileName());
    QCOMPARE(fetched_path, expected);
    QVERIFY(fetched_inode != 0);
    const QString saved =
        takes_files
            ? QDir(folder.isEmpty() ? link : folder).filePath(QStringLiteral("Brisol Aqui.flv"))
            : WritableFile(QStringLiteral("Brisol Aqui.flv"));
    QFile file(saved);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == TestHttpServer::PatternBytes(0, size));
    QCOMPARE(Outcomes(),
             QList<PassOutcome>{takes_files ? PassOutcome::kSaved : PassOutcome::kFailed});
    if (takes_files) {
      QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
      // The same file, renamed: no copy was made.
      QCOMPARE(Inode(saved), fetched_inode);
      QCOMPARE(QDir(QFileInfo(saved).absolutePath()).entryList(QDir::Files | QDir::Hidden),
               QStringList{QStringLiteral("Brisol Aqui.flv")});
    } else {
      QCOMPARE(prompts_.asked().size(), 1);
      QVERIFY2(prompts_.AskedTexts().front().contains(saved),
               qPrintable(prompts_.AskedTexts().front()));
      QVERIFY(QFile::remove(saved));
    }
    QVERIFY(!QFile::exists(WritableFile(session_->TempFileName())));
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
    QTest::addColumn<PassOutcome>("outcome");
    QTest::newRow("page refused") << QByteArray() << " Error " << PassOutcome::kFailed;
    QTest::newRow("no format map")
        << QByteArray("<title>YouTube - x</title>") << "" << PassOutcome::kNothingFound;
    QTest::newRow("video 404") << WatchPage(server_.Url(""), "x").replace("normal", "missing")
                               << " Error " << PassOutcome::kFailed;
    QTest::newRow("video cut short") << WatchPage(server_.Url(""), "x").replace("normal", "cut")
                                     << " Error " << PassOutcome::kFailed;
  }
  void ErrorsEndThePassAndSaveNothing() {
    QFETCH(QByteArray, page);
    QFETCH(QString, message_title);
    QFETCH(PassOutcome, outcome);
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
    QCOMPARE(Outcomes(), QList<PassOutcome>{outcome});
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
    // The list of several is no video of the pass's own either.
    QCOMPARE(Outcomes(),
             QList<PassOutcome>({PassOutcome::kNothingFound, PassOutcome::kNothingFound}));
  }

  // The picture a page names for itself is told for that page, whatever the pass finds; a
  // file: one is not.
  void PageNamesItsPicture() {
    server_.Route("/shared", TestHttpResponse::Ok("<html><head><meta property=\"og:image\" "
                                                  "content=\"/pic/a.jpg\"></head></html>"));
    server_.Route("/local", TestHttpResponse::Ok("<meta property=\"og:image\" "
                                                 "content=\"file:///etc/passwd\">"));
    QSignalSpy known(session_.get(), &DownloadSession::ThumbnailKnown);
    Download(server_.Url("/shared"));
    Download(server_.Url("/local"));
    QCOMPARE(known.size(), 1);
    QCOMPARE(known[0][0].toString(), server_.Url("/shared"));
    QCOMPARE(known[0][1].toString(), server_.Url("/pic/a.jpg"));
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
    // The watch page is the same pass.
    QCOMPARE(Outcomes(), QList<PassOutcome>{PassOutcome::kSaved});
  }

  // Goear asks a second request for the song's address: the pass waits for it as a state of
  // its own, and its answer is read as it arrives, up to the bound of a page.
  void ExtractorWaitsForItsSecondAnswer_data() {
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<int>("status");
    QTest::addColumn<PassOutcome>("outcome");
    const QByteArray song = "<song path=\"" + server_.Url("/g/song.mp3").toUtf8() + "\"/>";
    constexpr qsizetype kBound = 64 * 1024 * 1024;
    QTest::newRow("answered") << song << 200 << PassOutcome::kSaved;
    QTest::newRow("error status") << song << 404 << PassOutcome::kNothingFound;
    QTest::newRow("at the bound") << song + QByteArray(kBound - song.size(), ' ') << 200
                                  << PassOutcome::kSaved;
    QTest::newRow("past the bound")
        << song + QByteArray(kBound + 1 - song.size(), ' ') << 200 << PassOutcome::kNothingFound;
  }
  void ExtractorWaitsForItsSecondAnswer() {
    QFETCH(QByteArray, answer);
    QFETCH(int, status);
    QFETCH(PassOutcome, outcome);
    server_.Route("/goear/song", TestHttpResponse::Ok(
                                     "<title>goear x</title><embed src=\"p.swf?song=a1b2c3d4\"/>"));
    server_.Route("/tracker758.php?f=a1b2c3d4", TestHttpResponse::Status(status, answer));
    server_.Route("/g/song.mp3", TestHttpResponse::Ok("ID3-bytes"));
    bool waited = false;
    connect(&server_, &TestHttpServer::RequestReceived, session_.get(), [&](int index) {
      if (server_.Requests()[index].target.startsWith("/tracker758.php"))
        waited = session_->AwaitingExtractorAnswer() && session_->PassRunning();
    });
    Download(server_.Url("/goear/song"));
    QVERIFY(waited);
    QVERIFY(!session_->AwaitingExtractorAnswer());
    QCOMPARE(Outcomes(), QList<PassOutcome>{outcome});
    QCOMPARE(QFile::exists(DownloadFolderFile("Brisol goear x.mp3")),
             outcome == PassOutcome::kSaved);
    // The server lets go of the large answers.
    server_.Route("/tracker758.php?f=a1b2c3d4", TestHttpResponse::Ok(QByteArray()));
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
    // Nothing more can come: the channel reads no further byte, no save runs, and what the
    // cancel queued has run.
    QVERIFY(session_->findChild<TransferControl*>("Inet1")->AtEnd());
    DeliverPostedEvents();
    QVERIFY(!session_->Saving());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
    QVERIFY(prompts_.asked().isEmpty());
    QCOMPARE(Outcomes(), QList<PassOutcome>{PassOutcome::kCancelled});
  }

  // Closing while an extractor waits for its second answer stops that request at once and
  // ends the pass without a "nothing found" after it. The request's own limit is far beyond
  // the wait below, and its answer far later still: only the cancel ends the pass in time.
  void CancelDuringAnExtractorFetch() {
    server_.Route("/goear/song", TestHttpResponse::Ok(
                                     "<title>goear x</title><embed src=\"p.swf?song=a1b2c3d4\"/>"));
    server_.Route("/tracker758.php?f=a1b2c3d4",
                  TestHttpResponse::Ok("<song path=\"x\"/>").Delay(60'000));
    connect(&server_, &TestHttpServer::RequestReceived, session_.get(), [this](int index) {
      if (server_.Requests()[index].target.startsWith("/tracker758.php")) session_->CancelPass();
    });
    Download(server_.Url("/goear/song"));
    QVERIFY(session_->TransferCancelled());
    QVERIFY(!session_->AwaitingExtractorAnswer());
    QVERIFY(prompts_.asked().isEmpty());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QCOMPARE(Outcomes(), QList<PassOutcome>{PassOutcome::kCancelled});
  }

  // Every way a pass fails leaves a debug line saying why, without the address's password.
  void FailuresLeaveADebugLine_data() {
    QTest::addColumn<QByteArray>("page");   // the page's route
    QTest::addColumn<QByteArray>("video");  // the video's route ("/normal" of the page)
    QTest::addColumn<QString>("line");      // a part of one of the lines
    const QByteArray watch = WatchPage(server_.Url(""), "Falla");
    QTest::newRow("the page is answered 404")
        << QByteArray("404") << QByteArray() << "was answered \"404 Not Found\"";
    QTest::newRow("nothing on the page")
        << QByteArray("<html></html>") << QByteArray() << "no video found on";
    QTest::newRow("the video is answered 404") << watch << QByteArray("404") << "failed:";
    QTest::newRow("the video's connection breaks") << watch << QByteArray("cut") << "failed:";
  }
  void FailuresLeaveADebugLine() {
    QFETCH(QByteArray, page);
    QFETCH(QByteArray, video);
    QFETCH(QString, line);
    server_.Route("/watch?v=failfailfai", page == "404" ? TestHttpResponse::Status(404, "<html>")
                                                        : TestHttpResponse::Ok(page));
    if (video == "404") server_.Route("/normal", TestHttpResponse::Status(404, "gone"));
    if (video == "cut") server_.Route("/normal", TestHttpResponse::Pattern(100'000).CloseAfter(10));
    QLoggingCategory::setFilterRules(QStringLiteral("dunmora.*.debug=true"));
    static QStringList* lines = nullptr;
    QStringList logged;
    lines = &logged;
    const QtMessageHandler before = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& message) {
          if (qstrcmp(context.category, "dunmora.download") == 0) *lines << message;
        });
    QString address = server_.Url("/watch?v=failfailfai");
    address.replace(QStringLiteral("http://"), QStringLiteral("http://ana:secreto@"));
    Download(address);
    qInstallMessageHandler(before);
    QLoggingCategory::setFilterRules(QString());
    QVERIFY2(logged.filter(line).size() == 1, qPrintable(logged.join(u'\n')));
    QVERIFY2(logged.filter(QStringLiteral("secreto")).isEmpty(), qPrintable(logged.join(u'\n')));
    QCOMPARE(ended_->size(), 1);
  }

  // The close request stops the second channel too, so nothing is saved after "Video cancelado".
  void CancelStopsTheSecondChannel() {
    server_.Route("/stream", TestHttpResponse::Pattern(400'000).PieceDelay(40));
    session_->SetVideoAddress(server_.Url("/stream"));
    session_->BeginPass();
    session_->StreamRequest(QStringLiteral("\r\nAccept: */*"));
    QTRY_VERIFY_WITH_TIMEOUT(!session_->DisplayText(DownloadDisplay::kText6).isEmpty(), 5000);
    session_->CancelPass();
    // A second channel left running would go on reading; a cancelled one reads no further byte.
    QVERIFY(session_->findChild<TransferControl*>("Inet3")->AtEnd());
    DeliverPostedEvents();
    QVERIFY(!session_->Saving());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QVERIFY(sounds_.isEmpty());
    // Once, though the cancelled transfer reports its end as well.
    QCOMPARE(Outcomes(), QList<PassOutcome>{PassOutcome::kCancelled});
  }
};

QTEST_GUILESS_MAIN(DownloadSessionTest)
#include "test_download_session.moc"
