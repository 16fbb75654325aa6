// Every window of the main program in English and in French: no Spanish text left on a label,
// button, frame, tab, menu item, tool tip or title, and every box, list and combo box named for
// screen readers.

#include <functional>
#include <memory>

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSet>
#include <QSlider>
#include <QTabBar>
#include <QTextEdit>
#include <QtTest>

#include "appearance/appearance.h"
#include "browser/browser_launcher.h"
#include "browser/browser_window.h"
#include "browser/web_engine_setup.h"
#include "common/paths.h"
#include "common/window_roles.h"
#include "converter/converter_window.h"
#include "i18n/apply_texts.h"
#include "i18n/lookup_text.h"
#include "i18n/text_keys.h"
#include "menus/found_videos_window.h"
#include "menus/menu_window.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "upload/login_window.h"
#include "upload/upload_flow.h"
#include "upload/upload_window.h"

using namespace Qt::StringLiterals;

namespace {

QString ShippedFile(const QString& name) { return QStringLiteral(DUNMORA_DATA_DIR "/") + name; }

// Drops trailing spaces only: "Cerrar  " becomes "Cerrar", while leading spaces and tabs stay. The
// Windows test passes both sides of its comparison through here, so padding cannot hide a match.
QString Trimmed(QStringView text) {
  while (text.endsWith(u' ')) text.chop(1);
  return text.toString();
}

// The Spanish defaults whose looked-up text in the current file is another: seen in a window,
// each is a text left untranslated.
QSet<QString> UntranslatedTexts() {
  QSet<QString> spanish;
  for (const KeyText& text : AllKeyTexts()) {
    // A default whose text is the same in the other language is left out, since seeing it in a
    // window proves nothing. The set depends on the language file in use, so it must be built
    // after RigIn has set that file.
    if (LookupKeyText(text) != Trimmed(text.spanish)) spanish.insert(Trimmed(text.spanish));
  }
  return spanish;
}

// The main program's windows as the program joins them, in the language of this run.
struct Rig {
  explicit Rig(const QString& language_value)
      : language_set((context.settings.SetLanguageValue(language_value), true)),
        appearance(context.settings, [] { return false; }),
        main(context, PassTimings{}, &appearance),
        upload(context, {}),
        launcher(context, BrowserMainWindow{&main, main.Link(), &main.Session(), main.Queue()},
                 &appearance),
        menus(context, MenuLinks{&main, &appearance, main.Queue(), &upload,
                                 [this](const QString&) { launcher.Open(); }}),
        splash(context, {}) {
    ApplyStartupTexts(&splash, &menus);
    main.Load();
    main.show();
  }
  // Members are built in this order and torn down in reverse, and later ones are given references
  // or pointers to earlier ones: launcher needs main, and menus needs main, upload and launcher.
  // Keep a member below everything it is given.
  TestContext context;
  // The value itself means nothing. Its initialiser stores the language through a comma
  // expression, which has to run after context exists and before appearance and the windows are
  // built from the same settings.
  bool language_set;
  Appearance appearance;
  MainWindow main;
  UploadFlow upload;
  BrowserLauncher launcher;
  MenuWindow menus;
  SplashWindow splash;
};

// Picks the first visible top-level widget with that object name. Hidden ones are passed over, so
// a window that exists but did not show counts as not opened and gives null.
QWidget* TopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) return widget;
  }
  return nullptr;
}

// Opens the window of that name as the program opens it; the menu window itself is never
// shown, and its menus are walked whole.
QWidget* Open(Rig& rig, const QString& window) {
  if (window == u"Form1") return &rig.main;
  if (window == u"Form2") return &rig.splash;
  if (window == u"Form8") return &rig.menus;
  if (window == u"Form12") rig.menus.OpenConverter();
  if (window == u"Form14") rig.menus.OpenQueue();
  if (window == u"Form3") rig.menus.OpenUpload();
  if (window == u"Form13") rig.menus.OpenOptions();
  if (window == u"Form5") rig.menus.OpenFeedback();
  if (window == u"Form9") rig.menus.OpenAbout();
  if (window == u"Form11") rig.menus.OpenHistory();
  if (window == u"Form6") rig.launcher.Open();
  if (window == u"Form4") {
    // This window already exists below the main window, so it is looked up and not made here. It
    // gets its entry and caption by hand, as no search is run.
    auto* found = rig.main.findChild<FoundVideosWindow*>();
    found->AddVideo(u"Clip"_s, 1, u"http://127.0.0.1:9/watch?v=a"_s);
    found->ShowWithCaption(RuntimeText(RuntimeTextKey::kEncontrados, {u"2"_s}));
  }
  if (window == u"Form7") {
    auto* login = new LoginWindow(rig.context, &rig.main);
    login->setAttribute(Qt::WA_DeleteOnClose);
    login->show();
  }
  if (window == u"Form10") {
    auto* progress = new ProgressWindow(rig.upload.Session(), &rig.main);
    progress->setAttribute(Qt::WA_DeleteOnClose);
    progress->show();
  }
  return TopLevel(window);
}

