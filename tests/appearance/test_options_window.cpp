/*
 * Drives the options window through its real controls and checks what reaches the registry values,
 * the settings store, the open windows and the background picture. init() gives each test a fresh
 * settings store, an Appearance over it and a loaded main window, in that order, since each is
 * built on the one before. Open() then makes the window under test with a scripted picture dialog:
 * chosen_picture_ is its answer and dialogs_ records its calls. Where a choice has to last, a test
 * opens a second window and reads the control again.
 */
#include <cstdlib>

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "appearance/appearance.h"
#include "appearance/options_window.h"
#include "appearance/skin_files.h"
#include "common/paths.h"
#include "common/registry.h"
#include "settings/opt_in_ticks.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"

class OptionsWindowTest : public QObject {
  Q_OBJECT

 private:
  // Declared first, so it is constructed before the other members and destroyed after them.
  TestHome home_;
  // Serves as the program's folder after initTestCase(), and also holds the source pictures the
  // tests offer to the dialog.
  QTemporaryDir app_;
  TestContext program_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Appearance> appearance_;
  std::unique_ptr<MainWindow> main_;
  QStringList dialogs_;     // the filter and title of every picture dialog opened
  QString chosen_picture_;  // what the scripted dialog answers

  // The window is made without a parent, so the test that calls this has to see to its end. Set
  // the settings, registry values and chosen_picture_ that matter at load before the call, since
  // Load() runs here.
  OptionsWindow* Open() {
    auto* window = new OptionsWindow(*appearance_, [this](QWidget*, const QString& filter,
                                                          const QString& title, const QString&) {
      // One dialog adds two strings, so dialogs_ has size 2 after the first dialog and size 4
      // after the second.
      dialogs_ << filter << title;
      return chosen_picture_;
    });
    window->Load();
    return window;
  }
  QString Picture() const { return WritableFile(QStringLiteral("imagen.jpg")); }
  // A file that cannot be opened reads as empty bytes, so a lost picture shows up as a difference
  // from the old bytes.
  QByteArray PictureBytes() const {
    QFile file(Picture());
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // The suffix of the name picks the format QImage writes: "old.jpg" becomes a JPEG, while
  // "blue.bmp" keeps its pixels exactly and can be compared by colour afterwards.
  QString WritePicture(const char* name, QColor colour) {
    QImage image(16, 10, QImage::Format_RGB32);
    image.fill(colour);
    const QString path = app_.filePath(QString::fromLatin1(name));
    image.save(path);
    return path;
  }
  // Searches all levels below the window by object name and type together, and gives null if
  // either does not match.
  template <typename T>
  static T* Child(QWidget* window, const char* name) {
    return window->findChild<T*>(QString::fromLatin1(name));
  }
  // Picks an entry of the list with the keyboard, as a person does: the focus on the list,
  // F4 opens it, the arrows move to the entry and Enter takes it, the shown one again too.
  static bool PickEntry(QComboBox* combo, int index) {
    QWidget* window = combo->window();
    window->show();
    window->activateWindow();
    // Without an active window QApplication::focusWidget() is null and the key clicks below would
    // have no target.
    if (!QTest::qWaitForWindowActive(window)) return false;
    combo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F4);
    if (!QTest::qWaitFor([combo] { return combo->view()->isVisible(); })) return false;
    // The arrows count from the row the open list highlights. With row 2 current and index 1
    // wanted, one Up is sent; with index 2 wanted the loop sends nothing and Enter takes the same
    // row again.
    const int from = combo->view()->currentIndex().row();
    const Qt::Key key = index < from ? Qt::Key_Up : Qt::Key_Down;
    for (int step = 0; step < std::abs(index - from); ++step)
      QTest::keyClick(QApplication::focusWidget(), key);
    // Enter makes the combo box emit activated() even for the entry already current, whereas
    // currentIndexChanged() stays silent then. That is why tests that choose the shown entry again
    // come through here and not through setCurrentIndex().
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // Succeeds only if the list has closed and the wanted entry is the current one, so a key that
    // went astray is reported as false.
    return QTest::qWaitFor([combo] { return !combo->view()->isVisible(); }) &&
           combo->currentIndex() == index;
  }

