
/*
 * Drives a settings store through conf.dat files that are whole, cut short, too long or absent,
 * and checks both the values it then holds and the bytes it writes back. Before each test init
 * sets a fresh program folder and builds a new store, so a case starts from its own file or from
 * none. Cases write bytes with WriteAll, load, and compare through Values, or save and compare
 * through ReadAll. A record has a two-byte tag and a two-byte number, low byte first: for tag 08
 * the length of the text that follows, for tag 02 the value itself.
 */
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/paths.h"
#include "common/registry.h"
#include "settings/settings_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_home.h"

namespace {

// Unchecked, "pulpo", "0", "Normal", "No".
const QByteArray kExample = QByteArray::fromHex(
                                "02000000"
                                "08000500") +
                            "pulpo" + QByteArray::fromHex("08000100") + "0" +
                            QByteArray::fromHex("08000600") + "Normal" +
                            QByteArray::fromHex("08000200") + "No";

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Opening for writing truncates, so the file then holds these bytes and no others. A failed check
// marks the test as failed but returns only from this helper; the calling test runs on.
void WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
  QCOMPARE(file.write(bytes), bytes.size());
}

QStringList Values(const SettingsStore& store) {
  return {store.BackgroundChoice(), store.HideWhenMinimised(), store.SkinName(),
          store.RestorePage()};
}

const QStringList kExampleValues = {"pulpo", "0", "Normal", "No"};

}  // namespace

class SettingsStoreTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  void initTestCase() {
    // Records of 4 + 9 + 5 + 10 + 6 bytes make 34. Offsets in later cases, such as left(20) and
    // mid(28), count on it.
    QVERIFY(kExample.size() == 34);
    QVERIFY(home_.isValid());
  }

  // The folder is set first, so that the store and ConfDat both mean this test's own folder.
  // Removing the registry file keeps a language value written by one row away from the next, which
  // the "absent" row depends on.
  void init() {
    app_.reset(new QTemporaryDir);
    QVERIFY(app_->isValid());
    SetAppFolder(app_->path());
    QFile::remove(RegistryFile());
    store_ = std::make_unique<SettingsStore>();
  }

  void ExampleBothWays() {
    WriteAll(ConfDat(), kExample);
    store_->LoadSettings();
    QCOMPARE(store_->PlayWhileLoading(), false);
    QCOMPARE(Values(*store_), kExampleValues);

    // The loaded file goes away first, so the bytes compared below come from the store's memory
    // and not from what was left on disk.
    QFile::remove(ConfDat());
    QVERIFY(store_->SaveSettings());
    QCOMPARE(ReadAll(ConfDat()), kExample);
  }

  // The ways a run ends come one after another (the close, then the quit; the session
  // manager, then its signal): the settings are written at the first and again only after a
  // change. A conf.dat removed in between shows whether a later end wrote.
  void EndOfRunWritesOncePerChange_data() {
    QTest::addColumn<bool>("saved_before");
    QTest::addColumn<bool>("changed_after");
    QTest::addColumn<bool>("written");
    QTest::newRow("first end") << false << false << true;
    QTest::newRow("second end") << true << false << false;
    QTest::newRow("option chosen between the ends") << true << true << true;
  }
  void EndOfRunWritesOncePerChange() {
    QFETCH(bool, saved_before);
    QFETCH(bool, changed_after);
    QFETCH(bool, written);
    WriteAll(ConfDat(), kExample);
    store_->LoadSettings();
    if (saved_before) QVERIFY(store_->SaveSettingsAtEnd());
    if (changed_after) store_->SetPlayWhileLoading(true);
    QFile::remove(ConfDat());
    QVERIFY(store_->SaveSettingsAtEnd());
    QCOMPARE(QFile::exists(ConfDat()), written);
    // Byte 2 is the low byte of record 1's value: 02 00 01 00 when the option was switched on, 02
    // 00 00 00 when not.
    if (written) QCOMPARE(ReadAll(ConfDat()).at(2), changed_after ? '\x01' : '\x00');
  }

  void LongerFileKeepsItsTail() {
    WriteAll(ConfDat(), kExample + "ABCDEF");
    store_->LoadSettings();
    QVERIFY(store_->SaveSettings());
    QCOMPARE(ReadAll(ConfDat()), kExample + "ABCDEF");
    store_->LoadSettings();
    QCOMPARE(Values(*store_), kExampleValues);

    // Shorter records leave the old bytes after them in place.
    store_->SetSkinName(QString());
    QVERIFY(store_->SaveSettings());
    const QByteArray bytes = ReadAll(ConfDat());
    // The empty skin record takes 4 bytes instead of 10, so the save writes 28 bytes. The old
    // record 5 at 28 to 33 and the six letters behind it stay, and 28 + 6 + 6 is 40 again. The
    // load below takes its values from the five new records and not from these leftovers.
    QCOMPARE(bytes.size(), 40);
    QCOMPARE(bytes.mid(28), kExample.mid(28) + "ABCDEF");
    store_->LoadSettings();
    QCOMPARE(Values(*store_), QStringList({"pulpo", "0", "", "No"}));
  }

  void MissingFileStartsEmpty() {
    QStringList skins;
    // Set before the load to show that a missing file resets values already in memory.
    store_->SetPlayWhileLoading(true);
    store_->LoadSettings([&](const QString& name) { skins << name; });
    QVERIFY(QFile::exists(ConfDat()));
    QCOMPARE(QFileInfo(ConfDat()).size(), 0);
    QCOMPARE(store_->PlayWhileLoading(), false);
    QCOMPARE(Values(*store_), QStringList({"", "", "", ""}));
    QCOMPARE(store_->LanguageValue(), QString());
    // An empty skin name is not "Normal", so the skin step still runs.
    QCOMPARE(skins, QStringList({""}));

    QVERIFY(store_->SaveSettings());
    QCOMPARE(ReadAll(ConfDat()), QByteArray::fromHex("02000000080000000800000008000000"
                                                     "08000000"));
  }

  void SkinStep_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QStringList>("applied");
    QTest::newRow("Normal means none") << "Normal" << QStringList();
    QTest::newRow("a skin") << "Azul" << QStringList({"Azul"});
    QTest::newRow("case matters") << "normal" << QStringList({"normal"});
  }
  void SkinStep() {
    QFETCH(QString, skin);
    QFETCH(QStringList, applied);
    store_->SetSkinName(skin);
    QVERIFY(store_->SaveSettings());
    QStringList skins;
    store_->LoadSettings([&](const QString& name) { skins << name; });
    QCOMPARE(skins, applied);
  }

  void RecordOne_data() {
    QTest::addColumn<QByteArray>("first");
    QTest::addColumn<bool>("checked");
    QTest::newRow("integer 1") << QByteArray::fromHex("02000100") << true;
    QTest::newRow("integer 0") << QByteArray::fromHex("02000000") << false;
    // Only the value 1 counts as checked: 257 has a low byte of 1 and still reads as unchecked, as
    // does -1.
    QTest::newRow("integer 257") << QByteArray::fromHex("02000101") << false;
    QTest::newRow("integer -1") << QByteArray::fromHex("0200ffff") << false;
    QTest::newRow("string 1 compares as a number") << QByteArray::fromHex("0800010031") << true;
    QTest::newRow("cut short") << QByteArray::fromHex("020001") << false;
    QTest::newRow("missing") << QByteArray() << false;
  }
  void RecordOne() {
    QFETCH(QByteArray, first);
    QFETCH(bool, checked);
    WriteAll(ConfDat(), first);
    store_->LoadSettings();
    QCOMPARE(store_->PlayWhileLoading(), checked);

    // Whatever form record 1 had, a save writes it back as an integer record of 0 or 1.
    store_->SetPlayWhileLoading(checked);
    QVERIFY(store_->SaveSettings());
    QCOMPARE(ReadAll(ConfDat()).left(4), QByteArray::fromHex(checked ? "02000100" : "02000000"));
  }

  void DamagedFiles_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("values");
    // Byte 18 starts record 4, so 20 bytes leave half of its header; the two texts before it
    // survive.
    QTest::newRow("cut inside record 4")
        << kExample.left(20) << QStringList({"pulpo", "0", "", ""});
    // The length says 5 but only 3 bytes follow. The partial text is dropped and not kept as
    // "pul".
    QTest::newRow("length beyond the end")
        << QByteArray::fromHex("0200000008000500") + "pul" << QStringList({"", "", "", ""});
    QTest::newRow("unknown tag stops reading")
        << QByteArray::fromHex("02000000") + QByteArray::fromHex("0b000000") + kExample.mid(4)
        << QStringList({"", "", "", ""});
    // The integer 7 is read as the text "7", and the "1" after it shows that reading goes on.
    QTest::newRow("integer record keeps its type")
        << QByteArray::fromHex("02000000020007000800010031") << QStringList({"7", "1", "", ""});
    // The largest length that two bytes can hold, 65535, followed by 8 MiB that begin with an
    // unknown tag.
    QByteArray huge = QByteArray::fromHex(
                          "02000000"
                          "0800ffff") +
                      QByteArray(0xFFFF, 'x');
    huge += QByteArray(8 * 1024 * 1024, '\xff');
    QTest::newRow("huge") << huge << QStringList({QString(0xFFFF, u'x'), "", "", ""});
  }
  void DamagedFiles() {
    QFETCH(QByteArray, bytes);
    QFETCH(QStringList, values);
    WriteAll(ConfDat(), bytes);
    store_->LoadSettings();
    QCOMPARE(Values(*store_), values);
  }

  // The writes are cut by the file size limit, which holds for root too.
  void FailedSaveKeepsOldFile() {
    WriteAll(ConfDat(), kExample);
    // 200 letters make a file of 4 + 204 + 5 + 10 + 6 = 229 bytes, well past the limit of 100 set
    // below.
    store_->SetBackgroundChoice(QString(200, u'x'));

    bool saved = true;
    {
      // The limit lasts for this block only, since the save at the end of the test has to succeed.
      const FileSizeLimit limit(100);
      QVERIFY(limit.Active());
      saved = store_->SaveSettings();
    }

    QVERIFY(!saved);
    QCOMPARE(store_->SaveErrorNumber(), EFBIG);
    QCOMPARE(ReadAll(ConfDat()), kExample);
    // Hidden files are listed too, so a half-written helper file left in the folder would show.
    QCOMPARE(QDir(app_->path()).entryList(QDir::Files | QDir::Hidden), QStringList({"conf.dat"}));
    // Not saved yet: the end writes it.
    QVERIFY(store_->SaveSettingsAtEnd());
    QCOMPARE(store_->SaveErrorNumber(), 0);
  }

  void LanguageFileAtStart_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("file");
    QTest::newRow("ingles") << "ingles"
                            << "Ing.lng";
    QTest::newRow("frances") << "frances"
                             << "Fra.lng";
    QTest::newRow("español") << "español" << QString();
    QTest::newRow("capitalised") << "Ingles" << QString();
    QTest::newRow("absent") << QString() << QString();
  }
  void LanguageFileAtStart() {
    QFETCH(QString, value);
    QFETCH(QString, file);
    if (!value.isNull()) QVERIFY(RegWrite(kLanguageValueKey, value));
    store_->LoadSettings();
    QCOMPARE(store_->LanguageValue(), value.isNull() ? QString() : value);
    // Named even though no such file lies beside the program.
    QCOMPARE(LanguageFileFor(store_->LanguageValue()),
             file.isEmpty() ? QString() : app_->filePath(file));
    QCOMPARE(store_->UsesLanguageFile(), !file.isEmpty());

    int runs = 0;
    // The callback runs once for a known language although its file is absent, and not at all for
    // the other values.
    store_->ApplyLanguageAtLoad([&] { ++runs; });
    QCOMPARE(runs, file.isEmpty() ? 0 : 1);
  }

  // Windows that show a setting follow Changed(): once per real change, none for the same value.
  void ChangeSignalNamesTheKey() {
    QSignalSpy changed(store_.get(), &SettingsStore::Changed);
    store_->SetPlayWhileLoading(true);
    store_->SetPlayWhileLoading(true);
    store_->SetSkinName(QStringLiteral("Azul"));
    store_->SetSkinName(QStringLiteral("Azul"));
    QCOMPARE(changed.size(), 2);
    QCOMPARE(changed[0][0].value<SettingsStore::Key>(), SettingsStore::Key::kPlayWhileLoading);
    QCOMPARE(changed[1][0].value<SettingsStore::Key>(), SettingsStore::Key::kSkinName);

    // Loading a file tells what it changed.
    WriteAll(ConfDat(), kExample);
    changed.clear();
    store_->LoadSettings();
    // The order in which a load reports its keys is left open; only their presence is checked.
    QList<SettingsStore::Key> keys;
    for (const QList<QVariant>& signal : changed) keys << signal[0].value<SettingsStore::Key>();
    QVERIFY(keys.contains(SettingsStore::Key::kBackgroundChoice));
    QVERIFY(keys.contains(SettingsStore::Key::kRestorePage));
    QVERIFY(keys.contains(SettingsStore::Key::kPlayWhileLoading));  // checked until the load
  }

 private:
  QString ConfDat() const { return app_->filePath(QStringLiteral("conf.dat")); }

  TestHome home_;
  std::unique_ptr<QTemporaryDir> app_;
  std::unique_ptr<SettingsStore> store_;
};

QTEST_GUILESS_MAIN(SettingsStoreTest)
#include "test_settings_store.moc"
