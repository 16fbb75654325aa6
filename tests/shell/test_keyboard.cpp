// The main program's windows from the keyboard alone: the Menu key and Shift+F10 open each
// window's menu at the focused control, Escape closes a window as its close button does, and
// Tab walks the controls in reading order past the read-only displays.

#include <memory>

#include <QApplication>
#include <QContextMenuEvent>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include "appearance/appearance.h"
#include "browser/browser_launcher.h"
#include "browser/browser_window.h"
#include "browser/web_engine_setup.h"
#include "common/paths.h"
#include "common/window_roles.h"
#include "menus/found_videos_window.h"
#include "menus/menu_window.h"
#include "queue/queue_window.h"
#include "shell/main_window.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "upload/login_window.h"
#include "upload/upload_flow.h"
#include "upload/upload_window.h"

using namespace Qt::StringLiterals;

namespace {

// The main program's windows joined as the program joins them.
struct Rig {
  // The rig joins just the main window's and the browser's menu requests by hand. Without these
  // two connections the signals would still fire, but the rows for menumat and menu2 would find no
  // open menu.
  Rig()
      : appearance(context.settings, [] { return false; }),
        main(context, PassTimings{}, &appearance),
        upload(context, {}),
        launcher(context, BrowserMainWindow{&main, main.Link(), &main.Session(), main.Queue()},
                 &appearance),
        menus(context, MenuLinks{&main, &appearance, main.Queue(), &upload,
                                 [this](const QString&) { launcher.Open(); }}) {
    menus.Load();
    QObject::connect(&main, &MainWindow::MainMenuRequested, &menus, &MenuWindow::PopupMainMenu);
    QObject::connect(&launcher, &BrowserLauncher::BrowserMenuRequested, &menus,
                     &MenuWindow::PopupBrowserMenu);
    main.Load();
    main.show();
  }
  // Members are built in this order, whatever the initialiser list says, and destroyed in reverse.
  // The windows take the context, and the later ones also take pointers to main, appearance and
  // upload, so a member must stay below those it is given.
  TestContext context;
  Appearance appearance;
  MainWindow main;
  UploadFlow upload;
  BrowserLauncher launcher;
  MenuWindow menus;
};

// Skips hidden windows, so one that was built but not shown counts as not open. Gives null when no
// visible top level window has the name.
QWidget* TopLevel(const QString& name) {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->objectName() == name && widget->isVisible()) return widget;
  }
  return nullptr;
}