 private Q_SLOTS:
  void initTestCase() {
    // A private AppFolder with the shipped skins, so imagen.jpg is written there.
    const QString shipped = qEnvironmentVariable("DUNMORA_APP_FOLDER");
    // QFile::copy() does not create folders, so the target folder has to exist before the loop.
    // DUNMORA_APP_FOLDER must name the folder that holds the shipped skin folder.
    QDir().mkpath(app_.filePath(QStringLiteral("skin")));
    for (const QString& file : QDir(shipped + QStringLiteral("/skin")).entryList(QDir::Files))
      QFile::copy(shipped + QStringLiteral("/skin/") + file,
                  app_.filePath(QStringLiteral("skin/") + file));
    SetAppFolder(app_.path());
  }
  void init() {
    settings_ = std::make_unique<SettingsStore>();
    // Both choices are set before the appearance and the main window exist, so every test begins
    // without a skin and with the classic background.
    settings_->SetSkinName(QStringLiteral("Normal"));
    settings_->SetBackgroundChoice(QStringLiteral("clasico"));
    // The context takes a raw pointer, which must be renewed for each new store before the main
    // window is built from program_.
    program_.context.settings = settings_.get();
    // The callback tells the appearance whether this is a log-on start; for these tests the answer
    // is no.
    appearance_ = std::make_unique<Appearance>(*settings_, [] { return false; });
    main_ = std::make_unique<MainWindow>(program_, PassTimings{}, appearance_.get());
    main_->Load();
    dialogs_.clear();
    // "?" names no picture. A test that opens the dialog without setting an answer therefore
    // leaves the picture file as it was.
    chosen_picture_ = QStringLiteral("?");
    // home_ lasts for the whole run, so values and the picture left by one test would otherwise be
    // read as choices by the next one's Load().
    RegDelete(kLogonRunValue);
    RegDelete(kLanguageValueKey);
    RegDelete(kSubtitlesValueKey);
    SetClipboardWatchOn(false);
    QFile::remove(Picture());
  }
  // The main window holds a pointer to the appearance, and the next init() replaces the settings
  // and the appearance before it makes a new main window. The old window has to be gone by then.
  void cleanup() { main_.reset(); }

  void LoadsItsTextsAndChoices() {
    // Everything is stored before Open(), because the controls are filled from the stored values
    // during Load().
    RegWrite(kLanguageValueKey, QStringLiteral("frances"));
    settings_->SetHideWhenMinimised(QStringLiteral("1"));
    // "Azul" is the listed name, not the file's: its file is Blue.skn. The style sheet check below
    // goes through SkinFileFor() for that reason.
    settings_->SetSkinName(QStringLiteral("Azul"));
    settings_->SetBackgroundChoice(QStringLiteral("pulpo"));
    OptionsWindow* window = Open();
    QCOMPARE(window->objectName(), QStringLiteral("Form13"));
    QCOMPARE(window->windowTitle(), QStringLiteral("Opciones"));
    QCOMPARE(Child<QCheckBox>(window, "Check1")->text(), QStringLiteral("Iniciar con el sistema"));
    QCOMPARE(Child<QCheckBox>(window, "Check3")->text(),
             QStringLiteral("Ocultar al estar minimizado"));
    QCOMPARE(Child<QGroupBox>(window, "Frame1")->title(), QStringLiteral("Idioma:"));
    QCOMPARE(Child<QPushButton>(window, "Command1")->text(), QStringLiteral("Aceptar"));
    QCOMPARE(Child<QLabel>(window, "SkinLabel1")->text(), QStringLiteral("Skin:"));
    QVERIFY(Child<QRadioButton>(window, "Option3")->isChecked());
    // Ticking the radio button during the load must leave the stored language as it was.
    QCOMPARE(settings_->LanguageValue(), QStringLiteral("frances"));
    QVERIFY(Child<QCheckBox>(window, "Check3")->isChecked());
    auto* combo1 = Child<QComboBox>(window, "Combo1");
    // The 40 entries include "Normal" at the top, which stands for no skin.
    QCOMPARE(combo1->count(), 40);
    QCOMPARE(combo1->itemText(0), QStringLiteral("Normal"));
    QCOMPARE(combo1->currentText(), QStringLiteral("Azul"));
    QCOMPARE(Child<QComboBox>(window, "Combo2")->currentText(), QStringLiteral("Pulpo"));
    // The label above both lists names the skins; the background list has a name of its own.
    QCOMPARE(combo1->accessibleName(), QStringLiteral("Skin:"));
    QCOMPARE(Child<QComboBox>(window, "Combo2")->accessibleName(), QStringLiteral("Fondo"));
    // The skin chosen is loaded again and dresses this window.
    QCOMPARE(window->styleSheet(), ReadSkinFile(SkinFileFor(QStringLiteral("Azul")))->style_sheet);
    // The window must not offer a maximise button, whichever border the skin choice gives it.
    QVERIFY(!(window->windowFlags() & Qt::WindowMaximizeButtonHint));
    delete window;
  }

