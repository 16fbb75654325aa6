#include <QtTest>

#include "appearance/options_session.h"
#include "common/paths.h"
#include "common/registry.h"
#include "settings/settings_store.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(OptionsSession::BackgroundEntry)
Q_DECLARE_METATYPE(QList<OptionsSession::BackgroundEntry>)

namespace {

using Entry = OptionsSession::BackgroundEntry;

// A picture, as far as this test's check goes: a file that starts with "PIC".
bool StartsWithPic(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) && file.read(3) == "PIC";
}

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool WriteAll(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

}  // namespace

class OptionsSessionTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QTemporaryDir app_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<OptionsSession> session_;
  QStringList events_;  // what the session asked of the appearance and the window, in order

  void Open() {
    session_ = std::make_unique<OptionsSession>(*settings_, StartsWithPic);
    connect(session_.get(), &OptionsSession::SkinChosen, this,
            [this](const QString& name, OptionsBorder border) {
              events_ << u"skin %1%2"_s.arg(
                  name, border == OptionsBorder::kKeep ? u" keep"_s : QString());
            });
    connect(session_.get(), &OptionsSession::PictureWanted, this,
            [this] { events_ << u"picture wanted"_s; });
    connect(session_.get(), &OptionsSession::PictureReplaced, this,
            [this] { events_ << u"picture replaced"_s; });
    session_->Load();
  }
  QString Picture() const { return WritableFile(u"imagen.jpg"_s); }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(app_.isValid());
    SetAppFolder(app_.path());
  }
  void init() {
    settings_ = std::make_unique<SettingsStore>();
    settings_->SetSkinName(u"Azul"_s);
    events_.clear();
    RegDelete(kLogonRunValue);
    RegDelete(kLanguageValueKey);
    QFile::remove(Picture());
  }
  void cleanup() { session_.reset(); }

  // The load shows the stored values; texts outside the known ones show nothing chosen.
  void LoadShowsTheStoredValues_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<int>("language_shown");  // -1: none
    QTest::addColumn<QString>("hide");
    QTest::addColumn<bool>("hides");
    QTest::addColumn<QString>("background");
    QTest::addColumn<int>("background_shown");  // -1: none
    QTest::newRow("french, hides, octopus") << "frances" << 2 << "1" << true << "pulpo" << 0;
    QTest::newRow("english, shown, picture") << "ingles" << 1 << "0" << false << "misimagenes" << 2;
    QTest::newRow("empty values") << "" << -1 << "" << false << "" << -1;
    QTest::newRow("case counts") << "Ingles" << -1 << " 1" << false << "Clasico" << -1;
    QTest::newRow("spanish, classic") << "español" << 0 << "0" << false << "clasico" << 1;
  }
  void LoadShowsTheStoredValues() {
    QFETCH(QString, language);
    QFETCH(int, language_shown);
    QFETCH(QString, hide);
    QFETCH(bool, hides);
    QFETCH(QString, background);
    QFETCH(int, background_shown);
    if (!language.isEmpty()) QVERIFY(RegWrite(kLanguageValueKey, language));
    settings_->SetHideWhenMinimised(hide);
    settings_->SetBackgroundChoice(background);
    Open();
    QCOMPARE(settings_->LanguageValue(), language);
    const auto shown_language = session_->LanguageShown();
    QCOMPARE(shown_language ? static_cast<int>(*shown_language) : -1, language_shown);
    QCOMPARE(session_->MinimisedShown() == OptionsSession::Minimised::kHidesInTray, hides);
    const auto shown_background = session_->BackgroundShown();
    QCOMPARE(shown_background ? static_cast<int>(*shown_background) : -1, background_shown);
    QCOMPARE(session_->SkinShown(), u"Azul"_s);
    QVERIFY(events_.isEmpty());
  }

  // The background the load shows is chosen once by the load itself, which must not act: its
  // marker swallows the first choice of that entry only, however late it comes.
  void BackgroundChoices_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QList<Entry>>("choices");
    QTest::addColumn<QString>("background");
    QTest::addColumn<QStringList>("events");
    QTest::newRow("classic shown at load")
        << "clasico" << QList<Entry>{Entry::kClassic} << "clasico" << QStringList();
    QTest::newRow("classic chosen again takes the skin off")
        << "clasico" << QList<Entry>{Entry::kClassic, Entry::kClassic} << "clasico"
        << QStringList{u"skin Normal keep"_s};
    QTest::newRow("classic marker outlives another choice")
        << "clasico" << QList<Entry>{Entry::kOctopus, Entry::kClassic} << "pulpo" << QStringList();
    QTest::newRow("picture shown at load")
        << "misimagenes" << QList<Entry>{Entry::kPicture} << "misimagenes" << QStringList();
    QTest::newRow("picture chosen again asks for one")
        << "misimagenes" << QList<Entry>{Entry::kPicture, Entry::kPicture} << "misimagenes"
        << QStringList{u"picture wanted"_s};
    QTest::newRow("octopus has no marker")
        << "pulpo" << QList<Entry>{Entry::kClassic, Entry::kOctopus} << "pulpo"
        << QStringList{u"skin Normal keep"_s};
    QTest::newRow("empty shows nothing, so every choice acts")
        << "" << QList<Entry>{Entry::kPicture, Entry::kClassic} << "clasico"
        << QStringList{u"picture wanted"_s, u"skin Normal keep"_s};
  }
  void BackgroundChoices() {
    QFETCH(QString, stored);
    QFETCH(QList<Entry>, choices);
    QFETCH(QString, background);
    QFETCH(QStringList, events);
    settings_->SetBackgroundChoice(stored);
    Open();
    for (Entry entry : choices) session_->ChooseBackground(entry);
    QCOMPARE(settings_->BackgroundChoice(), background);
    QCOMPARE(events_, events);
    // The session asks for the skin change; only the appearance writes SkinName.
    QCOMPARE(settings_->SkinName(), u"Azul"_s);
  }

  void SkinListChoiceGoesToTheAppearance() {
    Open();
    session_->ChooseSkin(u"Normal"_s);
    session_->ChooseSkin(u"Mac"_s);
    QCOMPARE(events_, QStringList({u"skin Normal"_s, u"skin Mac"_s}));
    QCOMPARE(settings_->SkinName(), u"Azul"_s);
  }

  void LogonEntryIsWrittenAndDeleted() {
    // The program's path without its quotes is not the entry the box writes.
    QVERIFY(RegWrite(kLogonRunValue, AppFile(u"dunmora"_s) + u" kvzt"_s));
    Open();
    QVERIFY(!session_->LogonEntry());
    session_->SetLogonEntry(true);
    QCOMPARE(RegRead(kLogonRunValue), LogonRunCommand());
    Open();
    QVERIFY(session_->LogonEntry());
    session_->SetLogonEntry(false);
    QCOMPARE(RegRead(kLogonRunValue), std::nullopt);
    Open();
    QVERIFY(!session_->LogonEntry());
  }

  void MinimisedChoiceWritesItsStoredText() {
    Open();
    session_->SetMinimised(OptionsSession::Minimised::kHidesInTray);
    QCOMPARE(settings_->HideWhenMinimised(), u"1"_s);
    session_->SetMinimised(OptionsSession::Minimised::kStaysOnTaskBar);
    QCOMPARE(settings_->HideWhenMinimised(), u"0"_s);
  }

  void LanguageIsWrittenOnAcceptOnly_data() {
    QTest::addColumn<QString>("stored");
    QTest::addColumn<int>("chosen");  // -1: no choice made
    QTest::addColumn<QString>("written");
    QTest::newRow("english chosen") << "frances" << 1 << "ingles";
    QTest::newRow("no choice keeps the shown one") << "frances" << -1 << "frances";
    QTest::newRow("unknown value falls to the first") << "aleman" << -1 << "español";
  }
  void LanguageIsWrittenOnAcceptOnly() {
    QFETCH(QString, stored);
    QFETCH(int, chosen);
    QFETCH(QString, written);
    QVERIFY(RegWrite(kLanguageValueKey, stored));
    Open();
    if (chosen >= 0) session_->ChooseLanguage(static_cast<OptionsSession::Language>(chosen));
    QCOMPARE(RegRead(kLanguageValueKey), stored);
    QCOMPARE(settings_->LanguageValue(), stored);
    session_->Accept();
    QCOMPARE(RegRead(kLanguageValueKey), written);
    QCOMPARE(settings_->LanguageValue(), written);
  }

  // Only a whole picture replaces imagen.jpg; a cancel or any other file leaves the old one.
  void PictureReplacesTheOldOnlyWhenItIsOne_data() {
    QTest::addColumn<QString>("answer");  // a name in the temporary folder, or "?"
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("replaced");
    QTest::newRow("cancel") << "?" << QByteArray() << false;
    QTest::newRow("not a picture") << "notes.jpg" << QByteArray("not a picture") << false;
    QTest::newRow("missing file") << "gone.jpg" << QByteArray() << false;
    QTest::newRow("a picture") << "new.bmp" << QByteArray("PIC new") << true;
  }
  void PictureReplacesTheOldOnlyWhenItIsOne() {
    QFETCH(QString, answer);
    QFETCH(QByteArray, bytes);
    QFETCH(bool, replaced);
    QVERIFY(WriteAll(Picture(), "PIC old"));
    QString chosen = answer;
    if (answer != u"?") {
      chosen = app_.filePath(answer);
      if (!bytes.isEmpty()) QVERIFY(WriteAll(chosen, bytes));
    }
    Open();
    if (!replaced && answer != u"?")
      QTest::ignoreMessage(QtDebugMsg, QRegularExpression(u"is not a picture or did not copy"_s));
    session_->UsePicture(chosen);
    QCOMPARE(ReadAll(Picture()), replaced ? bytes : QByteArray("PIC old"));
    QCOMPARE(events_, replaced ? QStringList{u"picture replaced"_s} : QStringList());
  }
};

QTEST_GUILESS_MAIN(OptionsSessionTest)
#include "test_options_session.moc"
