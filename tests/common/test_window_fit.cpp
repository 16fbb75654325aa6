#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "common/window_placement.h"

using namespace Qt::StringLiterals;

class WindowFitTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void TallWindowScrollsWithinTheFreeHeight_data() {
    QTest::addColumn<int>("extra_height");  // drawn height less the screen's free height
    QTest::addColumn<bool>("shortened");
    QTest::newRow("much taller") << 400 << true;
    QTest::newRow("a little taller") << 1 << true;
    QTest::newRow("well inside") << -300 << false;
  }
  // A window drawn taller than its screen is shortened to fit, frame included; its lowest
  // control is still reached by scrolling and takes a click where it is shown.
  void TallWindowScrollsWithinTheFreeHeight() {
    QFETCH(int, extra_height);
    QFETCH(bool, shortened);
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    const QSize drawn(300, area.height() + extra_height);
    auto* lowest = new QPushButton(u"Abajo"_s, &window);
    lowest->setGeometry(10, drawn.height() - 40, 100, 30);
    auto* hidden = new QPushButton(u"Oculto"_s, &window);
    hidden->hide();
    bool clicked = false;
    connect(lowest, &QPushButton::clicked, [&] { clicked = true; });

    QWidget* surface = PutOnScrolledSurface(window);
    FitScrolledWindow(window, *surface, drawn);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    FitScrolledWindow(window, *surface, drawn);  // as a window does once it is shown

    QCOMPARE(surface->size(), drawn);
    QCOMPARE(lowest->parentWidget(), surface);
    QVERIFY(hidden->isHidden());
    QVERIFY(lowest->isVisible());
    QCOMPARE(window.height() < drawn.height(), shortened);
    QVERIFY(window.frameGeometry().height() <= area.height() || !shortened);
    QCOMPARE(window.width() > drawn.width(), shortened);  // room for the scroll bar

    auto* scroll = window.findChild<QScrollArea*>();
    scroll->ensureWidgetVisible(lowest);
    const QPoint centre = lowest->mapTo(&window, lowest->rect().center());
    QVERIFY(window.rect().contains(centre));
    QTest::mouseClick(window.childAt(centre), Qt::LeftButton);
    QVERIFY(clicked);

    // A shorter layout afterwards takes the bar away again.
    FitScrolledWindow(window, *surface, QSize(300, 100));
    QCOMPARE(window.size(), QSize(300, 100));
    QTRY_VERIFY(!scroll->verticalScrollBar()->isVisible());
  }

  // A window larger than the free area keeps its top left corner, and so its title bar, on
  // the screen; a smaller one is centred.
  void CentringKeepsTheTitleBarOnScreen_data() {
    QTest::addColumn<int>("extra");
    QTest::newRow("larger") << 200;
    QTest::newRow("smaller") << -200;
  }
  void CentringKeepsTheTitleBarOnScreen() {
    QFETCH(int, extra);
    QWidget window;
    const QRect area = window.screen()->availableGeometry();
    window.resize(area.size() + QSize(extra, extra));
    CentreOnScreen(window);
    if (extra > 0) {
      QCOMPARE(window.pos(), area.topLeft());
    } else {
      QCOMPARE(window.pos(), area.topLeft() + QPoint(-extra / 2, -extra / 2));
    }
  }
};

QTEST_MAIN(WindowFitTest)
#include "test_window_fit.moc"
