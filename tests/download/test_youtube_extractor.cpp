#include <QtTest>

#include "download/youtube_extractor.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(std::optional<QString>)

namespace {

// A watch page of the time: the title, then the format map inside the player's arguments,
// then more text holding a "|".
QString WatchPage(const QString& map, const QString& title = u"Clip"_s) {
  return u"<html><head><title>YouTube - "_s + title +
         u"</title></head><body>\n<script>var swfArgs = {\"fmt_map\": \"34/0/9/0/115\", "
         u"\"fmt_url_map\": \""_s +
         map + u"\", \"t\": \"vjVQa1PpcFM\"};</script>\n<p>Clip | YouTube</p></body></html>\r\n"_s;
}

// An address as the map writes it, every slash escaped.
QString Escaped(const QString& address) { return QString(address).replace(u"/"_s, u"\\/"_s); }

QString Address(const QString& name) {
  return u"http://v1.lscache.example/videoplayback?id="_s + name + u"&ip=0.0.0.0"_s;
}

// The worked example: 35|A,34|B,18|C,5|D.
QString ExampleMap() {
  return u"35|"_s + Escaped(Address(u"A"_s)) + u",34|"_s + Escaped(Address(u"B"_s)) + u",18|"_s +
         Escaped(Address(u"C"_s)) + u",5|"_s + Escaped(Address(u"D"_s));
}

QString Player(const QString& id) {
  return u"<embed src=\"http://www.youtube.com/v/"_s + id +
         u"&hl=es&fs=1\" type=\"application/x-shockwave-flash\"></embed>\n"_s;
}

QString VideoId(int n) { return u"vid%1"_s.arg(n, 8, 10, QLatin1Char('0')); }

}  // namespace

class YouTubeExtractorTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void ChoosesAddress_data() {
    QTest::addColumn<QString>("map");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("quality_after");
    QTest::newRow("example, Normal") << ExampleMap() << "0" << Address(u"D"_s) << "0";
    QTest::newRow("example, HQ") << ExampleMap() << "5" << Address(u"C"_s) << "5";
    QTest::newRow("example, HD matches nothing") << ExampleMap() << "22" << Address(u"A"_s) << "22";
    QTest::newRow("example, 3gp matches nothing")
        << ExampleMap() << "&fmt=13" << Address(u"A"_s) << "&fmt=13";
    QTest::newRow("example, empty quality") << ExampleMap() << "" << Address(u"D"_s) << "0";
    // Places 1 and 3 both carry code 5: the last matching place wins.
    const QString twice = u"35|"_s + Escaped(Address(u"A"_s)) + u",5|"_s +
                          Escaped(Address(u"B"_s)) + u",34|"_s + Escaped(Address(u"C"_s)) +
                          u",5|"_s + Escaped(Address(u"D"_s)) + u",18|"_s +
                          Escaped(Address(u"E"_s));
    QTest::newRow("two equal codes, the last wins") << twice << "5" << Address(u"C"_s) << "5";
    const QString single = u"5|"_s + Escaped(Address(u"D"_s));
    for (const QString& quality : {u"0"_s, u"5"_s, u"22"_s, u"&fmt=13"_s}) {
      QTest::addRow("one entry, quality %s", qPrintable(quality))
          << single << quality << Address(u"D"_s) << quality;
    }
    // Twelve entries fill the ten places; the tenth runs on to the end of the value.
    QStringList entries;
    for (int n = 1; n <= 12; ++n) entries << u"%1|http:\\/\\/e.example\\/%1"_s.arg(n);
    const QString long_map = entries.join(u',');
    QTest::newRow("twelve entries, Normal")
        << long_map << "0"
        << "http://e.example/10,11|http://e.example/11,12|http://e.example/12"
        << "0";
    QTest::newRow("twelve entries, code of place 9") << long_map << "10"
                                                     << "http://e.example/9"
                                                     << "10";
    QTest::newRow("twelve entries, code past the places") << long_map << "11"
                                                          << "http://e.example/1"
                                                          << "11";
  }
  void ChoosesAddress() {
    QFETCH(QString, map);
    QFETCH(QString, quality);
    QFETCH(QString, address);
    QFETCH(QString, quality_after);
    const YouTubeChoice choice = ExtractYouTube(WatchPage(map), &quality);
    QCOMPARE(choice.video_address, std::optional<QString>(address));
    QCOMPARE(choice.video_title, u"Clip"_s);
    QCOMPARE(quality, quality_after);
  }

  void PageWithoutMapGivesNoAddress() {
    QString quality;
    const QString page =
        u"<html><head><title>YouTube - Clip</title></head><body>"
        u"<p>Este video no est\u00e1 disponible | YouTube</p></body></html>\r\n"_s;
    const YouTubeChoice choice = ExtractYouTube(page, &quality);
    QVERIFY(!choice.video_address.has_value());
    QCOMPARE(choice.video_title, u"Clip"_s);
    QCOMPARE(quality, u"0"_s);
  }

  void Title_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("title");
    QTest::newRow("quotes keep their &")
        << WatchPage(ExampleMap(), u"Say &quot;hi&quot; now"_s) << "Say &'hi&' now";
    QTest::newRow("characters kept for naming")
        << WatchPage(ExampleMap(), u"Clip: one/two?"_s) << "Clip: one/two?";
    QTest::newRow("no <title>") << u"<html>Clip</title>"_s + ExampleMap() << "";
    QTest::newRow("no </title>") << u"<html><title>YouTube - Clip"_s + ExampleMap() << "";
    QTest::newRow("</title> first") << u"</title> x <title>YouTube - Clip"_s << "";
    QTest::newRow("shorter than the skip") << u"<title>YouTube</title>"_s << "";
    QTest::newRow("empty page") << ""
                                << "";
  }
  void Title() {
    QFETCH(QString, page);
    QFETCH(QString, title);
    QString quality = u"0"_s;
    QCOMPARE(ExtractYouTube(page, &quality).video_title, title);
  }

  // No "|" after the map: the four entries count as four.
  void MapWithNothingAfterIt() {
    const QString page =
        u"<title>YouTube - Clip</title>\"fmt_url_map\": \""_s + ExampleMap() + u"\"}"_s;
    for (const auto& [quality, address] :
         {std::pair{u"0"_s, u"D"_s}, std::pair{u"5"_s, u"C"_s}, std::pair{u"22"_s, u"A"_s}}) {
      QString chosen = quality;
      QCOMPARE(ExtractYouTube(page, &chosen).video_address, std::optional(Address(address)));
    }
  }

  // Every cut-off page, the ones whose map runs to the end included (their "|" searches wrap
  // to the start): any address comes from inside the page.
  void TruncatedPagesReadInsideTheText() {
    const QString page = WatchPage(ExampleMap());
    const QString unescaped = QString(page).remove(u'\\');
    for (qsizetype size = 0; size <= page.size(); ++size) {
      QString quality = u"0"_s;
      const YouTubeChoice choice = ExtractYouTube(page.first(size), &quality);
      if (choice.video_address) {
        QVERIFY2(unescaped.contains(*choice.video_address), qPrintable(QString::number(size)));
      }
    }
  }

  void FindEmbeddedVideoIds_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QStringList>("ids");
    const QString a = VideoId(1);
    const QString b = VideoId(2);
    QTest::newRow("no player") << u"<html><body>nada</body></html>\r\n"_s << QStringList();
    QTest::newRow("one") << Player(a) << QStringList{a};
    QTest::newRow("two distinct") << Player(a) + Player(b) << QStringList{a, b};
    QTest::newRow("three players of two videos")
        << Player(b) + Player(a) + Player(b) << QStringList{b, a};
    QString many;
    QStringList first_twenty;
    for (int n = 1; n <= 25; ++n) {
      many += Player(VideoId(n));
      if (n <= 20) first_twenty << VideoId(n);
    }
    QTest::newRow("more than 20") << many << first_twenty;
    QTest::newRow("new video at the 100th search")
        << Player(a).repeated(99) + Player(b) << QStringList{a, b};
    QTest::newRow("new video at the 101st search")
        << Player(a).repeated(100) + Player(b) << QStringList{a};
    QTest::newRow("marker at the very end")
        << Player(a) + u"http://www.youtube.com/v/\r\n"_s << QStringList{a};
    QTest::newRow("identifier cut short by the end")
        << u"http://www.youtube.com/v/abc\r\n"_s << QStringList();
    QTest::newRow("marker in capitals") << u"HTTP://WWW.YOUTUBE.COM/v/"_s + a << QStringList();
  }
  void FindEmbeddedVideoIds() {
    QFETCH(QString, page);
    QFETCH(QStringList, ids);
    QCOMPARE(::FindEmbeddedVideoIds(page, u"http://www.youtube.com"_s), ids);
  }

  void VideoInfoTitle_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<std::optional<QString>>("title");
    QTest::newRow("title among keys")
        << "status=ok&title=My+video&x=1" << std::optional<QString>(u"My video"_s);
    QTest::newRow("no title key") << "status=fail&errorcode=150&reason=No+se+puede"
                                  << std::optional<QString>();
    QTest::newRow("title as the last key")
        << "status=ok&title=My+video" << std::optional<QString>(u"My video"_s);
    QTest::newRow("empty title") << "title=&status=ok" << std::optional<QString>(u""_s);
    QTest::newRow("percent escapes stay")
        << "status=ok&title=Caf%C3%A9+bar&x=1" << std::optional<QString>(u"Caf%C3%A9 bar"_s);
    QTest::newRow("quot;") << "title=It+quot;s+fine&x=1" << std::optional<QString>(u"It 's fine"_s);
  }
  void VideoInfoTitle() {
    QFETCH(QString, answer);
    QFETCH(std::optional<QString>, title);
    QCOMPARE(::VideoInfoTitle(answer), title);
  }

  void Addresses() {
    QCOMPARE(VideoInfoAddress(u"http://127.0.0.1:8080"_s, u"vid00000001"_s),
             u"http://127.0.0.1:8080/get_video_info?&video_id=vid00000001"_s);
    QCOMPARE(WatchAddress(u"http://127.0.0.1:8080"_s, u"vid00000001"_s),
             u"http://127.0.0.1:8080/watch?v=vid00000001"_s);
  }
};

QTEST_GUILESS_MAIN(YouTubeExtractorTest)
#include "test_youtube_extractor.moc"
