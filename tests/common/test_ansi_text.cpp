#include <QtTest>

#include "common/ansi_text.h"

using namespace Qt::StringLiterals;

class AnsiTextTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void BothWays_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QString() << QByteArray();
    QTest::newRow("ASCII and NUL") << u"Espere...\0\x7f"_s << QByteArray("Espere...\0\x7f", 11);
    QTest::newRow("Latin-1 half") << u"\u00a0Tamaño ¿Qué? ÿ"_s
                                  << QByteArray("\xa0Tama\xf1o \xbfQu\xe9? \xff");
    QTest::newRow("0x80-0x8F") << u"€\u0081‚ƒ„…†‡ˆ‰Š‹Œ\u008dŽ\u008f"_s
                               << QByteArray::fromHex("808182838485868788898a8b8c8d8e8f");
    QTest::newRow("0x90-0x9F") << u"\u0090‘’“”•–—˜™š›œ\u009džŸ"_s
                               << QByteArray::fromHex("909192939495969798999a9b9c9d9e9f");
  }

  void BothWays() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToAnsi(text), bytes);
    QCOMPARE(FromAnsi(bytes), text);
  }

  void EveryByteSurvivesARoundTrip() {
    QByteArray all(256, Qt::Uninitialized);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<char>(i);
    const QString text = FromAnsi(all);
    QCOMPARE(text.size(), 256);
    QCOMPARE(ToAnsi(text), all);
  }

  void NoByteGivesAQuestionMark_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("bytes");
    // U+0080 and U+009F are C1 controls whose bytes stand for € and Ÿ.
    QTest::newRow("C1 controls with a letter's byte") << u"\u0080\u009f"_s << QByteArray("??");
    QTest::newRow("other scripts") << u"日本 Ωя"_s << QByteArray("?? ??");
    QTest::newRow("outside the BMP is one character") << u"a😀b"_s << QByteArray("a?b");
    QTest::newRow("lone surrogates")
        << QString(QChar(0xd83d)) + u'x' + QChar(0xde00) << QByteArray("?x?");
    QTest::newRow("replacement and BOM") << u"\ufffd\ufeff"_s << QByteArray("??");
  }

  void NoByteGivesAQuestionMark() {
    QFETCH(QString, text);
    QFETCH(QByteArray, bytes);
    QCOMPARE(ToAnsi(text), bytes);
  }
};

QTEST_GUILESS_MAIN(AnsiTextTest)
#include "test_ansi_text.moc"
