// The yt-dlp fallback: its choice among formats, and whole passes with the real yt-dlp against
// loopback pages, where the program's own markers find nothing.
#include <csignal>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

#include "common/paths.h"
#include "download/download_session.h"
#include "download/ytdlp_resolver.h"
#include "tests/download/posted_events.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

namespace {

QJsonObject Format(const QString& id, int height, const QString& vcodec, const QString& acodec,
                   const QString& protocol = QStringLiteral("https"),
                   const QString& url = QStringLiteral("https://media.example/v")) {
  QJsonObject format{{"format_id", id},      {"vcodec", vcodec}, {"acodec", acodec},
                     {"protocol", protocol}, {"url", url + id},  {"ext", "mp4"}};
  if (height > 0) format.insert("height", height);
  return format;
}

QByteArray Info(const QJsonArray& formats) {
  return QJsonDocument(QJsonObject{{"title", "T"}, {"formats", formats}}).toJson();
}

QByteArray Playlist(const QJsonValue& entries) {
  return QJsonDocument(QJsonObject{{"_type", "playlist"}, {"title", "L"}, {"entries", entries}})
      .toJson();
}

QJsonObject FlatEntry(const QString& url, const QJsonValue& title = "V") {
  return QJsonObject{{"_type", "url"}, {"url", url}, {"title", title}};
}

// The processes this test started that are still alive (zombies aside).
QStringList LiveChildren() {
  QStringList children;
  const QString self = QString::number(::getpid());
  for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) continue;
    const QString text = QString::fromLatin1(stat.readAll());
    const QStringList fields = text.mid(text.lastIndexOf(u')') + 2).split(u' ');
    if (fields.value(1) == self && fields.value(0) != u"Z") children << pid;
  }
  return children;
}

}  // namespace

class YtDlpFallbackTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  TestContext context_;
  std::unique_ptr<DownloadSession> session_;
  std::unique_ptr<QSignalSpy> ended_;
  QString ytdlp_;
  QByteArray clip_mp4_;
  QByteArray clip_webm_;
  QTemporaryDir media_;

  QString Saved(const QString& name) const { return DownloadFolder() + u'/' + name; }

  QByteArray Read(const QString& path) const {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  void WriteResolverSettings(const QByteArray& resolver) {
    QVERIFY(WriteHostSettingsOverride("[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
                                      "\n[resolver]\n" + resolver));
  }

  // Runs "Descargar" on `path` of the server until the pass ends; its outcome.
  PassOutcome Download(const QString& path) {
    ended_->clear();
    session_->SetPageAddress(server_.Url(path));
    session_->RequestDownload();
    if (!QTest::qWaitFor([&] { return !ended_->isEmpty(); }, 60000)) return PassOutcome::kFailed;
    return ended_->front()[0].value<PassOutcome>();
  }

  // Every request reached this server and asked for one of `targets`.
  void ExpectOnlyRequestsFor(const QList<QByteArray>& targets, qsizetype from) {
    for (const TestHttpRequest& request : server_.Requests().mid(from)) {
      QVERIFY2(targets.contains(request.target), request.target.constData());
    }
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.filePath("AppFolder"));
    QVERIFY(QDir().mkpath(home_.filePath("AppFolder")));
    // yt-dlp may reach nothing but this server: any other address goes to a closed port.
    qputenv("http_proxy", "http://127.0.0.1:9");
    qputenv("https_proxy", "http://127.0.0.1:9");
    qputenv("all_proxy", "http://127.0.0.1:9");
    qputenv("no_proxy", "127.0.0.1");
    ytdlp_ = QStandardPaths::findExecutable("yt-dlp");
    if (ytdlp_.isEmpty()) return;
    QVERIFY(media_.isValid());
    const auto make = [&](const QStringList& codecs, const QString& name) {
      const QString out = media_.filePath(name);
      QStringList arguments{
          "-loglevel", "error", "-y", "-f",   "lavfi", "-i", "testsrc=size=160x120:rate=5",
          "-f",        "lavfi", "-i", "sine", "-t",    "1"};
      arguments << codecs << "-shortest" << out;
      QCOMPARE(QProcess::execute("ffmpeg", arguments), 0);
    };
    make({"-c:v", "libx264", "-c:a", "aac"}, "clip.mp4");
    make({"-c:v", "libvpx", "-c:a", "libvorbis"}, "clip.webm");
    clip_mp4_ = Read(media_.filePath("clip.mp4"));
    clip_webm_ = Read(media_.filePath("clip.webm"));
    // Picture and sound apart, as adaptive streaming serves them.
    QVERIFY(QDir().mkpath(media_.filePath("dash")));
    QCOMPARE(QProcess::execute(
                 "ffmpeg", {"-loglevel", "error", "-y", "-i", media_.filePath("clip.mp4"), "-map",
                            "0:v", "-map", "0:a", "-c", "copy", "-f", "dash", "-adaptation_sets",
                            "id=0,streams=v id=1,streams=a", media_.filePath("dash/manifest.mpd")}),
             0);
    for (const QString& name : QDir(media_.filePath("dash")).entryList(QDir::Files)) {
      server_.Route("/dash/" + name.toUtf8(),
                    TestHttpResponse::Ok(Read(media_.filePath("dash/" + name))));
    }
  }

  void init() {
    context_.Reset();
    context_.ytdlp = true;
    WriteResolverSettings("YtDlpProgram=\n");
    PassTimings timings = ShortPassTimings();
    session_ = std::make_unique<DownloadSession>(context_, timings);
    ended_ = std::make_unique<QSignalSpy>(session_.get(), &DownloadSession::PassEnded);
    QDir(DownloadFolder()).removeRecursively();
    QVERIFY(QDir().mkpath(DownloadFolder()));
  }

  void ChoosesByQualityAndProtocol_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<bool>("found");
    QTest::addColumn<bool>("by_program");
    QTest::addColumn<QString>("chosen");  // the address or yt-dlp's format

    const QJsonArray ladder{
        Format("240", 240, "avc1", "mp4a"),   Format("360", 360, "avc1", "mp4a"),
        Format("720", 720, "avc1", "mp4a"),   Format("1080", 1080, "avc1", "mp4a"),
        Format("v2160", 2160, "vp9", "none"), Format("a", 0, "none", "opus")};
    QTest::newRow("normal: 360") << Info(ladder) << "0" << true << true
                                 << "https://media.example/v360";
    QTest::newRow("HQ: 720") << Info(ladder) << "5" << true << true << "https://media.example/v720";
    QTest::newRow("HD: 1080") << Info(ladder) << "22" << true << true
                              << "https://media.example/v1080";
    QTest::newRow("none at or below: the smallest above")
        << Info({Format("1080", 1080, "avc1", "mp4a"), Format("720", 720, "avc1", "mp4a")}) << "0"
        << true << true << "https://media.example/v720";
    QTest::newRow("unknown codecs and height count as one file")
        << Info({QJsonObject{{"url", "http://media.example/clip"}, {"ext", "webm"}}}) << "0" << true
        << true << "http://media.example/clip";
    QTest::newRow("a stream protocol goes to yt-dlp")
        << Info({Format("hls", 360, "avc1", "mp4a", "m3u8_native")}) << "0" << true << false
        << "hls";
    QTest::newRow("separate streams are joined by yt-dlp")
        << Info({Format("v", 720, "vp9", "none"), Format("a", 0, "none", "opus")}) << "5" << true
        << false << "bv*[height<=720]+ba/b[height<=720]/bv*+ba/b";
    QTest::newRow("only http and https media addresses")
        << Info({Format("f", 360, "avc1", "mp4a", "http", "file:///etc/passwd#"),
                 Format("g", 360, "avc1", "mp4a", "https", "ftp://x/")})
        << "0" << false << false << "";
    QTest::newRow("no formats") << Info({}) << "0" << false << false << "";
    QTest::newRow("not JSON") << QByteArray("ERROR: x") << "0" << false << false << "";
  }
  void ChoosesByQualityAndProtocol() {
    QFETCH(QByteArray, json);
    QFETCH(QString, quality);
    QFETCH(bool, found);
    QFETCH(bool, by_program);
    QFETCH(QString, chosen);
    const std::optional<YtDlpMedia> media = ChooseYtDlpMedia(json, quality);
    QCOMPARE(media.has_value(), found);
    if (!media) return;
    QCOMPARE(media->fetch == YtDlpMedia::Fetch::kProgram, by_program);
    QCOMPARE(by_program ? media->address : media->format, chosen);
  }

  void PlaylistAnswerIsCheckedAndBounded_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<int>("count");  // -1: no playlist
    QTest::addColumn<QString>("first_address");
    QTest::addColumn<QString>("first_title");
    QTest::addColumn<QString>("first_thumbnail");
    QTest::addColumn<int>("first_duration");

    QJsonObject full = FlatEntry("https://v.example/watch?v=1", "Uno");
    full.insert("duration", 61.6);
    full.insert("thumbnails",
                QJsonArray{QJsonObject{{"url", "https://i.example/s.jpg"}, {"width", 120}},
                           QJsonObject{{"url", "https://i.example/m.jpg"}, {"width", 168}},
                           QJsonObject{{"url", "https://i.example/l.jpg"}, {"width", 336}},
                           QJsonObject{{"url", "file:///etc/passwd"}, {"width", 160}}});
    QTest::newRow("flat entries") << Playlist(QJsonArray{full, FlatEntry("http://v.example/2")})
                                  << 2 << "https://v.example/watch?v=1"
                                  << "Uno"
                                  << "https://i.example/m.jpg" << 62;
    QJsonArray many;
    for (int i = 0; i < kMaxPlaylistEntries + 10; ++i) {
      many << FlatEntry(QStringLiteral("http://v.example/%1").arg(i));
    }
    QTest::newRow("at most 5000") << Playlist(many) << kMaxPlaylistEntries << "http://v.example/0"
                                  << "V"
                                  << "" << -1;
    QJsonObject hostile = FlatEntry("http://user:pw@v.example/../x", QString(5000, u'\n'));
    hostile.insert("thumbnail", "file:///home/u/.ssh/id_rsa");
    hostile.insert("duration", "long");
    QTest::newRow("hostile fields cleaned")
        << Playlist(QJsonArray{FlatEntry("file:///etc/passwd"), FlatEntry("javascript:x"), hostile})
        << 1 << "http://v.example/x"
        << "http://v.example/x"
        << "" << -1;
    QJsonObject wrong = FlatEntry("http://v.example/w", 42);
    wrong.insert("thumbnails", "x");
    wrong.insert("duration", 1e12);
    QTest::newRow("wrong types count as missing")
        << Playlist(QJsonArray{1, "s", wrong}) << 1 << "http://v.example/w"
        << "http://v.example/w"
        << "" << -1;
    QTest::newRow("long title cut")
        << Playlist(QJsonArray{FlatEntry("http://v/1", QString(900, u'a'))}) << 1 << "http://v/1"
        << QString(kMaxPlaylistTitleLength, u'a') << "" << -1;
    QTest::newRow("entries not a list") << Playlist(QJsonObject{{"a", 1}}) << -1 << ""
                                        << ""
                                        << "" << -1;
    QTest::newRow("no usable entry") << Playlist(QJsonArray{FlatEntry("ftp://v/1")}) << -1 << ""
                                     << ""
                                     << "" << -1;
    QTest::newRow("a single video") << Info({Format("360", 360, "avc1", "mp4a")}) << -1 << ""
                                    << ""
                                    << "" << -1;
    QJsonObject read_whole = FlatEntry("http://v/1");
    read_whole.insert("formats", QJsonArray{Format("360", 360, "avc1", "mp4a")});
    QTest::newRow("entries read whole: the first is fetched")
        << Playlist(QJsonArray{read_whole}) << -1 << ""
        << ""
        << "" << -1;
    QTest::newRow("not JSON") << QByteArray("[") << -1 << ""
                              << ""
                              << "" << -1;
  }
  void PlaylistAnswerIsCheckedAndBounded() {
    QFETCH(QByteArray, json);
    QFETCH(int, count);
    const std::optional<YtDlpPlaylist> playlist = ParseYtDlpPlaylist(json);
    QCOMPARE(playlist ? int(playlist->videos.size()) : -1, count);
    if (!playlist) return;
    const PlaylistVideo& first = playlist->videos.front();
    QTEST(first.address, "first_address");
    QTEST(first.title, "first_title");
    QTEST(first.thumbnail, "first_thumbnail");
    QTEST(first.duration_seconds, "first_duration");
  }

  // A page yt-dlp reads as a playlist (here a feed) opens the found-videos list; none of its
  // videos is fetched.
  void PlaylistPageListsItsVideos() {
    if (ytdlp_.isEmpty()) QSKIP("yt-dlp is not installed");
    const QByteArray item = "<item><title>%1</title><link>" + server_.Url("/item/%1").toUtf8() +
                            "</link><enclosure url=\"" + server_.Url("/m/%1.mp4").toUtf8() +
                            "\" type=\"video/mp4\" length=\"10\"/></item>";
    QByteArray feed = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Canal</title>";
    for (const char* name : {"uno", "dos", "tres"}) feed += QByteArray(item).replace("%1", name);
    feed += "</channel></rss>";
    server_.Route("/feed.xml",
                  TestHttpResponse::Ok(feed).Header("Content-Type", "application/rss+xml"));
    QSignalSpy added(session_.get(), &DownloadSession::FoundVideoAdded);
    QSignalSpy ready(session_.get(), &DownloadSession::FoundVideosReady);
    const qsizetype before = server_.Requests().size();
    QCOMPARE(Download("/feed.xml"), PassOutcome::kNothingFound);
    QVERIFY2(context_.prompts.asked().isEmpty(),
             qPrintable(context_.prompts.AskedTexts().join(" | ")));
    QCOMPARE(ready.size(), 1);
    QCOMPARE(ready.front()[0].toString(), QStringLiteral("Se encontraron 3 videos"));
    QCOMPARE(added.size(), 3);
    QCOMPARE(added[1][0].toString(), QStringLiteral("dos"));
    QCOMPARE(added[1][1].toInt(), 2);
    QCOMPARE(added[1][2].toString(), server_.Url("/m/dos.mp4"));
    ExpectOnlyRequestsFor({"/feed.xml"}, before);
  }

  void HeadersCannotAddLines() {
    const QJsonObject headers{{"Referer", "http://a/"}, {"X-Bad", "v\r\nHost: evil"},
                              {"Bad Name", "v"},        {"Accept-Encoding", "gzip"},
                              {"Range", "bytes=5-"},    {"User-Agent", "UA\n"}};
    QCOMPARE(SafeHeaderLines(headers), QStringLiteral("\r\nReferer: http://a/\r\nUser-Agent: UA"));
    QCOMPARE(YtDlpInfoArguments("--exec=rm"),
             (QStringList{"--ignore-config", "--no-cache-dir", "--no-colors", "--dump-single-json",
                          "--flat-playlist", "--no-playlist", "--", "--exec=rm"}));
  }

  void VideoOfAPageIsSavedUnderItsTitle_data() {
    QTest::addColumn<QByteArray>("page_path");
    QTest::addColumn<QString>("saved_name");
    QTest::addColumn<QByteArray>("media_path");
    QTest::newRow("HTML5 video") << QByteArray("/page.html") << "Brisol Mi pagina prueba (1).mp4"
                                 << QByteArray("/clip.mp4");
    QTest::newRow("direct media address")
        << QByteArray("/media/clip.webm") << "Brisol clip.webm" << QByteArray("/media/clip.webm");
  }
  void VideoOfAPageIsSavedUnderItsTitle() {
    if (ytdlp_.isEmpty()) QSKIP("yt-dlp is not installed");
    QFETCH(QByteArray, page_path);
    QFETCH(QString, saved_name);
    QFETCH(QByteArray, media_path);
    // The title's colon is blanked by the name rule, as every title's.
    server_.Route("/page.html",
                  TestHttpResponse::Ok("<html><head><title>Mi pagina/prueba</title></head><body>"
                                       "<video controls><source src=\"/clip.mp4\" "
                                       "type=\"video/mp4\"></video></body></html>")
                      .Header("Content-Type", "text/html"));
    server_.Route("/clip.mp4", TestHttpResponse::Ok(clip_mp4_).Header("Content-Type", "video/mp4"));
    server_.Route("/media/clip.webm",
                  TestHttpResponse::Ok(clip_webm_).Header("Content-Type", "video/webm"));
    const qsizetype before = server_.Requests().size();
    QCOMPARE(Download(QString::fromLatin1(page_path)), PassOutcome::kSaved);
    QVERIFY2(context_.prompts.asked().isEmpty(),
             qPrintable(context_.prompts.AskedTexts().join(" | ")));
    QCOMPARE(Read(Saved(saved_name)), media_path == "/clip.mp4" ? clip_mp4_ : clip_webm_);
    ExpectOnlyRequestsFor({page_path, media_path}, before);
    // The last request is the program's own, with what yt-dlp said the address needs.
    const TestHttpRequest& fetch = server_.Requests().last();
    QCOMPARE(fetch.target, media_path);
    QVERIFY(fetch.Header("User-Agent").startsWith("Mozilla/5.0"));
    QCOMPARE(fetch.Header("Accept-Encoding"), QByteArray("identity"));
    QCOMPARE(session_->DisplayText(DownloadDisplay::kText4), QStringLiteral("100 %"));
  }

  // Picture and sound apart: yt-dlp fetches and joins them itself, into the temporary file.
  void SeparateStreamsAreJoinedByYtDlp() {
    if (ytdlp_.isEmpty()) QSKIP("yt-dlp is not installed");
    QStringList shown4;
    connect(session_.get(), &DownloadSession::DisplayChanged,
            [&](DownloadDisplay display, const QString& text) {
              if (display == DownloadDisplay::kText4) shown4 << text;
            });
    const qsizetype before = server_.Requests().size();
    QCOMPARE(Download("/dash/manifest.mpd"), PassOutcome::kSaved);
    const QByteArray saved = Read(Saved("Brisol manifest.mp4"));
    QCOMPARE(saved.mid(4, 4), QByteArray("ftyp"));
    QVERIFY2(shown4.size() >= 2, qPrintable(shown4.join(" | ")));  // its progress, then the end
    QCOMPARE(shown4.last(), QStringLiteral("100 %"));
    QVERIFY(!QFile::exists(WritableFile("Kelvaro.flv")) ||
            QFileInfo(WritableFile("Kelvaro.flv")).size() == saved.size());
    for (const TestHttpRequest& request : server_.Requests().mid(before)) {
      QVERIFY2(request.target.startsWith("/dash/"), request.target.constData());
    }
  }

  void NothingFoundGivesTheOldMessage_data() {
    QTest::addColumn<QByteArray>("resolver");
    QTest::addColumn<bool>("asks_ytdlp");
    QTest::newRow("a page yt-dlp cannot read") << QByteArray("YtDlpProgram=\n") << true;
    QTest::newRow("no yt-dlp") << QByteArray("YtDlpProgram=/nonexistent/yt-dlp\n") << false;
    QTest::newRow("turned off") << QByteArray("YtDlpFallback=0\n") << false;
  }
  void NothingFoundGivesTheOldMessage() {
    QFETCH(QByteArray, resolver);
    QFETCH(bool, asks_ytdlp);
    if (asks_ytdlp && ytdlp_.isEmpty()) QSKIP("yt-dlp is not installed");
    WriteResolverSettings(resolver);
    server_.Route(
        "/plain.html",
        TestHttpResponse::Ok("<html><body>Nada</body></html>").Header("Content-Type", "text/html"));
    const qsizetype before = server_.Requests().size();
    QCOMPARE(Download("/plain.html"), PassOutcome::kNothingFound);
    QCOMPARE(context_.prompts.AskedTexts(),
             QStringList{"No se encontró ningun video en esta pagina"});
    QVERIFY(QDir(DownloadFolder()).isEmpty());
    QCOMPARE(server_.Requests().size() - before, asks_ytdlp ? 2 : 1);
    ExpectOnlyRequestsFor({"/plain.html"}, before);
    QVERIFY(!session_->PassRunning());
  }

  // The close of the main window while yt-dlp reads the page: yt-dlp is killed, the pass
  // ends cancelled and nothing is asked or saved afterwards.
  void CloseDuringTheSearchKillsYtDlp() {
    if (ytdlp_.isEmpty()) QSKIP("yt-dlp is not installed");
    server_.Route("/slow.html", TestHttpResponse::Ok("<html></html>"));
    const qsizetype before = server_.Requests().size();
    const QMetaObject::Connection slow =
        connect(&server_, &TestHttpServer::RequestReceived, this, [&](int index) {
          // The program's own fetch is answered; yt-dlp's waits.
          if (index == before) server_.Route("/slow.html", TestHttpResponse::Ok("").Delay(60000));
          if (index == before + 1) session_->CancelPass();
        });
    QCOMPARE(Download("/slow.html"), PassOutcome::kCancelled);
    disconnect(slow);
    QVERIFY(LiveChildren().isEmpty());
    // Nothing more can come: the resolver reports nothing once idle, and what the cancel
    // queued has run.
    QVERIFY(!session_->findChild<YtDlpResolver*>()->Running());
    DeliverPostedEvents();
    QCOMPARE(ended_->size(), 1);
    QVERIFY(context_.prompts.asked().isEmpty());
    QVERIFY(QDir(DownloadFolder()).isEmpty());
  }
};

QTEST_GUILESS_MAIN(YtDlpFallbackTest)
#include "test_ytdlp_fallback.moc"