struct Shown {
  QString what;
  QString text;
};

QList<Shown> VisibleTexts(QWidget* window) {
  QList<Shown> texts{{u"window title"_s, window->windowTitle()}};
  const bool hidden_window = window->objectName() == u"Form8";
  QList<QWidget*> widgets = window->findChildren<QWidget*>();
  for (QWidget* widget : widgets) {
    // isVisibleTo asks whether the widget would show if the window did, so a window can be
    // examined without being on screen. The menu window skips the filter because its menus stay
    // hidden until they are opened.
    if (!hidden_window && !widget->isVisibleTo(window)) continue;
    const QString name =
        widget->objectName() + u' ' + QString::fromLatin1(widget->metaObject()->className());
    if (!widget->toolTip().isEmpty()) texts.append({name + u" tool tip"_s, widget->toolTip()});
    if (auto* label = qobject_cast<QLabel*>(widget)) texts.append({name, label->text()});
    if (auto* button = qobject_cast<QAbstractButton*>(widget)) texts.append({name, button->text()});
    if (auto* frame = qobject_cast<QGroupBox*>(widget)) texts.append({name, frame->title()});
    if (auto* tabs = qobject_cast<QTabBar*>(widget)) {
      for (int i = 0; i < tabs->count(); ++i) texts.append({name, tabs->tabText(i)});
    }
    if (auto* menu = qobject_cast<QMenu*>(widget)) texts.append({name, menu->title()});
  }
  // Menu items are actions, not widgets, so the walk above does not meet them. They are taken
  // whether or not their menu is open.
  for (QMenu* menu : window->findChildren<QMenu*>()) {
    for (QAction* item : menu->actions()) {
      // These menu captions keep their built-in texts in every language.
      if (item->objectName() == u"historia" || item->objectName() == u"borrahisto") continue;
      texts.append({item->objectName() + u" menu item"_s, item->text()});
      // An action without a tip of its own derives one from its text: "&Cerrar" gives the tip
      // "Cerrar". Such a tip is not listed a second time.
      if (item->toolTip() != item->text().remove(u'&')) {
        texts.append({item->objectName() + u" menu tip"_s, item->toolTip()});
      }
    }
  }
  return texts;
}

// A label's buddy is the control it describes, and Qt offers the label's text as the accessible
// name when the control has none of its own. An empty label gives no name and does not count.
bool HasBuddyLabel(QWidget* window, QWidget* control) {
  for (QLabel* label : window->findChildren<QLabel*>()) {
    if (label->buddy() == control && !label->text().isEmpty()) return true;
  }
  return false;
}

// The visible controls a screen reader must announce by what they are for.
QList<QWidget*> ControlsToName(QWidget* window) {
  QList<QWidget*> controls;
  for (QWidget* widget : window->findChildren<QWidget*>()) {
    if (!widget->isVisibleTo(window)) continue;
    // The line edit inside a combo or spin box is announced with it.
    if (qobject_cast<QLineEdit*>(widget) != nullptr &&
        (qobject_cast<QComboBox*>(widget->parentWidget()) != nullptr ||
         qobject_cast<QAbstractSpinBox*>(widget->parentWidget()) != nullptr)) {
      continue;
    }
    // These kinds hold a value or a list and show no caption of their own, unlike buttons and
    // group boxes, whose text already names them.
    if (qobject_cast<QLineEdit*>(widget) || qobject_cast<QPlainTextEdit*>(widget) ||
        qobject_cast<QTextEdit*>(widget) || qobject_cast<QAbstractItemView*>(widget) ||
        qobject_cast<QComboBox*>(widget) || qobject_cast<QAbstractSpinBox*>(widget) ||
        qobject_cast<QSlider*>(widget)) {
      controls.append(widget);
    }
  }
  return controls;
}

}  // namespace

class WindowTextsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QString language_;
  std::unique_ptr<Rig> rig_;

  // One Rig serves consecutive rows of the same language. A full run builds three: English and
  // French for Windows, then English again for the roles.
  Rig& RigIn(const QString& language) {
    if (language != language_ || !rig_) {
      // The old Rig goes first: its windows carry the same object names as the new ones, and
      // TopLevel could return one of them.
      rig_.reset();
      for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
      // Set before the Rig is made, because its constructor already applies texts.
      SetLanguageFile(ShippedFile(language));
      language_ = language;
      rig_ = std::make_unique<Rig>(language == u"Ing.lng" ? u"ingles"_s : u"frances"_s);
    }
    return *rig_;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    InstallWindowRoles();
    SetAppFolder(home_.filePath(u"app"_s));
    QVERIFY(QDir().mkpath(AppFolder()));
    // Every page a window opens stays on this machine, and nobody answers there.
    QVERIFY(
        WriteHostSettingsOverride("[hosts]\r\nYoutubeHost=http://127.0.0.1:9\r\n"
                                  "YoutubeWatchHost=http://127.0.0.1:9\r\n"));
  }

  void cleanupTestCase() {
    rig_.reset();
    SetLanguageFile(QString());
  }

  void Windows_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("window");
    const char* const windows[] = {"Form1", "Form2",  "Form8",  "Form12", "Form14",
                                   "Form3", "Form7",  "Form10", "Form13", "Form5",
                                   "Form9", "Form11", "Form4",  "Form6"};
    // Language is the outer loop so that the 14 windows of one language follow each other and
    // share a Rig. The result is 28 rows, with tags such as "Ing.lng Form1".
    for (const char* language : {"Ing.lng", "Fra.lng"}) {
      for (const char* window : windows) {
        QTest::addRow("%s %s", language, window)
            << QString::fromLatin1(language) << QString::fromLatin1(window);
      }
    }
  }
  void Windows() {
    QFETCH(QString, language);
    QFETCH(QString, window);
    Rig& rig = RigIn(language);
    QWidget* shown = Open(rig, window);
    QVERIFY2(shown != nullptr, "the window did not open");
    const QSet<QString> spanish = UntranslatedTexts();
    // Guards against an empty check: if the lookup merely gave back the Spanish defaults, the set
    // would be empty and every window would pass.
    QVERIFY(spanish.contains(u"Cerrar"_s));
    QStringList left;
    for (const Shown& text : VisibleTexts(shown)) {
      // Mnemonic marks and padding go before the lookup, so "&Cerrar " is caught as "Cerrar". The
      // whole text has to match, not a part of it.
      const QString plain = Trimmed(QString(text.text).remove(u'&'));
      if (spanish.contains(plain)) left << text.what + u": \""_s + text.text + u'"';
    }
    QVERIFY2(left.isEmpty(), qPrintable(left.join(u"; "_s)));

    // The menu window is never on screen, so a screen reader has no controls of it to announce.
    if (window == u"Form8") return;
    QStringList unnamed;
    for (QWidget* control : ControlsToName(shown)) {
      if (control->accessibleName().isEmpty() && !HasBuddyLabel(shown, control)) {
        unnamed << control->objectName() + u' ' +
                       QString::fromLatin1(control->metaObject()->className());
      }
    }
    QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(u", "_s)));
  }

  // Screen readers announce each window as a window: a frame, or a dialog for the modal ones
  // and the dialogs; never the client area ("filler") a plain widget is by default.
  void WindowsAreFramesOrDialogs_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<int>("role");
    const int frame = QAccessible::Window;
    const int dialog = QAccessible::Dialog;
    const std::pair<const char*, int> windows[] = {
        {"Form1", frame},   {"Form2", frame},  {"Form8", frame},  {"Form12", frame},
        {"Form14", frame},  {"Form3", dialog}, {"Form7", dialog}, {"Form10", frame},
        {"Form13", dialog}, {"Form5", frame},  {"Form9", frame},  {"Form11", frame},
        {"Form4", dialog},  {"Form6", frame}};
    for (const auto& [window, role] : windows)
      QTest::newRow(window) << QString::fromLatin1(window) << role;
  }
  void WindowsAreFramesOrDialogs() {
    QFETCH(QString, window);
    QFETCH(int, role);
    QWidget* shown = Open(RigIn(u"Ing.lng"_s), window);
    QVERIFY2(shown != nullptr, "the window did not open");
    // The interface belongs to Qt's accessibility cache and must not be deleted here.
    QAccessibleInterface* exposed = QAccessible::queryAccessibleInterface(shown);
    QVERIFY(exposed != nullptr);
    QCOMPARE(static_cast<int>(exposed->role()), role);
  }
};

int main(int argc, char** argv) {
  // Qt WebEngine has to be set up before the application object exists. QTEST_MAIN would leave no
  // room for that, so main is written out.
  PrepareWebEngine();
  QApplication app(argc, argv);
  WindowTextsTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_window_texts.moc"
