#include <QtTest>

#include "common/format_time_left.h"

class FormatTimeLeftTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void Formats_data() {
    QTest::addColumn<double>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("below zero") << -1.0 << "00:00";
    QTest::newRow("just below zero") << -0.2 << "00:00";
    QTest::newRow("zero") << 0.0 << "00 seg";
    QTest::newRow("one digit") << 5.0 << "05 seg";
    QTest::newRow("seconds") << 45.0 << "45 seg";
    QTest::newRow("last of the seconds") << 59.0 << "59 seg";
    QTest::newRow("one minute") << 60.0 << "01:00";
    QTest::newRow("minutes") << 75.0 << "01:15";
    QTest::newRow("minutes, one-digit seconds") << 125.0 << "02:05";
    QTest::newRow("2300 kb at 4.6 kb/s") << 2300 / 4.6 << "08:20";
    QTest::newRow("rounds down") << 75.4 << "01:15";
    QTest::newRow("rounds up into the next minute") << 59.6 << "01:00";
    QTest::newRow("rounds up into the next hour") << 3599.7 << "01:00:00";
    QTest::newRow("one hour") << 3600.0 << "01:00:00";
    QTest::newRow("hours") << 3725.0 << "01:02:05";
    QTest::newRow("hour, no minutes") << 3605.0 << "01:00:05";
    QTest::newRow("three-digit hours") << 360000.0 << "100:00:00";
  }
  void Formats() {
    QFETCH(double, seconds);
    QFETCH(QString, text);
    QCOMPARE(FormatTimeLeft(seconds), text);
  }
};

QTEST_GUILESS_MAIN(FormatTimeLeftTest)
#include "test_format_time_left.moc"