// Opens a window by its object name and then looks it up among the visible ones, so a window that
// failed to show comes back as null. Form1 is returned directly because the rig has already shown
// it.
QWidget* Open(Rig& rig, const QString& window) {
  if (window == u"Form1") return &rig.main;
  if (window == u"Form12") rig.menus.OpenConverter();
  if (window == u"Form14") rig.menus.OpenQueue();
  if (window == u"Form3") rig.menus.OpenUpload();
  if (window == u"Form13") rig.menus.OpenOptions();
  if (window == u"Form5") rig.menus.OpenFeedback();
  if (window == u"Form11") rig.menus.OpenHistory();
  if (window == u"Form6") rig.launcher.Open();
  if (window == u"Form4") {
    // This window already exists below the main window, so it is filled and shown here instead of
    // being created.
    auto* found = rig.main.findChild<FoundVideosWindow*>();
    found->Clear();
    found->AddVideo(u"Clip"_s, 1, u"http://127.0.0.1:9/watch?v=a"_s);
    found->ShowWithCaption(u"Se encontraron 1 videos"_s);
  }
  if (window == u"Form7") {
    // The main window is the parent, so the login window goes with it if a test leaves it open.
    // With WA_DeleteOnClose, closing it also deletes it, and pointers kept past a close must allow
    // for that.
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

// Screen coordinates, because the position carried by the menu signals is checked against this
// rectangle.
QRect GlobalRect(const QWidget* widget) {
  return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

}  // namespace

class KeyboardTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  std::unique_ptr<Rig> rig_;

  // The window, shown and active, so that its keys reach it.
  QWidget* Shown(const QString& name) {
    // Activation is up to the window system and arrives later, so it is waited for; until then
    // QApplication::focusWidget() may be null or belong to another window. Null means either that
    // the window did not open or that it never became active.
    QWidget* window = Open(*rig_, name);
    if (window == nullptr) return nullptr;
    window->raise();
    window->activateWindow();
    if (!QTest::qWaitForWindowActive(window)) return nullptr;
    return window;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // The roles, the app folder and the host settings are all in place before init builds the
    // first rig, so no window is made without them.
    InstallWindowRoles();
    SetAppFolder(home_.filePath(u"app"_s));
    QVERIFY(QDir().mkpath(AppFolder()));
    // Every page a window opens stays on this machine, and nobody answers there.
    QVERIFY(
        WriteHostSettingsOverride("[hosts]\r\nYoutubeHost=http://127.0.0.1:9\r\n"
                                  "YoutubeWatchHost=http://127.0.0.1:9\r\n"));
  }

  // Qt Test calls this before each data row too, so a row starts with new windows and an empty
  // record of prompts.
  void init() { rig_ = std::make_unique<Rig>(); }

  // A check that fails halfway leaves its menu open, and that popup would take the next row's
  // keys, so it is closed first. The rig goes next, and whatever top level windows remain are
  // closed last.
  void cleanup() {
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    rig_.reset();
    for (QWidget* widget : QApplication::topLevelWidgets()) widget->close();
  }

  void MenuKeysOpenTheWindowsMenuAtTheFocus_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QString>("control");
    QTest::addColumn<QByteArray>("signal");
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QKeyCombination>("keys");
    const QKeyCombination menu_key(Qt::Key_Menu);
    const QKeyCombination shift_f10(Qt::ShiftModifier, Qt::Key_F10);
    // SIGNAL() turns the signature into a string, which lets one column name signals of different
    // classes and suits the QSignalSpy constructor that takes text.
    const QByteArray main = SIGNAL(MainMenuRequested(QPoint));
    const QByteArray queue = SIGNAL(QueueMenuRequested(QPoint));
    const QByteArray browser = SIGNAL(BrowserMenuRequested(QPoint));
    QTest::newRow("main, address box, Menu")
        << u"Form1"_s << u"Text1"_s << main << u"menumat"_s << menu_key;
    QTest::newRow("main, Descargar, Shift+F10")
        << u"Form1"_s << u"Command1"_s << main << u"menumat"_s << shift_f10;
    QTest::newRow("queue, entry box, Menu")
        << u"Form14"_s << u"Text1"_s << queue << u"menu4"_s << menu_key;
    QTest::newRow("queue, addresses, Shift+F10")
        << u"Form14"_s << u"List1"_s << queue << u"menu4"_s << shift_f10;
    QTest::newRow("history, dates, Menu")
        << u"Form11"_s << u"List2"_s << QByteArray(SIGNAL(HistoryMenuRequested(QPoint)))
        << u"menu5"_s << menu_key;
    QTest::newRow("browser, address box, Menu")
        << u"Form6"_s << u"CboDir"_s << browser << u"menu2"_s << menu_key;
    QTest::newRow("browser, Atras, Shift+F10")
        << u"Form6"_s << u"Command1"_s << browser << u"menu2"_s << shift_f10;
  }
  void MenuKeysOpenTheWindowsMenuAtTheFocus() {
    QFETCH(QString, window);
    QFETCH(QString, control);
    QFETCH(QByteArray, signal);
    QFETCH(QString, menu);
    QFETCH(QKeyCombination, keys);
    QWidget* shown = Shown(window);
    QVERIFY2(shown != nullptr, "the window did not open");
    auto* target = shown->findChild<QWidget*>(control);
    QVERIFY(target != nullptr);
    // A disabled control refuses the focus, and the row is about the keys, not about whether the
    // control is usable at this moment.
    target->setEnabled(true);
    target->setFocus(Qt::TabFocusReason);
    QCOMPARE(QApplication::focusWidget(), target);
    QObject* sender = window == u"Form6" ? static_cast<QObject*>(shown) : shown;
    QSignalSpy requested(sender, signal.constData());

    // The key goes to the focused control, as a real one would. The menu has to open without
    // blocking: a menu run in its own event loop would hold this call, and the Escape below would
    // never be sent.
    QTest::keyClick(QApplication::focusWidget(), keys.key(), keys.keyboardModifiers());
    // Exactly one request: a key handled by both the control and its window would give 2.
    QCOMPARE(requested.count(), 1);
    QVERIFY2(GlobalRect(target).contains(requested[0][0].toPoint()),
             "the menu opened away from the focused control");
    auto* opened = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(opened != nullptr);
    QCOMPARE(opened->objectName(), menu);

    // Escape closes the menu and leaves the window open.
    QTest::keyClick(opened, Qt::Key_Escape);
    QCOMPARE(QApplication::activePopupWidget(), nullptr);
    QVERIFY(shown->isVisible());
  }

  // Where the platform also turns the Menu key into a keyboard context menu for the focused
  // control, that must not open a second menu (a list's, or a box's own editing menu).
  void PlatformKeyboardMenuGivesWay() {
    // The events are sent straight to the controls, so the result does not depend on whether the
    // platform of the run produces them itself.
    QWidget* shown = Shown(u"Form14"_s);
    QVERIFY(shown != nullptr);
    auto* list = shown->findChild<QListWidget*>(u"List1"_s);
    QSignalSpy requested(shown, SIGNAL(QueueMenuRequested(QPoint)));
    for (QWidget* target : {static_cast<QWidget*>(list), shown->findChild<QWidget*>(u"Text1"_s)}) {
      QContextMenuEvent keyboard(QContextMenuEvent::Keyboard, QPoint(4, 4),
                                 target->mapToGlobal(QPoint(4, 4)));
      QApplication::sendEvent(target, &keyboard);
      QCOMPARE(QApplication::activePopupWidget(), nullptr);
    }
    // sendEvent returns after delivery, so no wait is needed before counting.
    QCOMPARE(requested.count(), 0);
    // The mouse's own menu request still opens the queue menu.
    QContextMenuEvent mouse(QContextMenuEvent::Mouse, QPoint(4, 4),
                            list->mapToGlobal(QPoint(4, 4)));
    // An item view receives mouse events on its viewport, so the mouse request goes there, while
    // the keyboard one above went to the list itself, which holds the focus.
    QApplication::sendEvent(list->viewport(), &mouse);
    QCOMPARE(requested.count(), 1);
  }

  void EscapeClosesTheWindow_data() {
    QTest::addColumn<QString>("window");
    for (const char* window :
         {"Form12", "Form14", "Form3", "Form7", "Form10", "Form13", "Form5", "Form11", "Form4"}) {
      QTest::newRow(window) << QString::fromLatin1(window);
    }
  }
  void EscapeClosesTheWindow() {
    QFETCH(QString, window);
    // Some of these windows delete themselves on closing, which would leave a plain pointer
    // dangling. QPointer turns null instead, and the wait below accepts either a deleted or a
    // hidden window.
    QPointer<QWidget> shown = Shown(window);
    QVERIFY2(shown != nullptr, "the window did not open");
    QWidget* focus = QApplication::focusWidget();
    // A window in which nothing has the focus gets the key itself.
    QTest::keyClick(focus != nullptr ? focus : shown.data(), Qt::Key_Escape);
    QTRY_VERIFY(shown.isNull() || !shown->isVisible());
    // Closing one of these windows must neither ask the user anything nor end the program.
    QVERIFY(rig_->context.prompts.asked().isEmpty());
    QCOMPARE(rig_->context.ended, 0);
  }

  // From the first control, Tab visits these and comes back to the first; the read-only
  // displays (the main window's counters, the converter's and the upload's file boxes) are
  // passed. The browser's page keeps Tab for its own links once it has the focus.
  void TabFollowsTheReadingOrder_data() {
    QTest::addColumn<QString>("window");
    QTest::addColumn<QStringList>("order");
    // Splits at single spaces, so a doubled space would add an empty name that no control matches.
    const auto names = [](const char* list) { return QString::fromLatin1(list).split(u' '); };
    QTest::newRow("main") << u"Form1"_s << names("Text1 Command1 Command3 Command4");
    QStringList converter = names("Command1 Combo1");
    // Adds Picture1[0] to Picture1[8], in the bracketed form that name_of builds for controls
    // sharing one object name.
    for (int i = 0; i < 9; ++i) converter << u"Picture1[%1]"_s.arg(i);
    converter << names("Check5 Check6 Check7 Text8 Text9 Text10 List1");
    QTest::newRow("converter") << u"Form12"_s << converter;
    QTest::newRow("queue") << u"Form14"_s << names("Text1 Command3 List1 List2 Command1");
    QTest::newRow("upload") << u"Form3"_s
                            << names("Command3 Command2 Text3 Text4 Text5 Combo1 Command1");
    QTest::newRow("login") << u"Form7"_s << names("Text1 Text2 Command1");
    QTest::newRow("options") << u"Form13"_s
                             << names(
                                    "Check1 Check3 Option1 Combo2 Combo1 SubtitlesCheck "
                                    "CheckCopiadocaja CheckAvisos Command1");
    QTest::newRow("feedback") << u"Form5"_s << names("Text1 Text2 Text3 Command2 Command1");
    QTest::newRow("history") << u"Form11"_s << names("List1 List2");
    QTest::newRow("found videos") << u"Form4"_s << names("List1 Command1");
    QTest::newRow("browser") << u"Form6"_s
                             << names(
                                    "Command1 Command2 Command3 Command4 Command5 CboDir "
                                    "Command7 Command8 Command9 WebBrowser1");
  }
  // Starts at the first control, presses Tab once per name and compares the names passed. For the
  // main window the order has 4 names, so 4 presses give Text1 Command1 Command3 Command4 Text1,
  // and the expected list gets Text1 appended to match.
  void TabFollowsTheReadingOrder() {
    QFETCH(QString, window);
    QFETCH(QStringList, order);
    QWidget* shown = Shown(window);
    QVERIFY2(shown != nullptr, "the window did not open");
    const auto name_of = [shown](QWidget* focus) -> QString {
      if (focus == nullptr) return u"(none)"_s;
      // Inside the web page the focus sits on an inner widget with a name of its own, so the
      // parents are climbed as far as the window to find the browser control.
      for (QWidget* w = focus; w != nullptr && w != shown; w = w->parentWidget()) {
        if (w->objectName() == u"WebBrowser1") return w->objectName();
      }
      // Controls of one array share an object name and differ in their index property: index 3 of
      // Picture1 reads as Picture1[3].
      const QVariant index = focus->property("index");
      return index.isValid() ? u"%1[%2]"_s.arg(focus->objectName()).arg(index.toInt())
                             : focus->objectName();
    };
    QWidget* first = shown->findChild<QWidget*>(order.first());
    QVERIFY(first != nullptr);
    first->setFocus(Qt::TabFocusReason);
    QStringList visited{name_of(QApplication::focusWidget())};
    for (int i = 1; i <= order.size(); ++i) {
      // Each press goes to the control the last one reached, so a wrong step shows up at its place
      // in the list.
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      visited << name_of(QApplication::focusWidget());
      // The page would keep further Tabs, so the walk ends here. Ten names take nine presses, and
      // no return to the first control is expected.
      if (window == u"Form6" && visited.last() == u"WebBrowser1") break;
    }
    QStringList expected = order;
    if (window != u"Form6") expected << order.first();
    QCOMPARE(visited, expected);
  }
};

// Written out instead of using QTEST_MAIN because Qt WebEngine has to be prepared before the
// QApplication exists.
int main(int argc, char** argv) {
  PrepareWebEngine();
  QApplication app(argc, argv);
  KeyboardTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_keyboard.moc"
