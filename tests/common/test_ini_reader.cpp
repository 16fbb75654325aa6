#include <optional>

#include <QtTest>

#include "common/ini_reader.h"
#include "tests/support/test_files.h"

using namespace Qt::StringLiterals;

namespace {

const QString kSection = u"Kelvaro Youtube Lenguajes"_s;
const QByteArray kHeader = "[Kelvaro Youtube Lenguajes]\r\n";

}  // namespace

class IniReaderTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    path_ = dir_.filePath("Ing.lng");
  }

  // The language files' rules; every row looks up `key` in kSection.
  void Value_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("key");
    QTest::addColumn<std::optional<QString>>("value");
    const auto row = [](const char* name, const QByteArray& bytes, const QString& key,
                        std::optional<QString> value) {
      QTest::newRow(name) << bytes << key << value;
    };
    const QByteArray long_value(300, 'x');
    row("plain", kHeader + "fo14=Downloads\r\n", "fo14", "Downloads");
    row("key without regard to case", kHeader + "FO14=Downloads\r\n", "fo14", "Downloads");
    row("section without regard to case", "[kelvaro YOUTUBE lenguajes]\r\nfo14=D\r\n", "fo14", "D");
    row("after the first =", kHeader + "fo14=a=b\r\n", "fo14", "a=b");
    row("blanks trimmed", kHeader + "  fo14 \t=  \t Mis  descargas \t \r\n", "fo14",
        "Mis  descargas");
    row("double quotes removed", kHeader + "fo14=\"  a \"\r\n", "fo14", "  a ");
    row("single quotes removed", kHeader + "fo14='a'\r\n", "fo14", "a");
    row("quotes inside blanks removed", kHeader + "fo14=  \"a\"  \r\n", "fo14", "a");
    row("only one pair removed", kHeader + "fo14=\"\"a\"\"\r\n", "fo14", "\"a\"");
    row("mismatched quotes kept", kHeader + "fo14=\"a'\r\n", "fo14", "\"a'");
    row("quote on one end kept", kHeader + "fo14=\"a\" b\r\n", "fo14", "\"a\" b");
    row("a lone quote kept", kHeader + "fo14=\"\r\n", "fo14", "\"");
    row("empty value", kHeader + "fo14=\r\n", "fo14", "");
    row("blank value", kHeader + "fo14=   \r\n", "fo14", "");
    row("empty quoted value", kHeader + "fo14=''\r\n", "fo14", "");
    row("300 characters give 255", kHeader + "fo14=" + long_value + "\r\n", "fo14",
        QString(255, u'x'));
    row("quoted 300 characters give 255", kHeader + "fo14=\"" + long_value + "\"\r\n", "fo14",
        QString(255, u'x'));
    row("first of two lines wins", kHeader + "fo14=1\r\nfo14=2\r\n", "fo14", "1");
    row("missing key", kHeader + "fo13=1\r\n", "fo14", std::nullopt);
    row("missing section", "[Otra]\r\nfo14=1\r\n", "fo14", std::nullopt);
    row("key of another section", kHeader + "a=1\r\n[Otra]\r\nfo14=1\r\n", "fo14", std::nullopt);
    row("no section at all", "fo14=1\r\n", "fo14", std::nullopt);
    // Only the first of a repeated section is read, as the system's profile reader does.
    row("key only in a repeated section",
        kHeader + "a=1\r\n[Otra]\r\nb=2\r\n" + kHeader + "fo14=3\r\n", "fo14", std::nullopt);
    row("first section wins over its repeat",
        kHeader + "fo14=1\r\n[Otra]\r\n" + kHeader + "fo14=3\r\n", "fo14", "1");
    row("key before the section", "fo14=1\r\n" + kHeader + "a=2\r\n", "fo14", std::nullopt);
    row("line without =", kHeader + "fo14\r\nfo14=2\r\n", "fo14", "2");
    row("key is not a prefix", kHeader + "fo14x=1\r\nfo1=2\r\n", "fo14", std::nullopt);
    row("last line without line end", kHeader + "fo14=end", "fo14", "end");
    row("LF and CR line ends", "[Kelvaro Youtube Lenguajes]\nb=1\rfo14=2\n", "fo14", "2");
    row("Windows-1252 bytes",
        kHeader +
            "fo14=T\xe9l\xe9"
            "chargements \x80\x9f\r\n",
        "fo14", u"Téléchargements €Ÿ"_s);
    row("odd bytes", kHeader + QByteArray("x\0=\x01\r\nfo14=a\0b\x81\r\n", 17), "fo14",
        u"a\0b\u0081"_s);
    row("empty file", "", "fo14", std::nullopt);
  }

  void Value() {
    QFETCH(QByteArray, bytes);
    QFETCH(QString, key);
    QFETCH(std::optional<QString>, value);
    QVERIFY(WriteBytes(path_, bytes));
    QCOMPARE(ReadIniValue(path_, kSection, key, IniEncoding::kAnsi), value);
  }

  void VeryLongLines() {
    const QByteArray huge(2 << 20, 'z');
    QVERIFY(WriteBytes(path_, huge + "\r\n" + kHeader + "a=" + huge + "\r\nfo14=x\r\n"));
    QCOMPARE(ReadIniValue(path_, kSection, "a", IniEncoding::kAnsi), QString(255, u'z'));
    QCOMPARE(ReadIniValue(path_, kSection, "fo14", IniEncoding::kAnsi), "x");
  }

  void Utf8() {
    // A value cut at 255 characters keeps whole characters: 254 + one outside the BMP.
    const QByteArray emoji = "\xf0\x9f\x98\x80";
    QVERIFY(WriteBytes(path_, "\xef\xbb\xbf[hosts]\nh=ñ\nlong=" + QByteArray(254, 'a') + emoji));
    QCOMPARE(ReadIniValue(path_, "hosts", "h", IniEncoding::kUtf8), u"ñ"_s);
    QCOMPARE(ReadIniValue(path_, "hosts", "long", IniEncoding::kUtf8), QString(254, u'a'));
    // Only the file's first bytes can be its byte-order mark: one opening a later line is a
    // character of that line, which is then no section.
    QVERIFY(WriteBytes(path_, "[hosts]\n\xef\xbb\xbf[other]\nh=1\n\xef\xbb\xbf\xef\xbb\xbfk=2\n"));
    QCOMPARE(ReadIniValue(path_, "hosts", "h", IniEncoding::kUtf8), u"1"_s);
    QCOMPARE(ReadIniValue(path_, "hosts", u"\uFEFF\uFEFFk"_s, IniEncoding::kUtf8), u"2"_s);
  }

  void Default_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("default_text");
    QTest::addColumn<QString>("text");
    const QString file = dir_.filePath("Fra.lng");
    QTest::newRow("found") << file << "frm1combt3"
                           << "Buscar Videos "
                           << "Chercher";
    QTest::newRow("found empty") << file << "fo14"
                                 << "Descargas"
                                 << "";
    QTest::newRow("missing key, blanks removed")
        << file << "agregarinfo"
        << "Agregrar Información  " << u"Agregrar Información"_s;
    QTest::newRow("leading blanks kept") << file << "x"
                                         << "  a "
                                         << "  a";
    QTest::newRow("long default cut") << file << "x" << QString(300, u'd') << QString(255, u'd');
    QTest::newRow("missing file") << dir_.filePath("none.lng") << "frm1combt3"
                                  << "Buscar Videos "
                                  << "Buscar Videos";
    QTest::newRow("no file in use") << ""
                                    << "frm1combt3"
                                    << "Buscar Videos "
                                    << "Buscar Videos";
    QTest::newRow("a folder") << dir_.path() << "frm1combt3"
                              << "B "
                              << "B";
  }

  void Default() {
    QFETCH(QString, path);
    QFETCH(QString, key);
    QFETCH(QString, default_text);
    QFETCH(QString, text);
    QVERIFY(WriteBytes(dir_.filePath("Fra.lng"), kHeader + "frm1combt3=Chercher\r\nfo14=\r\n"));
    QCOMPARE(ReadProfileString(path, kSection, key, default_text), text);
  }

  void FileReadAnewOnEveryCall() {
    QVERIFY(WriteBytes(path_, kHeader + "fo14=Downloads\r\n"));
    QCOMPARE(ReadProfileString(path_, kSection, "fo14", "Descargas"), "Downloads");
    QVERIFY(WriteBytes(path_, kHeader + "fo14=Transfers\r\n"));
    QCOMPARE(ReadProfileString(path_, kSection, "fo14", "Descargas"), "Transfers");
    QVERIFY(QFile::remove(path_));
    QCOMPARE(ReadProfileString(path_, kSection, "fo14", "Descargas"), "Descargas");
  }

 private:
  QTemporaryDir dir_;
  QString path_;
};

QTEST_GUILESS_MAIN(IniReaderTest)
#include "test_ini_reader.moc"
