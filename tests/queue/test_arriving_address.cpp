// What an address that arrives untyped (dropped, copied) may be.
#include <QtTest>

#include "queue/arriving_address.h"

using namespace Qt::StringLiterals;

class ArrivingAddressTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void OneAddress_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("address");
    QTest::newRow("http") << "http://a.test/watch?v=x"
                          << "http://a.test/watch?v=x";
    QTest::newRow("https, blanks around") << "  https://a.test/v/1\r\n"
                                          << "https://a.test/v/1";
    QTest::newRow("scheme in capitals") << "HTTPS://a.test/"
                                        << "https://a.test/";
    QTest::newRow("user and password go") << "http://user:secret@a.test/v"
                                          << "http://a.test/v";
    QTest::newRow("ftp") << "ftp://a.test/v"
                         << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("no host") << "http:///v"
                             << "";
    QTest::newRow("words") << "mira este video"
                           << "";
    QTest::newRow("two lines") << "http://a.test/1\nhttp://a.test/2"
                               << "";
    QTest::newRow("control character") << u"http://a.test/\x01"_s << "";
    QTest::newRow("too long") << "http://a.test/" + QString(5000, u'x') << "";
    QTest::newRow("empty") << ""
                           << "";
  }
  void OneAddress() {
    QFETCH(QString, text);
    QTEST(ArrivingAddress(text), "address");
  }

  void DropTakesItsUrlsElseItsLines() {
    QCOMPARE(ArrivingAddresses({QUrl(u"http://u:p@a.test/1"_s), QUrl(u"file:///x"_s),
                                QUrl(u"https://a.test/2"_s), QUrl(u"http://a.test/1"_s)},
                               u"http://ignored.test/"_s),
             (QStringList{"http://a.test/1", "https://a.test/2"}));
    QCOMPARE(ArrivingAddresses({},
                               u"# a comment\r\nhttp://a.test/1\r\nnada\r\n\r\n"
                               "https://a.test/2\r\nhttp://a.test/1\r\n"_s),
             (QStringList{"http://a.test/1", "https://a.test/2"}));
    QString many;
    for (int i = 0; i < kMostArriving + 50; ++i)
      many += u"http://a.test/"_s + QString::number(i) + u'\n';
    const QStringList taken = ArrivingAddresses({}, many);
    QCOMPARE(taken.size(), kMostArriving);
    QCOMPARE(taken.last(), u"http://a.test/"_s + QString::number(kMostArriving - 1));
  }
};

QTEST_GUILESS_MAIN(ArrivingAddressTest)
#include "test_arriving_address.moc"
