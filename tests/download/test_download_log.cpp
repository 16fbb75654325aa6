// What a log line may show of an address: never its user:password part.
#include <QtTest>

#include "download/download_log.h"

class DownloadLogTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void WithoutUserInfoLeavesOutThePassword_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("logged");
    QTest::newRow("user and password") << "http://ana:secreto@h.example/v.flv"
                                       << "http://h.example/v.flv";
    QTest::newRow("user alone, a port") << "https://ana@h.example:8080/"
                                        << "https://h.example:8080/";
    QTest::newRow("every address of a message")
        << "Error http://a:b@x.example/p - moved to ftp://c:d@y.example"
        << "Error http://x.example/p - moved to ftp://y.example";
    // An "@" after the host is the path's or the query's, not a user's.
    QTest::newRow("@ in the path and query") << "http://h.example/a@b?c=d@e"
                                             << "http://h.example/a@b?c=d@e";
    QTest::newRow("no address") << "ana@h.example dijo"
                                << "ana@h.example dijo";
  }
  void WithoutUserInfoLeavesOutThePassword() {
    QFETCH(QString, text);
    QFETCH(QString, logged);
    QCOMPARE(WithoutUserInfo(text), logged);
  }
};

QTEST_GUILESS_MAIN(DownloadLogTest)
#include "test_download_log.moc"