  // Showing the current background does not act on it.
  void LoadMarkersKeepTheBackgroundAsItIs_data() {
    QTest::addColumn<QString>("background");
    QTest::newRow("Mis imagenes") << "misimagenes";
    QTest::newRow("Clásico") << "clasico";
  }
  void LoadMarkersKeepTheBackgroundAsItIs() {
    QFETCH(QString, background);
    // A real skin is needed here: if showing "Clásico" at load were taken for a choice, it would
    // reset the skin name to "Normal", and the check on "Copper" would catch it.
    settings_->SetSkinName(QStringLiteral("Copper"));
    settings_->SetBackgroundChoice(background);
    OptionsWindow* window = Open();
    // If showing "Mis imagenes" at load were taken for a choice, the picture dialog would have
    // opened and left its two strings here.
    QVERIFY(dialogs_.isEmpty());
    QCOMPARE(settings_->SkinName(), QStringLiteral("Copper"));
    QCOMPARE(settings_->BackgroundChoice(), background);
    // The background list runs "Pulpo" 0, "Clásico" 1, "Mis imagenes" 2. Other tests pick entries
    // by these numbers.
    QCOMPARE(Child<QComboBox>(window, "Combo2")->currentIndex(), background == u"clasico" ? 1 : 2);
    delete window;
  }

  void LogonEntryIsTickedOnlyForTheQuotedLine() {
    const QString command = LogonRunCommand();
    // The expected line is the program's path in quotes followed by the kvzt argument.
    QVERIFY(command.startsWith(u'"') && command.endsWith(QStringLiteral("\" kvzt")));
    // The program's path without its quotes is not what the box would write.
    QVERIFY(RegWrite(kLogonRunValue, AppFile(QStringLiteral("dunmora")) + QStringLiteral(" kvzt")));
    OptionsWindow* window = Open();
    auto* check1 = Child<QCheckBox>(window, "Check1");
    QVERIFY(!check1->isChecked());
    // Ticking replaces the unquoted line with the exact command, so the value that did not count
    // as ticked is not kept beside it.
    check1->click();
    QCOMPARE(RegRead(kLogonRunValue), command);
    delete window;

    window = Open();
    QVERIFY(Child<QCheckBox>(window, "Check1")->isChecked());
    Child<QCheckBox>(window, "Check1")->click();
    // Taking the tick off removes the value altogether; an empty value would read back as a
    // string, not as nullopt.
    QCOMPARE(RegRead(kLogonRunValue), std::nullopt);
    delete window;
  }

  void HideSettingFollowsItsBox() {
    OptionsWindow* window = Open();
    Child<QCheckBox>(window, "Check3")->click();
    // This setting is stored as "1" or "0" on each click, unlike the subtitles value, which is
    // deleted when its tick is taken off.
    QCOMPARE(settings_->HideWhenMinimised(), QStringLiteral("1"));
    Child<QCheckBox>(window, "Check3")->click();
    QCOMPARE(settings_->HideWhenMinimised(), QStringLiteral("0"));
    delete window;
  }

