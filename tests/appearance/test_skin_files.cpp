/*
 * Checks how skin names lead to files, how those files are parsed and refused, how a video name is
 * cleaned and how the background picture is replaced. The shipped skins are read from the
 * program's folder, which initTestCase() sets, while broken files and pictures are written into a
 * temporary folder by the tests themselves. Most of the checks call the functions directly; a
 * SkinEngine comes in where a refused file or a missing picture must leave nothing behind.
 */
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include "appearance/skin_engine.h"
#include "appearance/skin_files.h"
#include "appearance/skin_rules.h"
#include "common/paths.h"

class SkinFilesTest : public QObject {
  Q_OBJECT

 private:
  // One folder for the whole run: a later Write() with the same name replaces the file, as each
  // malformed row does with bad.skn.
  QTemporaryDir dir_;

  // The file is closed when this returns, so its bytes are on disk before the caller reads them.
  // An empty path means that it could not be opened.
  QString Write(const QString& name, const QByteArray& bytes) {
    QFile file(dir_.filePath(name));
    if (!file.open(QIODevice::WriteOnly)) return {};
    file.write(bytes);
    return file.fileName();
  }

 private Q_SLOTS:
  void initTestCase() { SetAppFolder(qEnvironmentVariable("DUNMORA_APP_FOLDER")); }

  void EveryListedNameFindsAFileThatLoads_data() {
    QTest::addColumn<QString>("name");
    for (const QString& name : SkinNames()) QTest::newRow(qPrintable(name)) << name;
  }
  void EveryListedNameFindsAFileThatLoads() {
    QFETCH(QString, name);
    // 40 names with "Normal" among them, so 39 have to lead to a file.
    QCOMPARE(SkinNames().size(), 40);
    const QString file = SkinFileFor(name);
    // "Normal" is listed but stands for no skin, so an empty path is the right result for it and
    // there is nothing to load.
    if (name == u"Normal") {
      QVERIFY(file.isEmpty());
      return;
    }
    QVERIFY2(QFile::exists(file), qPrintable(file));
    const std::optional<SkinDefinition> skin = ReadSkinFile(file);
    QVERIFY(skin.has_value());
    for (const char* rule :
         {"QPushButton", "QLineEdit", "QListView", "QComboBox QAbstractItemView",
          "QCheckBox::indicator", "QRadioButton::indicator", "QProgressBar::chunk",
          "QMenu::item:selected", "QToolTip", "QScrollBar::handle", "selection-background-color"}) {
      // The rule is given as the message too, so a failure says which part of the style sheet the
      // skin lacks.
      QVERIFY2(skin->style_sheet.contains(QLatin1String(rule)), rule);
    }
  }

