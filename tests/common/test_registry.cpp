/*
 * Checks a key-value store kept in two plain files: general values as quoted lines in an ini file,
 * and the log-on command as a desktop entry in the autostart folder. Tests write through RegWrite,
 * then look both at what RegRead returns and at the raw bytes, so that a fault shared by reader
 * and writer still shows. Both files are removed before each test row, and several checks rely on
 * that absence. The folder set by SetAppFolder is shared state that outlives a test, so a test
 * that needs it sets it first.
 */
#include <QFile>
#include <QtTest>

#include "common/paths.h"
#include "common/registry.h"
#include "tests/support/test_home.h"

namespace {

// A file that cannot be opened gives the same empty bytes as an empty file, so tests that care
// about absence ask QFile::exists instead.
QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The parent folder is made first because opening a file for writing does not create it. A failed
// QVERIFY returns from this helper only: the failure is recorded, but the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

// What the desktop's start-up settings show of the entry, in the user's language.
const QByteArray kAutostartNames =
    "GenericName=Video downloader in the tray\n"
    "GenericName[es]=Descargador de videos en la bandeja\n"
    "GenericName[fr]=T\xc3\xa9l\xc3\xa9\x63hargeur de vid\xc3\xa9os dans la zone de notification\n"
    "Comment=Starts Dunmora in the tray at log-on\n"
    "Comment[es]=Inicia Dunmora en la bandeja al iniciar la sesi\xc3\xb3n\n"
    "Comment[fr]=D\xc3\xa9marre Dunmora dans la zone de notification \xc3\xa0 l'ouverture de la "
    "session\n";

}  // namespace

class RegistryTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() { QVERIFY(home_.isValid()); }

  // Qt Test calls this before every test function and every data row, so no row sees entries left
  // by the one before.
  void init() {
    QFile::remove(RegistryFile());
    QFile::remove(AutostartFile());
  }

  void FilesLiveInTheConfigFolder() {
    QCOMPARE(RegistryFile(), home_.filePath(QStringLiteral("config/dunmora/registro.ini")));
    QCOMPARE(AutostartFile(), home_.filePath(QStringLiteral("config/autostart/dunmora.desktop")));
  }

  void RoundTrip_data() {
    QTest::addColumn<QString>("value");
    QTest::newRow("accented") << QStringLiteral("español");
    // Null and empty strings compare equal, so this row only demands that an empty value is not
    // reported as a missing one.
    QTest::newRow("empty") << QString();
    QTest::newRow("blanks at the ends") << QStringLiteral("  ingles ");
    QTest::newRow("quoted") << QStringLiteral("\"frances\"");
    QTest::newRow("ini characters") << QStringLiteral("a=b;c[d]");
  }
  void RoundTrip() {
    QFETCH(QString, value);
    // The first write makes the second one a replacement; the count below then proves that the old
    // line was rewritten and not joined by another.
    QVERIFY(RegWrite(kLanguageValueKey, QStringLiteral("antes")));
    QVERIFY(RegWrite(kLanguageValueKey, value));
    QCOMPARE(RegRead(kLanguageValueKey), std::optional<QString>(value));
    // Key texts compare without regard to case, as the registry's do.
    QCOMPARE(RegRead(u"hklm\\software\\brisol\\LENGUAJE"), std::optional<QString>(value));
    QCOMPARE(ReadAll(RegistryFile()).count("Lenguaje"), 1);
  }

  void RewriteKeepsOtherLines() {
    // The same key stands in two sections. Only the line under [registro] may change, and it must
    // keep its place between X and Y.
    const QByteArray before =
        "; hand-written\n[otra]\nHKLM\\Software\\Brisol\\Lenguaje=\"no\"\n"
        "[registro]\nHKLM\\X=\"1\"\nHKLM\\Software\\Brisol\\Lenguaje=\"viejo\"\nHKLM\\Y=\"2\"\n";
    WriteAll(RegistryFile(), before);
    QVERIFY(RegWrite(kLanguageValueKey, QStringLiteral("ingles")));
    QCOMPARE(ReadAll(RegistryFile()),
             QByteArray("; hand-written\n[otra]\nHKLM\\Software\\Brisol\\Lenguaje=\"no\"\n"
                        "[registro]\nHKLM\\X=\"1\"\nHKLM\\Software\\Brisol\\Lenguaje=\"ingles\"\n"
                        "HKLM\\Y=\"2\"\n"));
    // The line under [otra] is still in the file after the deletion, so a null result also shows
    // that the reader ignores other sections.
    QVERIFY(RegDelete(kLanguageValueKey));
    QCOMPARE(RegRead(kLanguageValueKey), std::nullopt);
    QCOMPARE(RegRead(u"HKLM\\Y"), std::optional<QString>(QStringLiteral("2")));
  }

  // The writer reads the file as the reader does (a CR alone ends a line; only blanks and
  // tabs are trimmed), so the value it writes lands in the section the reader looks in.
  void WritesWhereTheReaderLooks_data() {
    QTest::addColumn<QByteArray>("before");
    QTest::newRow("lone CRs") << QByteArray("[registro]\r[otra]\rHKLM\\Y=\"2\"\r\n");
    // A form feed or vertical tab is not trimmed, so neither line is a plain [registro] header. A
    // writer that trimmed more than the reader would put the value where it is never found.
    QTest::newRow("form feed in the section name")
        << QByteArray("[registro\f]\nHKLM\\Y=\"2\"\n\v[registro]\n");
    QTest::newRow("byte-order mark, then one more")
        << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBF [registro]\n[registro]\n");
  }
  void WritesWhereTheReaderLooks() {
    QFETCH(QByteArray, before);
    WriteAll(RegistryFile(), before);
    QVERIFY(RegWrite(kLanguageValueKey, QStringLiteral("ingles")));
    QCOMPARE(RegRead(kLanguageValueKey), std::optional<QString>(QStringLiteral("ingles")));
    QVERIFY(RegDelete(kLanguageValueKey));
    QCOMPARE(RegRead(kLanguageValueKey), std::nullopt);
  }

  void DeleteAndUnknownKeys() {
    QCOMPARE(RegRead(kLanguageValueKey), std::nullopt);
    QCOMPARE(RegRead(u"HKCU\\Software\\Nadie"), std::nullopt);
    // Deleting what is not there counts as success, and must not create the file as a side effect.
    QVERIFY(RegDelete(u"HKCU\\Software\\Nadie"));
    QVERIFY(!QFile::exists(RegistryFile()));

    QVERIFY(RegWrite(kLanguageValueKey, QStringLiteral("frances")));
    QVERIFY(RegDelete(kLanguageValueKey));
    QCOMPARE(RegRead(kLanguageValueKey), std::nullopt);
  }

  // Each text would change the structure of the file if written as it is. The first value, for
  // example, closes its own quote and goes on to an entry for HKLM\Z, while the last adds a second
  // Exec line.
  void RefusesForgedEntries_data() {
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("value");
    QTest::newRow("line break in value")
        << kLanguageValueKey.toString() << QStringLiteral("x\"\n[registro]\nHKLM\\Z=\"y");
    QTest::newRow("equals in key") << QStringLiteral("HKLM\\A=B") << QStringLiteral("v");
    QTest::newRow("section in key") << QStringLiteral("[registro]") << QStringLiteral("v");
    QTest::newRow("line break in log-on value")
        << kLogonRunValue.toString() << QStringLiteral("\"/bin/true\"\nExec=/bin/sh");
  }
  void RefusesForgedEntries() {
    QFETCH(QString, key);
    QFETCH(QString, value);
    QVERIFY(!RegWrite(key, value));
    // Refusal has to come before any writing: not even an empty file may appear.
    QVERIFY(!QFile::exists(RegistryFile()));
    QVERIFY(!QFile::exists(AutostartFile()));
  }

  // The installed program's entry names the theme's icon, a portable one its own picture.
  void AutostartEntryOfTheInstalledProgram() {
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    SetAppFolder(folder.path());
    // Opening for writing is enough to create the empty marker file, which is what sets an
    // installed program apart here.
    QVERIFY(QFile(folder.filePath(QStringLiteral("installed"))).open(QIODevice::WriteOnly));
    QVERIFY(RegWrite(kLogonRunValue, LogonRunCommand()));
    QVERIFY(ReadAll(AutostartFile()).contains("\nIcon=dunmora\nExec="));
    QVERIFY(RegDelete(kLogonRunValue));
  }

  void AutostartEntry_data() {
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QByteArray>("exec");
    QTest::newRow("plain") << QStringLiteral("/opt/dunmora")
                           << QByteArray(R"("/opt/dunmora/dunmora" kvzt)");
    QTest::newRow("blanks") << QStringLiteral("/opt/Brisol Flv")
                            << QByteArray(R"("/opt/Brisol Flv/dunmora" kvzt)");
    QTest::newRow("quotes") << QStringLiteral("/opt/say \"hi\"")
                            << QByteArray(R"("/opt/say \\"hi\\"/dunmora" kvzt)");
    QTest::newRow("dollar, backquote, backslash, percent")
        << QStringLiteral("/opt/$x`y\\z 100%")
        << QByteArray(R"("/opt/\\$x\\`y\\\\z 100%%/dunmora" kvzt)");
    QTest::newRow("accented") << QStringLiteral("/home/año")
                              << QByteArray("\"/home/a\xc3\xb1o/dunmora\" kvzt");
  }
  void AutostartEntry() {
    QFETCH(QString, folder);
    QFETCH(QByteArray, exec);
    SetAppFolder(folder);
    QCOMPARE(LogonRunCommand(), u'"' + folder + QStringLiteral("/dunmora\" kvzt"));

    QVERIFY(RegWrite(kLogonRunValue, LogonRunCommand()));
    // Icon is a plain string and not a command, so its backslashes are doubled once and nothing
    // else is escaped.
    QCOMPARE(ReadAll(AutostartFile()), "[Desktop Entry]\nType=Application\nName=Youtube kelvaro\n" +
                                           kAutostartNames +
                                           "Icon=" + folder.toUtf8().replace('\\', "\\\\") +
                                           "/icon.ico\nExec=" + exec + '\n');
    // Reading has to undo both levels of escaping to give back the exact command.
    QCOMPARE(RegRead(kLogonRunValue), std::optional<QString>(LogonRunCommand()));
    QVERIFY(!QFile::exists(RegistryFile()));

    QVERIFY(RegDelete(kLogonRunValue));
    QVERIFY(!QFile::exists(AutostartFile()));
    QCOMPARE(RegRead(kLogonRunValue), std::nullopt);
    QVERIFY(RegDelete(kLogonRunValue));
  }

  void ReadsHandWrittenEntries_data() {
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<std::optional<QString>>("command");
    QTest::newRow("unquoted path stays unquoted")
        << QByteArray("[Desktop Entry]\nExec=/usr/bin/dunmora kvzt\n")
        << std::optional<QString>(QStringLiteral("/usr/bin/dunmora kvzt"));
    QTest::newRow("blanks around equals, CR LF")
        << QByteArray("[Desktop Entry]\r\nName=x\r\nExec = \"/a b/dunmora\" kvzt\r\n")
        << std::optional<QString>(QStringLiteral("\"/a b/dunmora\" kvzt"));
    // An Exec line in a later group belongs to that action, so the entry as a whole has no
    // command.
    QTest::newRow("other group only")
        << QByteArray("[Desktop Entry]\nName=x\n[Desktop Action x]\nExec=/bin/x\n")
        << std::optional<QString>();
    QTest::newRow("empty file") << QByteArray() << std::optional<QString>();
  }
  void ReadsHandWrittenEntries() {
    QFETCH(QByteArray, entry);
    QFETCH(std::optional<QString>, command);
    WriteAll(AutostartFile(), entry);
    QCOMPARE(RegRead(kLogonRunValue), command);
  }

 private:
  TestHome home_;
};

QTEST_GUILESS_MAIN(RegistryTest)
#include "test_registry.moc"