  // Off until ticked; the tick is kept for the next opening, and a screen reader names it.
  void SubtitlesTickFollowsItsBox() {
    OptionsWindow* window = Open();
    auto* box = Child<QCheckBox>(window, "SubtitlesCheck");
    QCOMPARE(box->text(), QStringLiteral("Guardar los subtítulos junto al video (.srt)"));
    QCOMPARE(box->accessibleName(), box->text());
    QVERIFY(!box->isChecked());
    box->setFocus();
    // The Space key must work as well as the mouse; the second half of the test takes the tick off
    // with a click.
    QTest::keyClick(box, Qt::Key_Space);
    QCOMPARE(RegRead(kSubtitlesValueKey), QStringLiteral("1"));
    delete window;

    window = Open();
    box = Child<QCheckBox>(window, "SubtitlesCheck");
    QVERIFY(box->isChecked());
    // A click without a position goes to the middle of the widget, which may lie to the right of
    // the text in a wide box. Half the height in from the left edge lands on the indicator.
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->height() / 2, box->height() / 2));
    QCOMPARE(RegRead(kSubtitlesValueKey), std::nullopt);
    delete window;
  }

  // Off until the user ticks it; the tick takes effect at once and is shown again next time.
  void ClipboardWatchFollowsItsTick() {
    OptionsWindow* window = Open();
    auto* tick = Child<QCheckBox>(window, "CheckCopiadocaja");
    QCOMPARE(tick->text(), QStringLiteral("Tomar las direcciones copiadas del portapapeles"));
    QCOMPARE(tick->accessibleName(), tick->text());
    QVERIFY(!tick->isChecked());
    // The watch is a program-wide switch and not a member of the window, so init() has to turn it
    // off for this starting state to hold.
    QVERIFY(!ClipboardWatchOn());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    // Checked right after the click, with no Aceptar in between: the tick acts by itself.
    QVERIFY(ClipboardWatchOn());
    delete window;
    window = Open();
    tick = Child<QCheckBox>(window, "CheckCopiadocaja");
    QVERIFY(tick->isChecked());
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(8, tick->height() / 2));
    QVERIFY(!ClipboardWatchOn());
    delete window;
  }

  // Notices of work that ended out of sight are on until the tick is taken off; the choice
  // holds for the next opening, and the main window's notices follow it at once.
  void NoticesFollowTheirTick() {
    OptionsWindow* window = Open();
    window->show();
    auto* box = Child<QCheckBox>(window, "CheckAvisos");
    QCOMPARE(box->text(), QStringLiteral("Avisar al terminar una tarea"));
    QCOMPARE(box->accessibleName(), box->text());
    QVERIFY(box->isChecked());
    // Nothing has been stored for this choice in the test, so this also checks that notices are
    // wanted by default.
    QVERIFY(settings_->NoticesWanted());
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
    QVERIFY(!settings_->NoticesWanted());
    delete window;

    window = Open();
    box = Child<QCheckBox>(window, "CheckAvisos");
    QVERIFY(!box->isChecked());
    // init() does not set this choice, so the test ends by putting it back on.
    box->click();
    QVERIFY(settings_->NoticesWanted());
    delete window;
  }

  void LanguageIsWrittenByAceptarOnly() {
    OptionsWindow* window = Open();
    // Picks a language and leaves by the close box, so nothing may be stored; init() has deleted
    // the value, and it must still be missing afterwards.
    Child<QRadioButton>(window, "Option2")->click();
    window->close();  // the close box
    QCOMPARE(RegRead(kLanguageValueKey), std::nullopt);

    window = Open();
    // The window goes away by itself after Aceptar. The guarded pointer turns null at that moment,
    // while `window` would be left dangling.
    QPointer<OptionsWindow> alive(window);
    // With no stored language the first option is the one ticked, which also shows that the choice
    // abandoned above was dropped.
    QVERIFY(Child<QRadioButton>(window, "Option1")->isChecked());
    Child<QRadioButton>(window, "Option2")->click();
    Child<QPushButton>(window, "Command1")->click();
    QCOMPARE(RegRead(kLanguageValueKey), QStringLiteral("ingles"));
    // The deletion may wait for the event loop, so this check keeps processing events until the
    // pointer is null or the time runs out.
    QTRY_VERIFY(alive.isNull());  // closed and deleted
  }

  void ChoosingASkinDressesEveryOpenWindow() {
    OptionsWindow* window = Open();
    QWidget upload;
    // A plain widget is enough: being registered under a role is what makes a window follow the
    // skin, not its class.
    appearance_->RegisterWindow(SkinnedRole::kUpload, &upload);
    // Setting the text selects the matching entry of the list and so changes the index, which is
    // all the skin list needs to act. The background list needs PickEntry() where the entry is
    // already current.
    Child<QComboBox>(window, "Combo1")->setCurrentText(QStringLiteral("Mac"));
    const QString mac = ReadSkinFile(SkinFileFor(QStringLiteral("Mac")))->style_sheet;
    QCOMPARE(settings_->SkinName(), QStringLiteral("Mac"));
    QCOMPARE(window->styleSheet(), mac);
    QCOMPARE(upload.styleSheet(), mac);
    QCOMPARE(main_->styleSheet(), mac);
    QVERIFY(!Child<QLabel>(main_.get(), "SkinLabel1")->isHidden());
    QVERIFY(!(window->windowFlags() & Qt::Tool) || (window->windowFlags() & Qt::Dialog));

    // "Clásico" takes the skin off, chosen again where it was shown at load; the list still
    // shows the old name.
    QVERIFY(PickEntry(Child<QComboBox>(window, "Combo2"), 1));
    QCOMPARE(settings_->SkinName(), QStringLiteral("Normal"));
    QCOMPARE(settings_->BackgroundChoice(), QStringLiteral("clasico"));
    QVERIFY(main_->styleSheet().isEmpty());
    QVERIFY(upload.styleSheet().isEmpty());
    QVERIFY(Child<QLabel>(main_.get(), "SkinLabel1")->isHidden());
    QCOMPARE(Child<QComboBox>(window, "Combo1")->currentText(), QStringLiteral("Mac"));
    delete window;
  }

  // The tool border shows that no skin is active; only the skin list's "Normal" brings it
  // back, "Clásico" takes the skin off and leaves the border.
  void BorderFollowsTheSkinList() {
    OptionsWindow* window = Open();
    window->show();
    // Qt::Tool contains the bits of Qt::Dialog, so testing one flag cannot tell them apart. The
    // whole type is masked out and compared instead.
    const auto type = [window] { return window->windowFlags() & Qt::WindowType_Mask; };
    QCOMPARE(type(), Qt::Tool);
    auto* combo1 = Child<QComboBox>(window, "Combo1");
    auto* combo2 = Child<QComboBox>(window, "Combo2");
    combo1->setCurrentText(QStringLiteral("Mac"));
    QCOMPARE(type(), Qt::Dialog);
    // "Clásico" is already the shown entry after init(), so only a real pick with the keyboard
    // counts as choosing it.
    QVERIFY(PickEntry(combo2, 1));
    QCOMPARE(settings_->SkinName(), QStringLiteral("Normal"));
    QCOMPARE(type(), Qt::Dialog);
    combo1->setCurrentText(QStringLiteral("Normal"));
    QCOMPARE(type(), Qt::Tool);
    // Qt hides a window when its flags change, so the border switch has to show it again or the
    // window would vanish under the user.
    QVERIFY(window->isVisible());
    delete window;
  }

  void MisImagenesReplacesThePictureOnlyWithAPicture() {
    const QString old_picture = WritePicture("old.jpg", Qt::red);
    QVERIFY(QFile::copy(old_picture, Picture()));
    const QByteArray old_bytes = PictureBytes();
    // The name ends in .jpg, but the content is text, so only an attempt to read it as a picture
    // can turn it down.
    QFile text(app_.filePath(QStringLiteral("notes.jpg")));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("not a picture");
    text.close();
    auto* image1 = Child<QLabel>(main_.get(), "Image1");
    // Taken before any choice, to show that a refused picture leaves the main window's display
    // alone as well as the file.
    const QImage before = image1->pixmap().toImage();

    for (const QString& answer : {QStringLiteral("?"), text.fileName()}) {
      // Each round goes back to the classic background, so that the "misimagenes" found below
      // comes from this round's choice and not from the last one.
      settings_->SetBackgroundChoice(QStringLiteral("clasico"));
      chosen_picture_ = answer;
      OptionsWindow* window = Open();
      QVERIFY(PickEntry(Child<QComboBox>(window, "Combo2"), 2));
      // The choice of background is stored even when the answer is no picture; what stays is the
      // old file.
      QCOMPARE(settings_->BackgroundChoice(), QStringLiteral("misimagenes"));
      QCOMPARE(PictureBytes(), old_bytes);
      QCOMPARE(image1->pixmap().toImage(), before);
      delete window;
    }
    // Both rounds opened a dialog; the first two strings belong to the first round.
    QCOMPARE(dialogs_.mid(0, 2),
             QStringList({QStringLiteral("Imagenes |*.jpg;*.jpeg;*.gif;*.bmp;*.dib"),
                          QStringLiteral("Select File")}));

    settings_->SetBackgroundChoice(QStringLiteral("clasico"));
    chosen_picture_ = WritePicture("blue.bmp", Qt::blue);
    OptionsWindow* window = Open();
    QVERIFY(PickEntry(Child<QComboBox>(window, "Combo2"), 2));
    // 16 by 10 is the size WritePicture() draws, so this proves that the new file took the old
    // one's place.
    QCOMPARE(QImage(Picture()).size(), QSize(16, 10));
    // The source is a bitmap, which keeps colours exactly, so one pixel can be compared with pure
    // blue.
    QCOMPARE(QColor(image1->pixmap().toImage().pixel(3, 3)), QColor(Qt::blue));
    delete window;
  }

  // "Mis imagenes" asks for a picture each time it is chosen, the entry already shown too;
  // only the load's own showing of it asks nothing.
  void MisImagenesChosenAgainAsksAgain_data() {
    QTest::addColumn<QString>("background");
    QTest::newRow("shown at load") << "misimagenes";
    QTest::newRow("after Clásico") << "clasico";
    QTest::newRow("after Pulpo") << "pulpo";
  }
  void MisImagenesChosenAgainAsksAgain() {
    QFETCH(QString, background);
    // Decides which entry the load shows. In the "misimagenes" row the first pick takes an entry
    // that is already current; in the other two rows it moves to it.
    settings_->SetBackgroundChoice(background);
    OptionsWindow* window = Open();
    QVERIFY(dialogs_.isEmpty());
    auto* combo2 = Child<QComboBox>(window, "Combo2");
    chosen_picture_ = WritePicture("red.bmp", Qt::red);
    QVERIFY(PickEntry(combo2, 2));
    QCOMPARE(dialogs_.size(), 2);
    chosen_picture_ = WritePicture("green.bmp", Qt::green);
    // The entry is current in every row by now, so this second pick changes no index and must
    // still ask.
    QVERIFY(PickEntry(combo2, 2));
    QCOMPARE(dialogs_.size(), 4);
    // Green is the second answer: the later picture replaced the red one.
    QCOMPARE(QColor(QImage(Picture()).pixel(3, 3)), QColor(Qt::green));
    QCOMPARE(settings_->BackgroundChoice(), QStringLiteral("misimagenes"));
    delete window;
  }
};

// Creates the application object and runs the private slots as tests. The .moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(OptionsWindowTest)
#include "test_options_window.moc"
