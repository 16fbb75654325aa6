// The pictures beside found and queued videos: where their addresses come from, what is
// refused, and the cache that fetches, scales and keeps them.
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QSignalSpy>
#include <QtTest>

#include "common/host_settings.h"
#include "common/paths.h"
#include "download/thumbnail_cache.h"
#include "download/thumbnails.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Png(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes;
}

quint32 Crc32(QByteArrayView bytes) {
  quint32 crc = 0xffffffff;
  for (const char byte : bytes) {
    crc ^= quint8(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xedb88320 & (0 - (crc & 1)));
  }
  return ~crc;
}

// A PNG whose valid head claims a picture of `side` by `side` pixels, its pixels those of a
// small one.
QByteArray PngClaiming(int side) {
  QByteArray bytes = Png(4, 4);
  const auto put = [&](int at, quint32 value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = char(value >> (24 - 8 * i));
  };
  put(16, side);
  put(20, side);
  put(29, Crc32(QByteArrayView(bytes).sliced(12, 17)));
  return bytes;
}

}  // namespace

Q_DECLARE_METATYPE(TestHttpResponse)

class ThumbnailsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  TestContext context_;

  std::unique_ptr<ThumbnailCache> NewCache() {
    return std::make_unique<ThumbnailCache>(context_.network, context_.context.host_setting,
                                            ThumbnailCacheFolder());
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.filePath("AppFolder"));
    QVERIFY(QDir().mkpath(home_.filePath("AppFolder")));
  }

  void OnlyWebAddressesAreTaken_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("taken");
    QTest::newRow("https") << "https://img.example/a.jpg"
                           << "https://img.example/a.jpg";
    QTest::newRow("user part removed") << "http://me:secret@img.example/a.jpg"
                                       << "http://img.example/a.jpg";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("data") << "data:image/png;base64,AAAA"
                          << "";
    QTest::newRow("relative") << "../../a.jpg"
                              << "";
    QTest::newRow("no host") << "http:///a.jpg"
                             << "";
    QTest::newRow("too long") << "http://img.example/" + QString(3000, u'a') << "";
  }
  void OnlyWebAddressesAreTaken() {
    QFETCH(QString, address);
    QFETCH(QString, taken);
    QCOMPARE(SafeWebAddress(address), taken);
  }

  void PageNamesItsPicture_data() {
    QTest::addColumn<QString>("page");
    QTest::addColumn<QString>("picture");
    QTest::newRow("og:image, relative, entities")
        << R"(<head><meta property="og:image" content="/t/a.jpg?x=1&amp;y=2"></head>)"
        << "http://site.example/t/a.jpg?x=1&y=2";
    QTest::newRow("single quotes, content before property")
        << "<meta content='http://cdn.example/b.png' name='twitter:image'/>"
        << "http://cdn.example/b.png";
    QTest::newRow("link image_src") << R"(<link rel="image_src" href="//cdn.example/c.jpg">)"
                                    << "http://cdn.example/c.jpg";
    QTest::newRow("og:image first, file: refused, next taken")
        << R"(<meta property="og:image" content="file:///etc/passwd">)"
           R"(<meta name="twitter:image" content="https://cdn.example/d.jpg">)"
        << "https://cdn.example/d.jpg";
    QTest::newRow("the mark in the text, not in a tag")
        << R"(<p>og:image</p><img content="http://cdn.example/e.jpg">)"
        << "";
    QTest::newRow("none") << "<html><title>x</title></html>"
                          << "";
  }
  void PageNamesItsPicture() {
    QFETCH(QString, page);
    QFETCH(QString, picture);
    QCOMPARE(PageThumbnail(page, "http://site.example/videos/1.html"), picture);
  }

  void PatternTakesOnlyAnIdentifier_data() {
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("picture");
    QTest::newRow("identifier") << "aB3_-x"
                                << "http://img.example/vi/aB3_-x/0.jpg";
    QTest::newRow("a path") << "../../etc"
                            << "";
    QTest::newRow("a query") << "a?b=c"
                             << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void PatternTakesOnlyAnIdentifier() {
    QFETCH(QString, id);
    QFETCH(QString, picture);
    QCOMPARE(PatternThumbnail("http://img.example/vi/{id}/0.jpg", id), picture);
  }

  // The [thumbnails] pattern of a site gives the picture of its watch pages; no host in code.
  void SitePatternGivesTheWatchPagePicture() {
    QVERIFY(WriteHostSettingsOverride("[domains]\nyoutube=127.0.0.1\n[thumbnails]\nyoutube=" +
                                      server_.Url("/vi/{id}/mq.jpg").toUtf8() + "\n"));
    QCOMPARE(ThumbnailForPage(server_.Url("/watch?v=Abc123"), HostSetting),
             server_.Url("/vi/Abc123/mq.jpg"));
    QCOMPARE(ThumbnailForPage(server_.Url("/watch?x=1"), HostSetting), QString());
  }

  // Whatever the address, the cache file is a hash inside the cache folder.
  void CacheFileStaysInTheFolder() {
    const QString folder = home_.filePath("cache/t");
    for (const QString& address : {u"http://a/../../../etc/passwd"_s, u"http://a/%2e%2e/x"_s}) {
      const QFileInfo file(ThumbnailCacheFile(folder, address));
      QCOMPARE(file.absolutePath(), QDir(folder).absolutePath());
      QVERIFY(file.fileName().endsWith(u".png"));
    }
  }

  // A picture is fetched once, scaled into the box with its shape, and kept in the cache
  // folder: a later run reads it from there without asking the server.
  void PictureIsFetchedScaledAndCached() {
    server_.Route("/wide.png", TestHttpResponse::Ok(Png(640, 240)));
    const QString page = u"http://site.example/v/1"_s;
    {
      auto cache = NewCache();
      QSignalSpy ready(cache.get(), &ThumbnailCache::Ready);
      cache->Remember(page, server_.Url("/wide.png"));
      QVERIFY(cache->Picture(page).isNull());
      QVERIFY(ready.wait(10000));
      QCOMPARE(ready.front()[0].toString(), page);
      QCOMPARE(cache->Picture(page).size(), QSize(160, 60));
    }
    QVERIFY(QFile::exists(ThumbnailCacheFile(ThumbnailCacheFolder(), server_.Url("/wide.png"))));
    const qsizetype requests = server_.Requests().size();
    auto cache = NewCache();
    QSignalSpy ready(cache.get(), &ThumbnailCache::Ready);
    cache->Remember(page, server_.Url("/wide.png"));
    QVERIFY(cache->Picture(page).isNull());
    QVERIFY(ready.wait(10000));
    QCOMPARE(cache->Picture(page).size(), QSize(160, 60));
    QCOMPARE(server_.Requests().size(), requests);
  }

  // A small picture is not enlarged; a page remembered after it was asked for is got then.
  void SmallPictureKeepsItsSize() {
    server_.Route("/small.png", TestHttpResponse::Ok(Png(40, 30)));
    auto cache = NewCache();
    QSignalSpy ready(cache.get(), &ThumbnailCache::Ready);
    const QString page = u"http://site.example/v/small"_s;
    QVERIFY(cache->Picture(page).isNull());
    cache->Remember(page, server_.Url("/small.png"));
    QVERIFY(ready.wait(10000));
    QCOMPARE(cache->Picture(page).size(), QSize(40, 30));
  }

  void BrokenPictureLeavesTheRowPlain_data() {
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<TestHttpResponse>("answer");
    QTest::newRow("not found") << QByteArray("/gone.png")
                               << TestHttpResponse::Status(404, Png(8, 8));
    QTest::newRow("no picture") << QByteArray("/text.png") << TestHttpResponse::Ok("<html>");
    QTest::newRow("over 1 MiB") << QByteArray("/huge.png")
                                << TestHttpResponse::Pattern(kMaxThumbnailBytes + 1);
    QTest::newRow("claims 100000 pixels a side")
        << QByteArray("/bomb.png") << TestHttpResponse::Ok(PngClaiming(100000));
    QTest::newRow("cut short") << QByteArray("/cut.png")
                               << TestHttpResponse::Ok(Png(300, 300)).CloseAfter(100);
  }
  void BrokenPictureLeavesTheRowPlain() {
    QFETCH(QByteArray, path);
    QFETCH(TestHttpResponse, answer);
    server_.Route(path, answer);
    auto cache = NewCache();
    QSignalSpy ready(cache.get(), &ThumbnailCache::Ready);
    QSignalSpy missing(cache.get(), &ThumbnailCache::Missing);
    const QString page = u"http://site.example/v/"_s + QString::fromLatin1(path);
    cache->Remember(page, server_.Url(QString::fromLatin1(path)));
    QVERIFY(cache->Picture(page).isNull());
    QVERIFY(missing.wait(10000));
    QCOMPARE(ready.size(), 0);
    // Not asked again this run.
    const qsizetype requests = server_.Requests().size();
    QVERIFY(cache->Picture(page).isNull());
    QCOMPARE(server_.Requests().size(), requests);
    QVERIFY(!QFile::exists(ThumbnailCacheFile(ThumbnailCacheFolder(), server_.Url(path))));
  }

  // A hostile address is never taken, so nothing is asked for the page.
  void FileAddressIsNeverRead() {
    auto cache = NewCache();
    const QString page = u"http://site.example/v/file"_s;
    cache->Remember(page, u"file://"_s + home_.filePath("secret.png"));
    QVERIFY(cache->Picture(page).isNull());
    QSignalSpy missing(cache.get(), &ThumbnailCache::Missing);
    QCOMPARE(missing.size(), 0);
  }
};

QTEST_GUILESS_MAIN(ThumbnailsTest)
#include "test_thumbnails.moc"
