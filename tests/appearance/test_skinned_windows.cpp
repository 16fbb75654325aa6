/*
 * Checks what the program's windows look like for a given pair of choices: the skin, and the
 * background of the main window. Start() stores the pair, builds the Appearance and loads the
 * skin; the windows are made after it and receive that Appearance. With "pulpo" the main window
 * wears the octopus and the others the chosen skin; with "clasico" the skin dresses the main
 * window too. Expected style sheets are read straight from the skin files, apart from the engine
 * that dresses the windows.
 */
#include <QComboBox>
#include <QCryptographicHash>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "appearance/appearance.h"
#include "appearance/main_window_skin.h"
#include "appearance/options_window.h"
#include "appearance/skin_engine.h"
#include "appearance/skin_files.h"
#include "common/desktop_services.h"
#include "common/paths.h"
#include "converter/converter_window.h"
#include "download/history_window.h"
#include "queue/queue_window.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "upload/upload_flow.h"
#include "upload/upload_session.h"

namespace {

// Two windows that look the same give the same value. The conversion to one fixed format matters
// because the hash runs over the raw pixel bytes, which would differ between formats.
QByteArray Fingerprint(QWidget& window) {
  const QImage image = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
  return QCryptographicHash::hash(QByteArrayView(image.constBits(), image.sizeInBytes()),
                                  QCryptographicHash::Sha1);
}

}  // namespace

