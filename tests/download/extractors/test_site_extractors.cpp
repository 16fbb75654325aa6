#include <QFile>
#include <QtTest>

#include "common/paths.h"
#include "download/extractors/site_extractors.h"
#include "net/transfer_control.h"
#include "tests/download/extractors/site_fixtures.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

const QString kNotSet = u"(not set)"_s;

QString Shown(const std::optional<QString>& value) { return value ? *value : kNotSet; }

QString EndName(ExtractorEnd end) {
  switch (end) {
    case ExtractorEnd::kNothingFound:
      return u"nothing"_s;
    case ExtractorEnd::kStartTransfer:
      return u"StartTransfer"_s;
    case ExtractorEnd::kDeferredStart:
      return u"DeferredStart"_s;
    case ExtractorEnd::kStreamRequest:
      return u"StreamRequest"_s;
    case ExtractorEnd::kRestart:
      return u"restart"_s;
  }
  return {};
}

// The pages of the sites, for the sweep over their truncations.
const QList<std::pair<QString, QString>> kSitePages = {
    {u"dailymotion"_s, u"dailymotion.html"_s},
    {u"tutv"_s, u"tutv.html"_s},
    {u"yahoo"_s, u"yahoo.html"_s},
    {u"joj"_s, u"joj.html"_s},
    {u"xvideos"_s, u"xvideos.html"_s},
    {u"youporn"_s, u"youporn.html"_s},
    {u"220ro"_s, u"220ro.html"_s},
    {u"blastro"_s, u"blastro.html"_s},
    {u"myspace"_s, u"myspace.html"_s},
    {u"elbutanero"_s, u"elbutanero.html"_s},
    {u"goear"_s, u"goear.html"_s},
    {u"vxv"_s, u"vxv.html"_s},
    {u"libero"_s, u"libero.html"_s},
    {u"terra"_s, u"terra.html"_s},
    {u"terra"_s, u"terra_wm.html"_s},
    {u"dalealplay"_s, u"dalealplay.html"_s},
    {u"mp3tube"_s, u"mp3tube.html"_s},
    {u"lastfm"_s, u"lastfm.html"_s},
    {u"lastfm"_s, u"lastfm_youtube.html"_s},
};

}  // namespace

class SiteExtractorsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(folder_.isValid());
    SetAppFolder(folder_.path());
    QVERIFY(server_.IsListening());

    QByteArray ini = "[hosts]\n";
    for (const QString& key : kFixtureHostKeys) ini += (key + u'=' + Server() + u'\n').toUtf8();
    QVERIFY(WriteHostSettingsOverride(ini));

    for (const auto& [target, answer] : kFixtureAnswers) {
      const QString body = Placed(FixtureAnswerText(answer));
      server_.Route(target.toUtf8(), TestHttpResponse::Ok(body.toUtf8()));
      bodies_.insert(Server() + target, body);
    }
  }

  // Every site from its fixture: how it ends, what it sets, and the requests it makes.
  void Sites_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("page_address");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("new_page");
    const auto row = [this](const char* name, const QString& site, const QString& page,
                            const QString& end, const QString& address, const QString& title,
                            const QStringList& requests = {},
                            const QString& page_address = u"http://www.site.example/v/1"_s,
                            const QString& new_page = {}) {
      QTest::newRow(name) << site << Placed(page) << Placed(page_address) << end << Placed(address)
                          << title << requests << Placed(new_page);
    };
    const QString plain = ReadFixture(u"plain.html"_s);
    const QString none = u"nothing"_s;
    const QString now = u"StartTransfer"_s;
    const QString later = u"DeferredStart"_s;

    row("dailymotion: 91 characters, %40 and %4 deleted", u"dailymotion"_s,
        ReadFixture(u"dailymotion.html"_s), now,
        u"{server}/cdn/H264-320x240/video/x7abc.flv?auth=1234dmCkey=z/end&preview=012345"_s,
        u"Mi video"_s);
    row("dailymotion: marker at the very end", u"dailymotion"_s, u"<title>t</title>\"video\", \""_s,
        now, u"{server}"_s, kNotSet);
    row("tutv: six-character code, dashes become blanks", u"tutv"_s, ReadFixture(u"tutv.html"_s),
        now, u"{server}/flv/tutv.flv"_s, u"Un video de tutv"_s,
        {u"/visualizacionExterna2.php?web=&codVideo=ABC123"_s});
    row("tutv: the count runs to the first & of the answer", u"tutv"_s, u"codVideo=ZZZ999&"_s, now,
        u"http://12"_s, u"Dos guiones"_s, {u"/visualizacionExterna2.php?web=&codVideo=ZZZ999"_s});
    row("yahoo: short id cleaned, stream at 147", u"yahoo"_s, ReadFixture(u"yahoo.html"_s), later,
        u"{server}/app/clips/yahoo.flv?a=1&b=2"_s, u"Clip de Yahoo"_s, {kFixtureAnswers[2].first});
    row("yahoo: count is CLIPID - 160", u"yahoo"_s,
        u"<title>Tarde</title>addVariable(\"id\", \"7654321\");"_s, later,
        u"{server}/app/clips/late.flv?a="_s, u"Tarde"_s, {kFixtureAnswers[3].first});
    row("yahoo: no title, so no request", u"yahoo"_s, u"addVariable(\"id\", \"1234567\");"_s, none,
        Server() + kFixtureAnswers[2].first, kNotSet);
    row("joj: suffix deleted, letters mended", u"joj"_s, ReadFixture(u"joj.html"_s), now,
        u"{server}/data/2009/03/joj.flv"_s, u"é á ý Noticias"_s);
    row("xvideos: title after 14 characters", u"xvideos"_s, ReadFixture(u"xvideos.html"_s), now,
        u"{server}/x/clip.flv"_s, u"Clip de prueba "_s);
    row("xvideos: marker at the very end", u"xvideos"_s, u"<title>t</title>'flv_url',"_s, none,
        kNotSet, kNotSet);
    row("youporn", u"youporn"_s, ReadFixture(u"youporn.html"_s), now,
        u"{server}/download/123/clip.flv?xml=1"_s, u"Clip de youporn "_s);
    row("220ro: flv", u"220ro"_s, ReadFixture(u"220ro.html"_s), now, u"http://{host}/v/clip.flv"_s,
        u"Clip 220"_s);
    row("220ro: FLV when no flv follows", u"220ro"_s,
        u"videoURL=http%3A%2F%2F{host}%2Fv%2FCLIP.FLV%3Fs%3D1&"_s, now,
        u"http://{host}/v/CLIP.FLV"_s, kNotSet);
    row("blastro", u"blastro"_s, ReadFixture(u"blastro.html"_s), later, u"{server}/b/clip.flv"_s,
        u"Blastro clip"_s, {kFixtureAnswers[4].first});
    row("blastro: without ;id= nor title", u"blastro"_s, u"pageID=555&filename=other&"_s, later,
        u"{server}/b/clip.flv"_s, kNotSet, {kFixtureAnswers[5].first});
    row("blastro: a failing part empties the address", u"blastro"_s,
        u"<title>Sin nombre</title>pageID=1&"_s, none, QString(), u"Sin nombre"_s);
    row("megavideo: page address as a query value", u"megavideo"_s, plain, now,
        u"{server}/megavideo.php?url=http%3A%2F%2Fwww.megavideo.com%2F%3Fv%3DAB12%26x%3D1%20y%23z"_s,
        kNotSet, {}, u"http://www.megavideo.com/?v=AB12&x=1 y#z"_s);
    row("myspace", u"myspace"_s, ReadFixture(u"myspace.html"_s), later, u"{server}/m/clip.flv"_s,
        u"Clip de myspace"_s, {kFixtureAnswers[6].first});
    row("myspace: file address cut off, title still taken", u"myspace"_s, u"videoid = 42;"_s, none,
        Server() + kFixtureAnswers[7].first, u"Cortado"_s, {kFixtureAnswers[7].first});
    row("elbutanero", u"elbutanero"_s, ReadFixture(u"elbutanero.html"_s), later,
        u"{server}/e/clip.flv"_s, u"El Butanero clip"_s, {u"/config/e.xml"_s});
    row("goear", u"goear"_s, ReadFixture(u"goear.html"_s), later, u"{server}/g/song.mp3"_s,
        u"goear canción"_s, {u"/tracker758.php?f=a1b2c3d4"_s});
    row("vxv", u"vxv"_s, ReadFixture(u"vxv.html"_s), later, u"{server}/media/v1/contenido.flv"_s,
        u"vxv clip"_s);
    row("libero", u"libero"_s, ReadFixture(u"libero.html"_s), later,
        u"{server}/static/vid/clip.flv"_s, u"Libero clip"_s);
    row("terra: first route", u"terra"_s, ReadFixture(u"terra.html"_s), later,
        u"{server}/terra/clip.flv"_s, u"Clip de Terra"_s, {u"/terra/flash.xml"_s});
    row("terra: unreachable urlFlash, stream request", u"terra"_s, ReadFixture(u"terra_wm.html"_s),
        u"StreamRequest"_s, u"http://{host}/terra/stream.asf"_s, u"Clip WM"_s,
        {u"/terra/missing.xml"_s, u"/terra/wm.html"_s, u"/terra/ref.asx"_s});
    row("terra: empty urlFlash", u"terra"_s,
        u"urlFlash = ''; urlWm = '{server}/terra/wm.html'; v.title = 'Vacío';"_s,
        u"StreamRequest"_s, u"http://{host}/terra/stream.asf"_s, u"Vacío"_s,
        {u"/terra/wm.html"_s, u"/terra/ref.asx"_s});
    row("dalealplay", u"dalealplay"_s, ReadFixture(u"dalealplay.html"_s), later,
        u"{server}/contenidos/2009/clip.flv"_s, u"dalealplay clip"_s);
    row("mp3tube", u"mp3tube"_s, ReadFixture(u"mp3tube.html"_s), later,
        u"{server}/d.php?file=9f8e7d.tube"_s, u"Canción MP3"_s);
    row("mp3tube: lower-case title tags only", u"mp3tube"_s, u"<title>x</title>?id=1&"_s, none,
        kNotSet, kNotSet);
    row("lastfm", u"lastfm"_s, ReadFixture(u"lastfm.html"_s), later, u"{server}/l/clip.flv"_s,
        u"Cancion de Last.fm"_s, {kFixtureAnswers[13].first});
    row("lastfm: YouTube fallback", u"lastfm"_s, ReadFixture(u"lastfm_youtube.html"_s),
        u"restart"_s, kNotSet, kNotSet, {}, u"http://www.lastfm.es/music/x"_s,
        u"{server}/watch?v=dQw4w9WgXcQ"_s);
    row("lastfm: fallback without +1-", u"lastfm"_s, u"<embed src=\"{server}/v/abc\">"_s, none,
        kNotSet, kNotSet);
    row("lastfm: fallback to the same address", u"lastfm"_s,
        u"<embed src=\"{server}/v/same\"><a href=\"+1-same\">"_s, none, kNotSet, kNotSet, {},
        u"{server}/watch?v=same"_s);

    // A page without markers: only the sites that take the title before their check set it.
    for (const QString& site : SiteExtractorKeys()) {
      if (site == u"megavideo") continue;
      const bool titled =
          QStringList{u"elbutanero"_s, u"goear"_s, u"vxv"_s, u"libero"_s}.contains(site);
      row(qPrintable(site + u": no markers"_s), site, plain, none, kNotSet,
          titled ? u"Sin video"_s : kNotSet);
    }
  }
  void Sites() {
    QFETCH(QString, site);
    QFETCH(QString, page);
    QFETCH(QString, page_address);
    QFETCH(QString, end);
    QFETCH(QString, address);
    QFETCH(QString, title);
    QFETCH(QStringList, requests);
    QFETCH(QString, new_page);

    const qsizetype seen = server_.Requests().size();
    TransferControl inet1;
    const FetchText fetch = [&inet1](const QString& a) { return inet1.OpenURL(a, 20); };
    const std::optional<ExtractorOutcome> outcome =
        RunSiteExtractor(site, page, page_address, fetch);
    QVERIFY(outcome);
    QCOMPARE(EndName(outcome->end), end);
    QCOMPARE(Shown(outcome->video_address), address);
    QCOMPARE(Shown(outcome->video_title), title);
    QCOMPARE(outcome->page_address, new_page);
    QStringList targets;
    for (qsizetype i = seen; i < server_.Requests().size(); ++i) {
      targets.append(QString::fromUtf8(server_.Requests()[i].target));
    }
    QCOMPARE(targets, requests);
    if (outcome->end == ExtractorEnd::kStreamRequest) {
      QCOMPARE(outcome->stream_headers,
               QStringList({u""_s, u"User-Agent: NSPlayer/11.0.6000.6324"_s, u"Accept: */*"_s,
                            u"Pragma: no-cache,rate=1.000,stream-time=0,stream-offset=4294967295:"
                            u"4294967295,packet-num=4294967295,max-duration=0"_s,
                            u"Pragma: xPlayStrm=1"_s, u"  Pragma: client-id=1041810253"_s,
                            u"   Pragma: stream-switch-entry=ffff:1:0"_s,
                            u"    Pragma: LinkBW=2147483647, AccelBW=2147483647, "
                            u"AccelDuration=12000, Speed=3093.707"_s,
                            u"Connection: Close"_s, u"Cache-Control: must-revalidate"_s,
                            u"Cookie: name=value"_s})
                   .join(u"\r\n"_s));
    } else {
      QCOMPARE(outcome->stream_headers, QString());
    }
  }

  void KeysWithoutExtractor() {
    for (const QString& key : {u"youtube"_s, u"todaspaginas"_s, u"DAILYMOTION"_s, QString()}) {
      QVERIFY2(!RunSiteExtractor(key, u"\"video\", \"x"_s, {}, {}), qPrintable(key));
    }
  }

  // Pages and answers cut at every length: markers and values cut off by the end of the text
  // never make an extractor read past it, and what it hands over stays consistent.
  void TruncatedTexts_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("page");
    for (const auto& [site, file] : kSitePages) {
      QTest::newRow(qPrintable(file)) << site << Placed(ReadFixture(file));
    }
  }
  void TruncatedTexts() {
    QFETCH(QString, site);
    QFETCH(QString, page);
    qsizetype answer_length = -1;
    const FetchText fetch = [&](const QString& address) -> std::optional<QString> {
      const auto body = bodies_.constFind(address);
      if (body == bodies_.constEnd()) return std::nullopt;
      return answer_length < 0 ? *body : body->left(answer_length);
    };
    const auto check = [&](const QString& text) {
      const std::optional<ExtractorOutcome> outcome =
          RunSiteExtractor(site, text, u"http://www.site.example/"_s, fetch);
      QVERIFY(outcome);
      if (outcome->end == ExtractorEnd::kRestart) {
        QVERIFY(!outcome->page_address.isEmpty());
      } else if (outcome->end != ExtractorEnd::kNothingFound) {
        QVERIFY(outcome->video_address);
      }
    };
    for (qsizetype length = 0; length <= page.size(); ++length) check(page.left(length));
    for (answer_length = 0; answer_length <= 300; ++answer_length) check(page);
  }

 private:
  QString Server() const { return server_.Url(QString()); }

  QString Placed(const QString& text) const { return PlacedAt(text, Server()); }

  TestHome folder_;
  TestHttpServer server_;
  QHash<QString, QString> bodies_;
};

QTEST_GUILESS_MAIN(SiteExtractorsTest)
#include "test_site_extractors.moc"