  void NamesOutsideTheListFindNothing_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("file");
    // The second column is relative to the program's folder. The listed name and the file's name
    // can differ: "Azul" leads to Blue.skn, while "Blue" itself, further down, finds nothing.
    QTest::newRow("Azul lives in Blue") << "Azul"
                                        << "/skin/Blue.skn";
    QTest::newRow("a blank inside") << "Cool Breeze"
                                    << "/skin/Cool Breeze.skn";
    QTest::newRow("wrong case") << "azul"
                                << "";
    QTest::newRow("wrong case 2") << "winaqua"
                                  << "";
    QTest::newRow("the file's own name") << "Blue"
                                         << "";
    QTest::newRow("empty") << ""
                           << "";
    // The name is not simply joined to the folder: if it were, this row would give a path rather
    // than an empty string.
    QTest::newRow("a path") << "../pulpo"
                            << "";
  }
  void NamesOutsideTheListFindNothing() {
    QFETCH(QString, name);
    QFETCH(QString, file);
    QCOMPARE(SkinFileFor(name), file.isEmpty() ? QString() : AppFolder() + file);
  }

  void OctopusFileHoldsItsElevenElements() {
    const std::optional<SkinDefinition> skin = ReadSkinFile(AppFile(QStringLiteral("pulpo.skn")));
    QVERIFY(skin.has_value());
    const WindowDefinition* pulpo = skin->Window(u"pulpo");
    QVERIFY(pulpo != nullptr);
    // The four places and seven texts checked below make up the eleven, so an element added to the
    // file needs a change here too.
    QCOMPARE(pulpo->elements.size(), 11);
    // Covers x from 0 to 559 and y from 0 to 229. contains() asks for the whole rectangle of an
    // element, so one that sticks out by a pixel fails.
    const QRect window(0, 0, 560, 230);
    for (const char* place : {"TextBox", "buscavideos", "descargar", "webpagina"}) {
      const SkinElement* element = pulpo->Find(QString::fromUtf8(place));
      QVERIFY2(element && element->kind == SkinElement::Kind::kPlace, place);
      QVERIFY(window.contains(element->rect));
    }
    for (const char* text : {"tamaño", "descargando", "velocidadinter", "nombrevideo", "TextField",
                             "descargando2", "tamaño2"}) {
      // The names must be decoded as UTF-8, or the ñ in "tamaño" would turn into two characters
      // and find nothing.
      const SkinElement* element = pulpo->Find(QString::fromUtf8(text));
      QVERIFY2(element && element->kind == SkinElement::Kind::kText, text);
      QVERIFY(window.contains(element->rect));
    }
    QVERIFY(!QImage(AppFile(pulpo->picture)).isNull());
  }

  void MalformedFilesAreNotUsed_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in a rule") << QByteArray("QWidget { color: red; ");
    QTest::newRow("a stray brace") << QByteArray("QWidget { color: red; } }");
    QTest::newRow("open comment") << QByteArray("/* QWidget { color: red; }");
    // The byte e9 starts a longer sequence in UTF-8, but a quote follows it, so the text cannot be
    // decoded.
    QTest::newRow("not UTF-8") << QByteArray("QLabel { font-family: \"Caf\xe9\"; }");
    // The length is given because the constructor would otherwise stop at the NUL: 22 characters
    // of rule, the NUL and the x make 24.
    QTest::newRow("NUL inside") << QByteArray("QLabel { color: red; }\0x", 24);
    // A well-formed head shared by the rows below, so that each fails for what it adds or leaves
    // out.
    const QByteArray window = "[window pulpo]\npicture=p.png\n";
    QTest::newRow("no style") << window;
    // The second pair lies before the first. The other way round, 1,1,5,5, is accepted in the
    // p.skn of a later test.
    QTest::newRow("bad rect") << window +
                                     "[element a]\nkind=place\nrect=5,5,1,1\n[style]\nQWidget{}";
    QTest::newRow("no rect") << window + "[element a]\nkind=text\n[style]\nQWidget{}";
    // The missing kind is not what fails here, since p.skn leaves it out as well and loads; the
    // unknown key is.
    QTest::newRow("unknown key") << window +
                                        "[element a]\nrect=1,1,5,5\nshape=x\n[style]\nQWidget{}";
    QTest::newRow("unknown kind") << window +
                                         "[element a]\nkind=x\nrect=1,1,5,5\n[style]\nQWidget{}";
    // A repeated element is refused even though both copies say the same.
    QTest::newRow("element twice")
        << window + "[element a]\nrect=1,1,5,5\n[element a]\nrect=1,1,5,5\n[style]\nQWidget{}";
    QTest::newRow("picture elsewhere")
        << QByteArray("[window pulpo]\npicture=../../etc/p.png\n[style]\nQWidget{}");
  }
  void MalformedFilesAreNotUsed() {
    QFETCH(QByteArray, bytes);
    QVERIFY(!ParseSkinFile(bytes).has_value());
    SkinEngine engine;
    // The engine has to report the refusal and keep no part of the sheet, even where the rule
    // before the fault was complete.
    QVERIFY(!engine.LoadSkinFile(Write(QStringLiteral("bad.skn"), bytes)));
    QVERIFY(engine.StyleSheet().isEmpty());
  }

  void MissingFileOrPictureLeavesTheWindowPlain() {
    SkinEngine engine;
    QVERIFY(!engine.LoadSkinFile(dir_.filePath(QStringLiteral("none.skn"))));
    QVERIFY(!engine.LoadSkinFile(QString()));
    const QString file = Write(QStringLiteral("p.skn"),
                               "[window pulpo]\npicture=missing.png\n[element a]\nrect=1,1,5,5\n"
                               "[style]\nQWidget { color: red; }\n");
    // Loading succeeds although missing.png does not exist; the lack of the picture comes out only
    // when the definition is applied to a window.
    QVERIFY(engine.LoadSkinFile(file));
    QWidget window;
    QVERIFY(!engine.ApplyWindowDefinition(&window, QStringLiteral("pulpo")));
    // A failed application must not leave a half-dressed window: no form over it and no style
    // sheet on it.
    QVERIFY(engine.GetSkinnedForm(&window) == nullptr);
    QVERIFY(window.styleSheet().isEmpty());
  }

  void VideoNameLosesTabsAndLineFeeds_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shown");
    // Tabs and line feeds become blanks and the ends are trimmed: "My\tclip\n" turns into "My clip
    // " and then "My clip". In "a\r\nb" the line feed becomes the blank after the carriage return,
    // which stays.
    QTest::newRow("tab and line feed") << "My\tclip\n"
                                       << "My clip";
    QTest::newRow("blanks around") << "  \tclip one \n"
                                   << "clip one";
    QTest::newRow("carriage return kept") << "a\r\nb"
                                          << "a\r b";
    QTest::newRow("empty") << ""
                           << "";
  }
  void VideoNameLosesTabsAndLineFeeds() {
    QFETCH(QString, name);
    QFETCH(QString, shown);
    QCOMPARE(CleanVideoName(name), shown);
  }

  void APictureReplacesTheOldOneOnlyWhenWhole() {
    const QString target = dir_.filePath(QStringLiteral("imagen.jpg"));
    QImage old_picture(4, 4, QImage::Format_RGB32);
    old_picture.fill(Qt::red);
    QVERIFY(old_picture.save(target, "JPG"));
    // Raw bytes are kept, not the decoded picture, so that even a rewrite that looks the same
    // would be noticed.
    const QByteArray old_bytes = [&] {
      QFile f(target);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    }();
    auto is_picture = [](const QString& path) { return !QImage(path).isNull(); };
    auto target_bytes = [&] {
      QFile f(target);
      f.open(QIODevice::ReadOnly);
      return f.readAll();
    };

    // Not a picture, a missing file: the old picture stays, and no copy is left behind.
    QVERIFY(!ReplacePicture(Write(QStringLiteral("notes.jpg"), "just text"), target, is_picture));
    // The source does not exist, so there is nothing to copy and the target has to stay.
    QVERIFY(!ReplacePicture(dir_.filePath(QStringLiteral("gone.jpg")), target, is_picture));
    // A check that fails on the copy (as a short copy would) keeps the old picture as well.
    QImage blue(8, 8, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    const QString source = dir_.filePath(QStringLiteral("new.bmp"));
    QVERIFY(blue.save(source, "BMP"));
    // The check accepts the source path and no other, so it passes for the original and fails for
    // the copy. If ReplacePicture() looked only at the source, this call would succeed.
    QVERIFY(!ReplacePicture(source, target, [&](const QString& path) { return path == source; }));
    QCOMPARE(target_bytes(), old_bytes);
    // The trailing star also matches names that continue after .jpg, so a temporary copy left
    // beside the target would appear in the list.
    QCOMPARE(QDir(dir_.path()).entryList({QStringLiteral("imagen.jpg*")}, QDir::Files),
             QStringList{QStringLiteral("imagen.jpg")});

    QVERIFY(ReplacePicture(source, target, is_picture));
    QImage now(target);
    // The old picture was 4 by 4, so the size alone tells the two apart. QImage can recognise the
    // format from the content, whatever the suffix says.
    QCOMPARE(now.size(), QSize(8, 8));
    QCOMPARE(QColor(now.pixel(2, 2)), QColor(Qt::blue));
  }
};

QTEST_MAIN(SkinFilesTest)
#include "test_skin_files.moc"