// The windows are locals of the tests while the settings and the appearance are members, so a
// window is destroyed before the objects it points to are replaced by the next Start().
class SkinnedWindowsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestContext program_;
  std::unique_ptr<SettingsStore> settings_;
  std::unique_ptr<Appearance> appearance_;
  // Read through the callback each time the appearance asks, so a test can change the answer after
  // Start().
  bool logon_ = false;

  // The start: the settings, then the skin, as the program's entry does it.
  void Start(const QString& skin, const QString& background) {
    // The store is filled before the Appearance is built on it, and the context gets its pointer
    // before any window is made from program_.
    settings_ = std::make_unique<SettingsStore>();
    settings_->SetSkinName(skin);
    settings_->SetBackgroundChoice(background);
    program_.context.settings = settings_.get();
    appearance_ = std::make_unique<Appearance>(*settings_, [this] { return logon_; });
    // Only "Normal" is skipped, as it has nothing to load. An unknown or empty name still goes
    // through ChooseSkin(), which some tests rely on.
    if (skin != u"Normal") appearance_->ChooseSkin(skin);
  }
  // Call Start() first: the window takes the appearance by pointer and is dressed during Load().
  std::unique_ptr<MainWindow> MainWindowLoaded() {
    auto window = std::make_unique<MainWindow>(program_, PassTimings{}, appearance_.get());
    window->Load();
    return window;
  }
  // No Load() is needed here: the converter already wears the current skin when it comes back from
  // its constructor.
  std::unique_ptr<ConverterWindow> Converter() {
    return std::make_unique<ConverterWindow>(
        program_, [] {}, appearance_.get());
  }
  // Only for listed names other than "Normal", since the result of the read is used without a
  // check and "Normal" has no file.
  static QString SheetOf(const QString& name) {
    return ReadSkinFile(SkinFileFor(name))->style_sheet;
  }
  template <typename T>
  static T* Child(QWidget& window, const char* name) {
    return window.findChild<T*>(QString::fromUtf8(name));
  }

 private Q_SLOTS:
  void initTestCase() { SetAppFolder(qEnvironmentVariable("DUNMORA_APP_FOLDER")); }
  void init() {
    logon_ = false;
    // program_ is shared by all tests, and the log-on test changes the mode, so it is put back
    // before each one.
    program_.values.SetStartupMode(StartMode::kNormal);
  }

  void OctopusOnTheMainWindowChosenSkinOnTheOthers() {
    // A skin and the octopus together: the two style sheets must not mix, which the checks on
    // Text1 below tell apart by a word from each.
    Start(QStringLiteral("Winaqua"), QStringLiteral("pulpo"));
    auto main = MainWindowLoaded();
    SkinnedForm* form = appearance_->Skin1().GetSkinnedForm(main.get());
    QVERIFY(form != nullptr);
    // The octopus dresses the controls on its picture, not the window itself.
    QVERIFY(main->styleSheet().isEmpty());
    QVERIFY(Child<QWidget>(*main, "Text1")->styleSheet().contains(u"octopus"));
    QVERIFY(!Child<QWidget>(*main, "Text1")->styleSheet().contains(u"Winaqua"));
    // The places move the address box, both buttons and the caption of the address box.
    for (auto [control, place] :
         {std::pair{"Text1", "TextBox"}, {"Command3", "buscavideos"}, {"Command1", "descargar"}}) {
      // The place's rectangle is applied whole, position and size, to the box and the two buttons.
      QCOMPARE(Child<QWidget>(*main, control)->geometry(),
               form->FindObject(QString::fromUtf8(place))->rect);
    }
    // The caption takes only the position of its place, so its size is not compared.
    QCOMPARE(Child<QWidget>(*main, "Label1")->pos(),
             form->FindObject(QStringLiteral("webpagina"))->rect.topLeft());
    QCOMPARE(form->Text(QStringLiteral("tamaño")), QStringLiteral("Tamaño:"));
    QCOMPARE(form->Text(QStringLiteral("descargando")), QStringLiteral("Descargando:"));
    QCOMPARE(form->Text(QStringLiteral("TextField")), QStringLiteral("0 %"));
    // The form carries these captions itself, so the skin labels must not show as well.
    for (const char* label : {"SkinLabel1", "SkinLabel2", "SkinLabel8"})
      QVERIFY(Child<QLabel>(*main, label)->isHidden());

    auto converter = Converter();
    QCOMPARE(converter->styleSheet(), SheetOf(QStringLiteral("Winaqua")));
    // Unlike the converter, the history window is dressed by its Load(), so that call must come
    // before the check.
    HistoryWindow history([](const QString&) {}, nullptr, appearance_.get());
    history.Load();
    QCOMPARE(history.styleSheet(), SheetOf(QStringLiteral("Winaqua")));
  }

  // The octopus's colours are drawn for its picture: the controls on it wear them, while the
  // prompts and windows parented to the main window keep the plain colours (an invalid
  // `colour`), so their texts and non-selected rows stay readable.
  void OctopusColoursStayOnTheMainWindow_data() {
    // The window column picks what is shown, control is the object name looked up in it, and role
    // travels as an int that is cast back to a palette role.
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("role");
    QTest::addColumn<QColor>("colour");
    const int text = QPalette::Text;
    const int window_text = QPalette::WindowText;
    QTest::newRow("address caption") << "main"
                                     << "Label1" << window_text << QColor(0xffffff);
    QTest::newRow("address box") << "main"
                                 << "Text1" << text << QColor(0xc00000);
    QTest::newRow("prompt text") << "prompt"
                                 << "qt_msgbox_label" << window_text << QColor();
    QTest::newRow("queue row text") << "queue"
                                    << "List1" << text << QColor();
    QTest::newRow("options check") << "options"
                                   << "Check1" << window_text << QColor();
    QTest::newRow("options label") << "options"
                                   << "SkinLabel1" << window_text << QColor();
  }
  void OctopusColoursStayOnTheMainWindow() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(int, role);
    QFETCH(QColor, colour);
    // With "Normal" no skin adds colours of its own, so a colour that differs from the plain
    // palette can only come from the octopus.
    Start(QStringLiteral("Normal"), QStringLiteral("pulpo"));
    auto main = MainWindowLoaded();
    main->show();
    QWidget* shown = main.get();
    // As the program's prompts make it: owned by the main window.
    QMessageBox prompt(QMessageBox::Critical, QStringLiteral("Error"), QStringLiteral("x"),
                       QMessageBox::Ok, main.get());
    // Declared after the main window, so it is destroyed first. In the other order the parent
    // would try to delete an object that lives on the stack.
    if (window == u"prompt") {
      shown = &prompt;
    } else if (window == u"queue") {
      // The queue window has to be loaded before its controls can be looked up.
      main->Queue()->EnsureLoaded();
      shown = main->Queue();
    } else if (window == u"options") {
      shown = new OptionsWindow(*appearance_, {}, main.get());
    }
    shown->show();
    // Style sheet colours reach a widget's palette when it is polished, which happens as it is
    // shown, so the palette is read only after this wait.
    QVERIFY(QTest::qWaitForWindowExposed(shown));
    auto* widget = shown->findChild<QWidget*>(control);
    QVERIFY(widget != nullptr);
    const auto palette_role = QPalette::ColorRole(role);
    // An invalid colour in the row means plain: the palette the application gives to this class of
    // widget.
    const QColor expected =
        colour.isValid() ? colour : QApplication::palette(widget).color(palette_role);
    QCOMPARE(widget->palette().color(palette_role), expected);
    // Made with new and owned by the main window; deleting it here takes it off its parent, so it
    // is not deleted twice.
    if (window == u"options") delete shown;
  }

  // "Clásico" under the octopus takes the chosen skin off the options window, which then shows
  // the plain colours, not the octopus's.
  void ClassicUnderTheOctopusLeavesTheOptionsWindowPlain() {
    // A skin other than "Normal" is needed, so that choosing "Clásico" has something to take off.
    Start(QStringLiteral("Mac"), QStringLiteral("pulpo"));
    auto main = MainWindowLoaded();
    main->show();
    auto* options = new OptionsWindow(*appearance_, {}, main.get());
    options->Load();
    options->show();
    QVERIFY(QTest::qWaitForWindowExposed(options));
    auto* backgrounds = Child<QComboBox>(*options, "Combo2");
    // The load shows the stored background. Entry 0 is the starting point for the single Down
    // below, which leads to entry 1.
    QCOMPARE(backgrounds->currentIndex(), 0);  // "Pulpo"
    options->activateWindow();
    backgrounds->setFocus();
    // Activation comes from the window system and can take a while, so the focus is waited for
    // rather than checked once.
    QTRY_COMPARE(QApplication::focusWidget(), backgrounds);
    // The next entry, "Clásico", chosen with the keyboard.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    // Down on a closed list moves straight to the next entry, without opening it.
    QCOMPARE(backgrounds->currentIndex(), 1);
    QCOMPARE(settings_->SkinName(), QStringLiteral("Normal"));
    QVERIFY(options->styleSheet().isEmpty());
    for (const char* name : {"Check1", "SkinLabel1", "Combo1"}) {
      auto* widget = Child<QWidget>(*options, name);
      for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::Window}) {
        // Three roles on three kinds of control are compared with the application's palette, since
        // an empty style sheet alone would not show colours inherited from the main window.
        QCOMPARE(widget->palette().color(role), QApplication::palette(widget).color(role));
      }
    }
    delete options;
  }

  // The queue and upload windows wear the chosen skin from their load; the queue's skin label
  // stands in Label1's place with its caption. Under "Normal" they stay plain.
  void QueueAndUploadWindowsWearTheSkin_data() {
    QTest::addColumn<QString>("skin");
    QTest::newRow("Copper") << QStringLiteral("Copper");
    QTest::newRow("Normal") << QStringLiteral("Normal");
  }
  void QueueAndUploadWindowsWearTheSkin() {
    QFETCH(QString, skin);
    Start(skin, QStringLiteral("clasico"));
    auto main = MainWindowLoaded();
    QueueWindow* queue = main->Queue();
    queue->EnsureLoaded();
    UploadFlow upload(program_.context, {});
    // The upload flow is made without an appearance and gets it here, before its window is looked
    // at.
    upload.SetAppearance(appearance_.get());
    // "Normal" has no file to read, so its expected sheet is the empty string and SheetOf() is not
    // called for it.
    const QString sheet = skin == u"Normal" ? QString() : SheetOf(skin);
    QCOMPARE(queue->styleSheet(), sheet);
    QCOMPARE(upload.Window()->styleSheet(), sheet);
    auto* skin_label = queue->findChild<QLabel*>(QStringLiteral("SkinLabel1"));
    if (skin == u"Normal") {
      // Under "Normal" the queue's skin label is not even created, unlike those of the main
      // window, which exist and are hidden.
      QVERIFY(skin_label == nullptr);
    } else {
      QVERIFY(skin_label != nullptr);
      QCOMPARE(skin_label->text(), Child<QLabel>(*queue, "Label1")->text());
      // The two labels share one place, so the plain one has to be hidden or both captions would
      // be drawn there.
      QVERIFY(Child<QLabel>(*queue, "Label1")->isHidden());
    }
  }

  // The upload windows that exist wear a new choice at once; other windows only at their load.
  void UploadWindowsWearANewChoiceAtOnce() {
    // Starts plain, so that any style sheet found after ChooseSkin() must come from that call.
    Start(QStringLiteral("Normal"), QStringLiteral("clasico"));
    auto main = MainWindowLoaded();
    UploadFlow upload(program_.context, {});
    upload.SetAppearance(appearance_.get());
    UploadWindow* form3 = upload.Window();
    // The upload session's hand-over opens the progress window.
    Q_EMIT upload.Session().UploadShown();
    // The progress window has to exist before the choice, or the check below could not show that
    // an open window follows it.
    QVERIFY(upload.Progress() != nullptr);
    auto converter = Converter();
    appearance_->ChooseSkin(QStringLiteral("Mac"));
    const QString mac = SheetOf(QStringLiteral("Mac"));
    QCOMPARE(settings_->SkinName(), QStringLiteral("Mac"));
    QCOMPARE(main->styleSheet(), mac);
    QCOMPARE(form3->styleSheet(), mac);
    QCOMPARE(upload.Progress()->styleSheet(), mac);
    // The converter was made before the choice and keeps its plain look; it needs
    // ApplySkinToWindow() or a new window to change.
    QVERIFY(converter->styleSheet().isEmpty());

    // The way back is checked on the same windows: "Normal" must clear the sheets and not just
    // stop dressing new windows.
    appearance_->ChooseSkin(QStringLiteral("Normal"));
    QCOMPARE(settings_->SkinName(), QStringLiteral("Normal"));
    QVERIFY(main->styleSheet().isEmpty());
    QVERIFY(form3->styleSheet().isEmpty());
    QVERIFY(upload.Progress()->styleSheet().isEmpty());
  }

  // A skin that cannot load says so, and takes off the one loaded before.
  void ASkinThatDoesNotLoadIsLogged() {
    // "Copper" is loaded first, so that there is a skin to take off when the next choice fails.
    Start(QStringLiteral("Copper"), QStringLiteral("clasico"));
    auto main = MainWindowLoaded();
    QCOMPARE(main->styleSheet(), SheetOf(QStringLiteral("Copper")));
    // Has to stand before the call that logs. The test also fails if the message does not come.
    QTest::ignoreMessage(QtDebugMsg,
                         QRegularExpression(QStringLiteral("skin \"copper\" has no file")));
    appearance_->ChooseSkin(QStringLiteral("copper"));
    // The name is stored as it was given, although it differs in case from the listed "Copper" and
    // no file was found.
    QCOMPARE(settings_->SkinName(), QStringLiteral("copper"));
    QVERIFY(main->styleSheet().isEmpty());
    // What hides the skin labels is the name "Normal", not the lack of a loaded skin.
    QVERIFY(!Child<QLabel>(*main, "SkinLabel1")->isHidden());
  }

  void NormalWithTheClassicWindowSkinsNothing() {
    Start(QStringLiteral("Normal"), QStringLiteral("clasico"));
    auto main = MainWindowLoaded();
    QVERIFY(main->styleSheet().isEmpty());
    // No form is laid over the window under the classic background, with or without a skin.
    QVERIFY(appearance_->Skin1().GetSkinnedForm(main.get()) == nullptr);
    for (const char* label :
         {"SkinLabel1", "SkinLabel2", "SkinLabel3", "SkinLabel4", "SkinLabel7", "SkinLabel8"}) {
      QVERIFY2(Child<QLabel>(*main, label)->isHidden(), label);
      // Skipping four characters turns "SkinLabel1" into "Label1", so each skin label is compared
      // with the plain label it stands for and must cover the same place.
      QCOMPARE(Child<QLabel>(*main, label)->geometry(),
               Child<QLabel>(*main, label + 4)->geometry());
    }
    QVERIFY(Converter()->styleSheet().isEmpty());
    HistoryWindow history([](const QString&) {}, nullptr, appearance_.get());
    history.Load();
    QVERIFY(history.styleSheet().isEmpty());
  }

  // Under the classic window the chosen skin dresses the main window and its skin labels show
  // the plain labels' texts; a name outside the list draws nothing but still shows them.
  void ClassicWindowWearsTheSkin_data() {
    QTest::addColumn<QString>("skin");
    QTest::addColumn<QString>("background");
    QTest::newRow("a skin") << "Copper"
                            << "clasico";
    // An empty background choice is treated like the classic window.
    QTest::newRow("no choice yet") << "Copper"
                                   << "";
    QTest::newRow("unknown name") << "copper"
                                  << "clasico";
    QTest::newRow("empty name") << ""
                                << "";
  }
  void ClassicWindowWearsTheSkin() {
    QFETCH(QString, skin);
    QFETCH(QString, background);
    Start(skin, background);
    auto main = MainWindowLoaded();
    // Names are matched exactly, so "copper" and the empty name are not known and have to give an
    // empty sheet.
    const bool known = SkinNames().contains(skin);
    QCOMPARE(main->styleSheet(), known ? SheetOf(skin) : QString());
    for (const char* label : {"SkinLabel1", "SkinLabel2", "SkinLabel7"}) {
      // Checked for the unknown names as well: the labels are shown for any name other than
      // "Normal", even when nothing is drawn.
      QVERIFY(!Child<QLabel>(*main, label)->isHidden());
      QCOMPARE(Child<QLabel>(*main, label)->text(), Child<QLabel>(*main, label + 4)->text());
    }
  }

  void DisplayChangesReachTheOctopusOnlyWhileItIsOn_data() {
    QTest::addColumn<QString>("background");
    QTest::addColumn<bool>("octopus");
    QTest::newRow("octopus") << "pulpo" << true;
    QTest::newRow("classic") << "clasico" << false;
  }
  void DisplayChangesReachTheOctopusOnlyWhileItIsOn() {
    QFETCH(QString, background);
    QFETCH(bool, octopus);
    Start(QStringLiteral("Winaqua"), background);
    auto main = MainWindowLoaded();
    // Looked up by type alone, as a child object of the main window. It exists in both rows; only
    // the octopus form depends on the background.
    MainWindowSkin* skin = main->findChild<MainWindowSkin*>();
    QVERIFY(skin != nullptr);
    auto* text4 = Child<QLineEdit>(*main, "Text4");
    text4->setText(QStringLiteral("42 %"));
    // The widget gets its text first and the skin is told afterwards, because the call passes only
    // the widget and the text is read from it.
    skin->TextChanged(text4);
    auto* label8 = Child<QLabel>(*main, "Label8");
    label8->setText(QStringLiteral("My\tclip\n"));
    skin->TextChanged(label8);
    // The cleaned name is written back into the label itself, not just into the copy that the skin
    // shows.
    QCOMPARE(label8->text(), QStringLiteral("My clip"));
    QCOMPARE(Child<QLabel>(*main, "SkinLabel8")->text(), QStringLiteral("My clip"));
    SkinnedForm* form = appearance_->Skin1().GetSkinnedForm(main.get());
    // Null under the classic window, so the two display updates above also show that they work
    // without a form.
    QCOMPARE(form != nullptr, octopus);
    if (octopus) {
      // Text4 feeds the element "TextField" and Label8 feeds "nombrevideo"; the names on the two
      // sides do not match, so the pairing has to be kept.
      QCOMPARE(form->Text(QStringLiteral("TextField")), QStringLiteral("42 %"));
      QCOMPARE(form->Text(QStringLiteral("nombrevideo")), QStringLiteral("My clip"));
    }
  }

  void RightButtonOnTheOctopusAsksForTheMainMenu() {
    Start(QStringLiteral("Normal"), QStringLiteral("pulpo"));
    auto main = MainWindowLoaded();
    SkinnedForm* form = appearance_->Skin1().GetSkinnedForm(main.get());
    QVERIFY(form != nullptr);
    QSignalSpy menu(main.get(), &MainWindow::MainMenuRequested);
    // The form lies over the main window and receives the clicks itself. The left button is tried
    // first, to show that the menu is tied to the right one.
    QTest::mouseClick(form, Qt::LeftButton, {}, QPoint(60, 60));
    QCOMPARE(menu.count(), 0);
    QTest::mouseClick(form, Qt::RightButton, {}, QPoint(60, 60));
    QCOMPARE(menu.count(), 1);
  }

  // The Menu key over the octopus opens the main menu too, at the control that has the focus.
  void MenuKeyOverTheOctopusAsksForTheMainMenu() {
    // The form must be present, or the key would only prove how the plain window behaves.
    Start(QStringLiteral("Normal"), QStringLiteral("pulpo"));
    auto main = MainWindowLoaded();
    QVERIFY(appearance_->Skin1().GetSkinnedForm(main.get()) != nullptr);
    main->show();
    main->activateWindow();
    // Waits until the window is active, since there is no focus widget to send the key to before
    // that.
    QVERIFY(QTest::qWaitForWindowActive(main.get()));
    QWidget* focus = QApplication::focusWidget();
    QVERIFY(focus != nullptr);
    QCOMPARE(focus->window(), main.get());
    QSignalSpy menu(main.get(), &MainWindow::MainMenuRequested);
    // Sent to the control with the focus, not to the window, as a real key press would arrive.
    QTest::keyClick(focus, Qt::Key_Menu);
    QCOMPARE(menu.count(), 1);
    // The signal's first argument is a point in screen coordinates, so the control's rectangle is
    // moved to the screen before the two are compared.
    QVERIFY(QRect(focus->mapToGlobal(QPoint(0, 0)), focus->size()).contains(menu[0][0].toPoint()));
  }

  void LogonStartSkinsTheMainWindowAtItsFirstRestore() {
    // Set before Start(), so that the appearance already gets yes for an answer when "Copper" is
    // chosen there.
    logon_ = true;
    program_.values.SetStartupMode(StartMode::kLogon);
    Start(QStringLiteral("Copper"), QStringLiteral("clasico"));
    // Built by hand and without Load(), which MainWindowLoaded() would call.
    auto main = std::make_unique<MainWindow>(program_, PassTimings{}, appearance_.get());
    // A log-on start leaves the hidden main window unskinned at start; the tray's first
    // restore runs the skin step.
    QVERIFY(main->styleSheet().isEmpty());
    // The log-on phase is over. The appearance asks through the callback again, so the next layout
    // is free to dress the window.
    logon_ = false;
    main->LayOutBackground();
    QCOMPARE(main->styleSheet(), SheetOf(QStringLiteral("Copper")));
  }

  void EverySkinLooksDifferent() {
    Start(QStringLiteral("Normal"), QStringLiteral("clasico"));
    auto main = MainWindowLoaded();
    // Both windows are shown before their first picture is taken, so that every later one is taken
    // in the same state.
    main->show();
    // The plain look goes in first, so a skin that changes nothing on the window is caught as
    // well.
    QSet<QByteArray> seen{Fingerprint(*main)};
    auto converter = Converter();
    converter->show();
    QSet<QByteArray> seen_converter{Fingerprint(*converter)};
    // Leaves out "Normal", the first name, so 39 skins are compared with the plain look and with
    // each other.
    for (const QString& name : SkinNames().mid(1)) {
      appearance_->ChooseSkin(name);
      // The main window follows ChooseSkin() by itself, while the converter has to be dressed by
      // this call.
      appearance_->ApplySkinToWindow(converter.get());
      QVERIFY2(!seen.contains(Fingerprint(*main)), qPrintable(name));
      seen.insert(Fingerprint(*main));
      // The converter has a set of its own, because two skins could differ on the main window and
      // still look alike here.
      QVERIFY2(!seen_converter.contains(Fingerprint(*converter)), qPrintable(name));
      seen_converter.insert(Fingerprint(*converter));
    }
    // Back to plain: the same picture as before any skin.
    appearance_->ChooseSkin(QStringLiteral("Normal"));
    // Taking the skin off reaches the converter without another ApplySkinToWindow(), although
    // putting one on does not.
    QVERIFY(converter->styleSheet().isEmpty());
    QVERIFY(Child<QLabel>(*main, "SkinLabel1")->isHidden());
  }
};

QTEST_MAIN(SkinnedWindowsTest)
#include "test_skinned_windows.moc"
