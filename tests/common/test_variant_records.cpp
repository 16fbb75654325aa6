/*
 * Checks the encoding and decoding of a run of tagged binary records, each a two-byte
 * little-endian tag followed by its data: 2 for a 16-bit integer, 4 for a 32-bit float, 8 for a
 * text with a two-byte length. Byte examples are compared in both directions, and damaged input
 * shows where decoding stops. Records have no separators, so each one's start depends on reading
 * the one before it. DecodeVariantRecords returns as many holders as were asked for, with those it
 * could not fill left null.
 */
#include <bit>
#include <cmath>

#include <QtTest>

#include "common/variant_records.h"

using namespace Qt::StringLiterals;

namespace {

using Holders = QList<std::optional<VariantValue>>;

// Unchecked "Reproducir Video", "pulpo", "0", "Normal", "No".
const QByteArray kSettingsExample =
    QByteArray::fromHex("02000000 08000500") + "pulpo" + QByteArray::fromHex("08000100") + "0" +
    QByteArray::fromHex("08000600") + "Normal" + QByteArray::fromHex("08000200") + "No";

// The order matches the records of kSettingsExample, and tests index both in step. The type
// matters too: the first value is an integer, while the third is a text that happens to be a
// digit.
const Holders kSettingsValues = {qint16(0), QString("pulpo"), QString("0"), QString("Normal"),
                                 QString("No")};

// Player at top 1500 and left 3000, playlist at 4500 and 3000, skin "Mac".
const QByteArray kPlayerExample =
    QByteArray::fromHex("04000080BB44 040000803B45 040000A08C45 040000803B45 08000300") + "Mac";

// Record sizes of kSettingsExample, to know which records a prefix holds whole.
const QList<qsizetype> kSettingsRecordEnds = {4, 13, 18, 28, 34};

}  // namespace

class VariantRecordsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void SettingsExampleBothWays() {
    QCOMPARE(kSettingsExample.size(), 34);
    const QByteArray encoded = EncodeIntegerRecord(0) + EncodeStringRecord("pulpo") +
                               EncodeStringRecord("0") + EncodeStringRecord("Normal") +
                               EncodeStringRecord("No");
    QCOMPARE(encoded.toHex(), kSettingsExample.toHex());
    // The types survive: record 1 is an integer, not the text "0".
    QCOMPARE(DecodeVariantRecords(kSettingsExample, 5), kSettingsValues);
  }

  void EveryPrefixGivesOnlyWholeRecords() {
    // Cuts the example at every length, zero included. At 17 bytes, for instance, records 1 and 2
    // end at 4 and 13 and are whole, but the third needs 18, so it and those after it must be
    // null.
    for (qsizetype size = 0; size <= kSettingsExample.size(); ++size) {
      const Holders holders = DecodeVariantRecords(kSettingsExample.first(size), 5);
      QCOMPARE(holders.size(), 5);
      for (int i = 0; i < 5; ++i) {
        const bool whole = kSettingsRecordEnds[i] <= size;
        QVERIFY2(holders[i] == (whole ? kSettingsValues[i] : std::nullopt),
                 qPrintable(QString("prefix %1, record %2").arg(size).arg(i + 1)));
      }
    }
  }

  void BytesAfterTheLastRecordAreIgnored() {
    // The stray bytes are not an error because reading ends once the five requested records are
    // filled.
    QCOMPARE(DecodeVariantRecords(kSettingsExample + "garbag", 5), kSettingsValues);
  }

  // Four floats of 6 bytes and a text of 2 + 2 + 3 bytes make 31. The float 1500 is 0x44BB8000,
  // stored low byte first as 00 80 BB 44.
  void PlayerExampleBothWays() {
    QCOMPARE(kPlayerExample.size(), 31);
    const QByteArray encoded = EncodeSingleRecord(1500) + EncodeSingleRecord(3000) +
                               EncodeSingleRecord(4500) + EncodeSingleRecord(3000) +
                               EncodeStringRecord("Mac");
    QCOMPARE(encoded.toHex(), kPlayerExample.toHex());
    const Holders expected = {1500.0f, 3000.0f, 4500.0f, 3000.0f, QString("Mac")};
    QCOMPARE(DecodeVariantRecords(kPlayerExample, 5), expected);
  }

  void MinimisedPlayerMixesTextAndSingles() {
    // The value -45.5 is exact in binary, so comparing the decoded float for equality is sound.
    const QByteArray bytes = EncodeStringRecord("min") + EncodeSingleRecord(-45.5f);
    const Holders holders = DecodeVariantRecords(bytes, 3);
    QCOMPARE(holders, (Holders{QString("min"), -45.5f, std::nullopt}));
    QCOMPARE(VariantText(holders[1]), "-45.5");
  }

  void SingleKeepsEveryBit() {
    for (const float value : {0.0f, -0.0f, 1e-45f, 3.4e38f, INFINITY}) {
      qsizetype offset = 0;
      const auto decoded = DecodeVariantRecord(EncodeSingleRecord(value), &offset);
      QVERIFY(decoded && std::holds_alternative<float>(*decoded));
      // Compares bit patterns because 0.0f == -0.0f would hide a lost sign. The value 1e-45f
      // becomes the smallest subnormal, which any flushing to zero would lose.
      QCOMPARE(std::bit_cast<quint32>(std::get<float>(*decoded)), std::bit_cast<quint32>(value));
      // The offset moves past the two tag bytes and the four data bytes.
      QCOMPARE(offset, 6);
    }
  }

  void IntegerIsSigned() {
    QCOMPARE(EncodeIntegerRecord(-2).toHex(), QByteArray("0200feff"));
    qsizetype offset = 0;
    // The bytes 01 80 are 0x8001, which is 32769 unsigned and -32767 as a signed 16-bit integer.
    QCOMPARE(DecodeVariantRecord(QByteArray::fromHex("02000180"), &offset),
             VariantValue(qint16(-32767)));
  }

  void StringsAreWindows1252() {
    const QByteArray encoded = EncodeStringRecord(u"Año €"_s);
    // Each character takes one byte, so the length is 5, where UTF-8 would need 8. The euro sign
    // at 80 tells Windows-1252 from Latin-1, which has no euro sign.
    QCOMPARE(encoded.toHex(' '), QByteArray("08 00 05 00 41 f1 6f 20 80"));
    qsizetype offset = 0;
    QCOMPARE(DecodeVariantRecord(encoded, &offset), VariantValue(u"Año €"_s));
    QCOMPARE(EncodeStringRecord({}).toHex(), QByteArray("08000000"));
  }

  void OverlongStringIsCutToItsLengthField() {
    // The length field holds at most 65535. Had 70000 wrapped round, it would read 4464 and the
    // record behind would be looked for inside the text; decoding that integer shows that length
    // and data agree.
    const QByteArray encoded = EncodeStringRecord(QString(70000, u'x')) + EncodeIntegerRecord(1);
    QCOMPARE(encoded.size(), 4 + 65535 + 4);
    const Holders holders = DecodeVariantRecords(encoded, 2);
    QCOMPARE(VariantText(holders[0]).size(), 65535);
    QCOMPARE(holders[1], VariantValue(qint16(1)));
  }

  void UnreadableRecord_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qsizetype>("offset");
    QTest::newRow("empty tag") << QByteArray::fromHex("00000000") << qsizetype(0);
    QTest::newRow("long tag") << QByteArray::fromHex("0300000000000000") << qsizetype(0);
    // There are bytes enough for an eight-byte value here, so the refusal comes from the tag and
    // not from missing data.
    QTest::newRow("double tag") << QByteArray::fromHex("050000000000000000000000") << qsizetype(0);
    // The low byte alone would pass for an integer tag; all 16 bits, 0x0802, have to be compared.
    QTest::newRow("high tag") << QByteArray::fromHex("0208050000") << qsizetype(0);
    QTest::newRow("half a tag") << QByteArray::fromHex("02") << qsizetype(0);
    QTest::newRow("integer cut") << QByteArray::fromHex("020001") << qsizetype(0);
    QTest::newRow("single cut") << QByteArray::fromHex("0400000080") << qsizetype(0);
    QTest::newRow("length cut") << QByteArray::fromHex("080005") << qsizetype(0);
    // The length claims 65535 bytes where four follow, so it must be checked against what is left
    // before any text is taken.
    QTest::newRow("text cut") << QByteArray::fromHex("0800ffff41424344") << qsizetype(0);
    QTest::newRow("at the end") << QByteArray::fromHex("02000100") << qsizetype(4);
    QTest::newRow("past the end") << QByteArray::fromHex("02000100") << qsizetype(5);
    QTest::newRow("before the start") << QByteArray::fromHex("02000100") << qsizetype(-1);
  }

  void UnreadableRecord() {
    QFETCH(QByteArray, bytes);
    QFETCH(qsizetype, offset);
    qsizetype moved = offset;
    QCOMPARE(DecodeVariantRecord(bytes, &moved), std::nullopt);
    // On failure the offset stays where it was, even when it was already outside the bytes, so a
    // caller can still tell which record could not be read.
    QCOMPARE(moved, offset);
  }

  void ReadingStopsAtTheFirstUnreadableRecord() {
    // A known record after an unknown one is not reached: its start cannot be known.
    const QByteArray bytes =
        EncodeIntegerRecord(1) + QByteArray::fromHex("0300") + EncodeStringRecord("x");
    QCOMPARE(DecodeVariantRecords(bytes, 3), (Holders{qint16(1), std::nullopt, std::nullopt}));
  }

  void Text_data() {
    QTest::addColumn<std::optional<VariantValue>>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("empty holder") << std::optional<VariantValue>() << QString();
    QTest::newRow("integer") << std::optional<VariantValue>(qint16(-1)) << "-1";
    QTest::newRow("string") << std::optional<VariantValue>(QString("Normal")) << "Normal";
    QTest::newRow("whole single") << std::optional<VariantValue>(1500.0f) << "1500";
    // Widened to double, 0.1f is about 0.100000001, so the text has to be formed with the
    // precision of a float.
    QTest::newRow("fraction") << std::optional<VariantValue>(0.1f) << "0.1";
  }

  void Text() {
    QFETCH(std::optional<VariantValue>, value);
    QFETCH(QString, text);
    QCOMPARE(VariantText(value), text);
  }
};

QTEST_GUILESS_MAIN(VariantRecordsTest)
#include "test_variant_records.moc"
