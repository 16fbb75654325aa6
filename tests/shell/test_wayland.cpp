// Both programs' windows under a Wayland compositor (a headless Weston, started by
// tests/support/under_weston.sh): they open, the menus are pop-ups over their window, and what
// only the compositor may do (placing windows, keeping one above) is left to it quietly.
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

#include "common/paths.h"
#include "common/window_placement.h"
#include "menus/menu_window.h"
#include "player/player_window.h"
#include "player/playlist_window.h"
#include "shell/main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

// Counts the hides of a widget: a change of its stacking flag would hide it and show it again.
class HideCounter : public QObject {
 public:
  explicit HideCounter(QWidget& widget) { widget.installEventFilter(this); }
  int hides = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Hide) ++hides;
    return false;
  }
};

}  // namespace

class WaylandTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestContext context_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QCOMPARE(QGuiApplication::platformName(), u"wayland"_s);
    QVERIFY(!WindowsArePlacedByProgram());
  }

  // The main window opens, and its main menu opens as a pop-up of it, not of the menu window
  // that holds it and is never shown.
  void MainWindowOpensAndItsMenuIsAPopUp() {
    MainWindow window(context_);
    MenuWindow menus(context_, {&window, nullptr, window.Queue(), nullptr, {}});
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), MainWindow::IdleCaption());
    QMenu* menu = menus.Menu(u"menumat");
    menus.PopupMainMenu(window.mapToGlobal(QPoint(20, 200)));
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    // A pop-up's place is given against the window it opens over; the compositor takes it as
    // one (xdg_popup) once a click has given it an input serial, which a headless Weston with
    // no seat never does.
    QCOMPARE(menu->windowHandle()->type(), Qt::Popup);
    QCOMPARE(menu->windowHandle()->transientParent(), window.windowHandle());
    menu->hide();
    QVERIFY(window.isVisible());
  }

  // A corner and "Siempre arriba" leave the player where the compositor put it, shown the
  // whole time.
  void PlayerCornersAndKeepAboveDegradeQuietly() {
    PlayerWindow player;
    player.Load(QString());
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    PlaylistWindow& playlist = *player.PlaylistView();
    HideCounter hides(player);
    const QPoint place = player.pos();
    const Qt::WindowFlags flags = player.windowFlags();
    for (int corner = 0; corner < 4; ++corner) playlist.Corner(corner);
    playlist.findChild<QCheckBox*>(u"Check1"_s)->setChecked(false);
    playlist.findChild<QCheckBox*>(u"Check1"_s)->setChecked(true);
    QCOMPARE(hides.hides, 0);
    QVERIFY(player.isVisible());
    QCOMPARE(player.pos(), place);
    QCOMPARE(player.windowFlags(), flags);
  }
};

QTEST_MAIN(WaylandTest)
#include "test_wayland.moc"
