/*
 * Drives the main window as a user would, through keys, clicks, window states and tray signals,
 * and reads the outcome from its child widgets, its download session, the recorded prompts and the
 * files in a temporary app folder. Each test builds its own window on one shared TestContext,
 * whose prompts, online flag and tray flag stand in for the user and the machine. Because init
 * puts the context back first, a test sets what differs after that and before it builds the
 * window. Tests about language, connection or log-on start must also call Load, and ShowAtStart
 * after it for a log-on start.
 */
#include <QClipboard>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolTip>
#include <QtTest>

#include "common/paths.h"
#include "common/qt_user_prompts.h"
#include "i18n/lookup_text.h"
#include "shell/main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_http_server.h"

class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  // One folder serves the whole run, so files written by one test can still be there for the next.
  QTemporaryDir dir_;
  TestContext context_;
  // These refer into context_ and so must be declared after it. Assigning to prompts_ replaces the
  // contents of the context's own object, which the windows go on using.
  ScriptedPrompts& prompts_ = context_.prompts;
  bool& online_ = context_.online;
  bool& tray_ = context_.tray;
  template <typename T>
  static T* Child(QWidget& window, const char* name) {
    // Searches all levels below the window and gives null when the name or the type does not
    // match. Most callers use the result unchecked, so a renamed control crashes the test instead
    // of failing it neatly.
    return window.findChild<T*>(QString::fromLatin1(name));
  }
  // The label Qt shows a tip in, once there is one.
  static QWidget* TipLabel() {
    // Qt keeps the tip in a top level widget of its own, so it is not found among the window's
    // children. It may exist while hidden, so callers check its visibility too.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (widget->objectName() == u"qtooltip_label") return widget;
    }
    return nullptr;
  }

 private Q_SLOTS:
  void init() {
    QVERIFY(dir_.isValid());
    SetAppFolder(dir_.path());
    context_.Reset();
    // Other tests leave a log-on start or the hide option behind, so both go back to their
    // defaults here, and an empty language value undoes the English one.
    context_.values.SetStartupMode(StartMode::kNormal);
    context_.settings.SetHideWhenMinimised(QString());
    context_.settings.SetLanguageValue(QString());
  }

  void StartsWithItsDesignTextsAndStates() {
    // Load is not called, so these are the texts and states the constructor alone gives.
    MainWindow window(context_);
    QCOMPARE(window.windowTitle(), QStringLiteral("Brisol Q. T. N.                Kelvaro"));
    // Equal minimum and maximum sizes fix the window's size, which goes with the missing maximise
    // button.
    QCOMPARE(window.minimumSize(), window.maximumSize());
    QVERIFY(!(window.windowFlags() & Qt::WindowMaximizeButtonHint));

    auto* text1 = Child<QLineEdit>(window, "Text1");
    QCOMPARE(text1->text(), QStringLiteral("http://"));
    QCOMPARE(text1->palette().color(QPalette::Text), QColor(Qt::red));
    QVERIFY(text1->toolTip().contains(u"donde  se esta viendo el video (ejemplo: http"));
    QCOMPARE(Child<QLabel>(window, "Label1")->text(), QStringLiteral("Pagina Web:"));
    QCOMPARE(Child<QLabel>(window, "Label2")->text(), QStringLiteral("Tamaño:"));
    QCOMPARE(Child<QLabel>(window, "Label3")->text(), QStringLiteral("Descargando:"));
    QCOMPARE(Child<QLabel>(window, "Label7")->text(), QStringLiteral("Nombre del Video:"));
    QCOMPARE(Child<QLabel>(window, "Label4")->text(), QStringLiteral("0  kb/s     00:00"));
    QCOMPARE(Child<QPushButton>(window, "Command1")->text(), QStringLiteral("Descargar"));
    QCOMPARE(Child<QPushButton>(window, "Command3")->text(), QStringLiteral("Buscar Videos "));
    QCOMPARE(Child<QPushButton>(window, "Command3")->toolTip(),
             QStringLiteral("Busca videos sin salir del programa"));
    QCOMPARE(Child<QPushButton>(window, "Command4")->text(), QStringLiteral("Galeria de Imagenes"));
    QCOMPARE(Child<QPushButton>(window, "Command4")->toolTip(), QStringLiteral("Galeria"));
    for (const char* name : {"Text5", "Text6"}) {
      QCOMPARE(Child<QLineEdit>(window, name)->text(), QStringLiteral("0"));
      QVERIFY(Child<QLineEdit>(window, name)->isReadOnly());
    }
    auto* text4 = Child<QLineEdit>(window, "Text4");
    QCOMPARE(text4->text(), QStringLiteral("0 %"));
    QCOMPARE(text4->alignment(), Qt::AlignCenter);
    QCOMPARE(text4->palette().color(QPalette::Text), QColor(Qt::yellow));
    QCOMPARE(text4->palette().color(QPalette::Base), QColor(Qt::black));
    QCOMPARE(Child<QLineEdit>(window, "Text3")->text(),
             QStringLiteral("La dirreccion a descargar"));
    for (const char* name : {"Text3", "Text8", "txtOtherInstance"}) {
      // isHidden, not a test of isVisible: the window is never shown here, so no child is visible,
      // while isHidden is true just for children hidden on purpose.
      QVERIFY(Child<QLineEdit>(window, name)->isHidden());
    }
    QVERIFY(!Child<QLineEdit>(window, "txtOtherInstance")->isEnabled());
    for (const char* name : {"Inet1", "Inet2", "Inet3", "Inet4"}) {
      QVERIFY(window.findChild<TransferControl*>(QString::fromLatin1(name)) != nullptr);
    }
    QCOMPARE(window.TrayIcon()->toolTip(), QStringLiteral("Kelvaro Youtube"));
  }

  void EnglishTextsAtLoadWhenTheLanguageSaysSo() {
    QFile::copy(QStringLiteral(DUNMORA_DATA_DIR "/Ing.lng"), dir_.filePath("Ing.lng"));
    context_.settings.SetLanguageValue(QStringLiteral("ingles"));
    SetLanguageFile(dir_.filePath("Ing.lng"));
    MainWindow window(context_);
    window.Load();
    // Checks that the caption changed, not its English wording, which belongs to the language
    // file.
    QVERIFY(Child<QPushButton>(window, "Command1")->text() != QStringLiteral("Descargar"));
    // The language file is set for the whole program, not for this window, so it is cleared for
    // the tests that follow.
    SetLanguageFile(QString());
  }

  // The address box's long tip wraps instead of running across the screen as one line.
  void AddressTipWraps() {
    MainWindow window(context_);
    window.show();
    auto* text1 = Child<QLineEdit>(window, "Text1");
    // Sending the help event directly avoids hovering and waiting for the tip's delay.
    QHelpEvent help(QEvent::ToolTip, QPoint(4, 4), text1->mapToGlobal(QPoint(4, 4)));
    QApplication::sendEvent(text1, &help);
    QWidget* tip = nullptr;
    // The label may not exist at first, so it is looked up again on each try until it is there and
    // visible.
    QTRY_VERIFY((tip = TipLabel()) != nullptr && tip->isVisible());
    // Rich text wraps on any screen; a plain tip only on one narrower than the tip.
    QVERIFY(Qt::mightBeRichText(QToolTip::text()));
    QVERIFY(QToolTip::text().contains(u"donde  se esta viendo el video"));
    const QFontMetrics metrics(tip->font());
    // The width the text would need on one line is the measure: if that were 1200 pixels, the tip
    // must stay under 600. With the height check below, the text must fill more than two lines.
    QVERIFY2(tip->width() < metrics.horizontalAdvance(text1->toolTip()) / 2,
             qPrintable(QString::number(tip->width())));
    QVERIFY(tip->height() > 2 * metrics.height());
    // The tip belongs to the application and would otherwise outlive this window.
    QToolTip::hideText();
  }

  void EnterPressesDescargarOnlyWithAnAddress() {
    MainWindow window(context_);
    auto* text1 = Child<QLineEdit>(window, "Text1");
    // The spy counts presses of the button although the test only ever types in the box. The count
    // runs on: 0 after Enter in the empty box, 1 after Enter with an address.
    QSignalSpy clicks(Child<QPushButton>(window, "Command1"), &QPushButton::clicked);
    text1->clear();
    QTest::keyClick(text1, Qt::Key_Return);
    QCOMPARE(clicks.count(), 0);
    text1->setText(QStringLiteral("http://127.0.0.1/v"));
    QTest::keyClick(text1, Qt::Key_Return);
    QCOMPARE(clicks.count(), 1);
  }

  // A click into the focused box places the caret after its "http://", so a paste lands behind
  // it; Enter still fetches the pasted address.
  void PasteBehindTheStartTextFetchesThePastedAddress() {
    TestHttpServer server;
    // A 404 ends the pass soon and with a single prompt, which is all this test needs from the
    // server.
    server.Route("/watch?v=pasted", TestHttpResponse::Status(404));
    const QString page = server.Url(QStringLiteral("/watch?v=pasted"));
    MainWindow window(context_);
    window.show();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    auto* text1 = Child<QLineEdit>(window, "Text1");
    QCOMPARE(text1->text(), QStringLiteral("http://"));
    // Four pixels inside the right edge and halfway down, well past the short start text, so a
    // click there puts the caret at its end.
    const QPoint end_of_text(text1->width() - 4, text1->height() / 2);
    // The click that brings the focus selects the whole text, and a paste would then replace it. A
    // second click is needed to drop the selection. If the box already has the focus, the first
    // click is left out.
    if (QApplication::focusWidget() != text1) {
      QTest::mouseClick(text1, Qt::LeftButton, {}, end_of_text);
      QTRY_VERIFY(text1->hasSelectedText());
    }
    QTest::mouseClick(text1, Qt::LeftButton, {}, end_of_text);
    QVERIFY(!text1->hasSelectedText());
    QGuiApplication::clipboard()->setText(page);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(text1->text(), QStringLiteral("http://") + page);

    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QCOMPARE(window.Session().PageAddress(), page);
    QCOMPARE(text1->text(), page);
    // A real request to the local server runs here, so the limit is longer than the usual five
    // seconds.
    QTRY_VERIFY_WITH_TIMEOUT(!window.Session().PassRunning(), 10000);
    QCOMPARE(prompts_.asked().size(), 1);
    // With the doubled prefix left in, the host would be read as "http" with the default port 80,
    // and the prompt would name http:80.
    QVERIFY2(!prompts_.asked().front().text.contains(QStringLiteral("http:80")),
             qPrintable(prompts_.asked().front().text));
  }

  void CloseDuringAPassCancelsItInstead() {
    MainWindow window(context_);
    window.show();
    // Starts the busy state directly, without a download, so nothing can end the pass before the
    // close does.
    window.Session().BeginPass();
    QVERIFY(!Child<QLineEdit>(window, "Text1")->isEnabled());
    QCOMPARE(window.windowTitle(), QStringLiteral("Espere..."));

    // close() returns false when the window ignores the close event. The pass is cancelled and the
    // controls are usable again before the call returns, so nothing is waited for.
    QVERIFY(!window.close());
    QVERIFY(window.isVisible());
    QVERIFY(window.Session().TransferCancelled());
    QVERIFY(!window.Session().PassRunning());
    QVERIFY(Child<QLineEdit>(window, "Text1")->isEnabled());
    QVERIFY(Child<QPushButton>(window, "Command1")->isEnabled());
    QCOMPARE(window.windowTitle(), MainWindow::IdleCaption());
    QCOMPARE(prompts_.asked().size(), 1);
    QCOMPARE(prompts_.asked().front().text, QStringLiteral("Video cancelado"));
    QCOMPARE(prompts_.asked().front().icon, UserPrompts::Icon::kInformation);
    // Qt Test runs the slots in the order they are declared, and the folder is shared, so this
    // check has to stay ahead of the idle close below, which writes conf.dat.
    QVERIFY(!QFile::exists(dir_.filePath("conf.dat")));
    QCOMPARE(context_.ended, 0);
  }

  void CloseWhenIdleSavesAndRemovesTheTemporaryFiles() {
    // Empty files are enough, since the test is about whether they are gone after the close.
    for (const char* name : {"Kelvaro.flv", "Brisol.flv"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      QVERIFY(file.open(QIODevice::WriteOnly));
    }
    MainWindow window(context_);
    window.show();
    QVERIFY(window.close());
    QCOMPARE(context_.ended, 1);
    QCOMPARE(QFileInfo(dir_.filePath("conf.dat")).size(), 20);
    QVERIFY(!QFile::exists(dir_.filePath("Kelvaro.flv")));
    QVERIFY(!QFile::exists(dir_.filePath("Brisol.flv")));
    QVERIFY(prompts_.asked().isEmpty());
  }

  void MinimiseHidesIntoTheTrayOnlyWhenAskedAndPossible_data() {
    QTest::addColumn<QString>("hide_when_minimised");
    QTest::addColumn<bool>("tray");
    QTest::addColumn<bool>("hidden");
    QTest::newRow("asked, tray") << "1" << true << true;
    QTest::newRow("not asked") << "0" << true << false;
    // An option that was never set counts as not asked, the same as "0".
    QTest::newRow("empty") << "" << true << false;
    QTest::newRow("asked, no tray") << "1" << false << false;
  }
  void MinimiseHidesIntoTheTrayOnlyWhenAskedAndPossible() {
    QFETCH(QString, hide_when_minimised);
    QFETCH(bool, hidden);
    QFETCH(bool, tray);
    // The tray flag and the option are both set before the window is built, so it sees them from
    // the start.
    tray_ = tray;
    context_.settings.SetHideWhenMinimised(hide_when_minimised);
    MainWindow window(context_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.setWindowState(Qt::WindowMinimized);
    // The state change may reach the window later, so both results are waited for. The tray icon
    // shows exactly when the window is hidden, so it can be reached in one place or the other.
    QTRY_COMPARE(window.TrayIcon()->isVisible(), hidden);
    QTRY_COMPARE(window.isHidden(), hidden);

    // Coming back must remove the tray icon in all rows, whether or not it was shown.
    window.showNormal();
    QVERIFY(!window.TrayIcon()->isVisible());
  }

  // A prompt open when the window is minimised comes back with it and takes keys again: the
  // window manager minimises it with the window, and nothing else would show it again. The
  // window stays on the task bar, not in the tray, whose icon takes no click past a prompt.
  void PromptOpenWhenHiddenComesBackWithTheWindow_data() {
    QTest::addColumn<bool>("question");
    QTest::newRow("message") << false;
    QTest::newRow("question") << true;
  }
  void PromptOpenWhenHiddenComesBackWithTheWindow() {
    QFETCH(bool, question);
    // Hiding is asked for, so what keeps the window out of the tray here is the open prompt.
    context_.settings.SetHideWhenMinimised(QStringLiteral("1"));
    MainWindow window(context_);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The prompt holds the test's own flow until it is answered: the user's steps run from a
    // timer inside it, each once the one before has shown its effect.
    enum class Step { kMinimise, kRestore, kAnswer, kDone } step = Step::kMinimise;
    // The box belongs to the prompt call and may be gone when the late timer below fires; the
    // QPointer is null by then.
    QPointer<QDialog> box;
    bool stayed_on_task_bar = false;
    bool came_back = false;
    QTimer user;
    connect(&user, &QTimer::timeout, &window, [&] {
      switch (step) {
        case Step::kMinimise:
          // Null until the prompt is up; the next tick, 10 ms later, tries again.
          box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
          if (box == nullptr) return;
          window.setWindowState(Qt::WindowMinimized);
          step = Step::kRestore;
          return;
        case Step::kRestore:
          if (!window.isMinimized()) return;
          // Read while the window is still minimised, since restoring it below would hide a wrong
          // trip to the tray.
          stayed_on_task_bar = !window.isHidden() && !window.TrayIcon()->isVisible();
          // The window manager's part: a dialog goes with the window it belongs to, and a click
          // on the task bar brings the window back.
          box->setWindowState(Qt::WindowMinimized);
          window.setWindowState(Qt::WindowNoState);
          step = Step::kAnswer;
          return;
        case Step::kAnswer:
          // The test restores the window alone, so the box leaves this state only if the program
          // restores it and makes it active again.
          if (box->isMinimized() || QApplication::activeWindow() != box) return;
          came_back = window.isVisible() && box->isVisible();
          // Enter presses the default button, as on any prompt the user can see.
          QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
          step = Step::kDone;
          return;
        case Step::kDone:
          return;
      }
    });
    // Must start before the prompt is asked, because that call does not return until the box is
    // answered, and the steps run in its event loop.
    user.start(10);
    // A prompt that never comes back is closed, so the test fails instead of hanging.
    QTimer::singleShot(10000, &window, [&] {
      if (box != nullptr) box->reject();
    });
    // The message row gets no answer, so it keeps this value and passes the last check. In the
    // question row the value is overwritten, and Enter has to have pressed Yes.
    UserPrompts::Answer answer = UserPrompts::Answer::kYes;
    QtUserPrompts prompts(&window);
    if (question) {
      answer = prompts.Question(QStringLiteral("¿Seguir?"));
    } else {
      prompts.Message(QStringLiteral("Video cancelado"));
    }
    QCOMPARE(step, Step::kDone);
    QVERIFY(stayed_on_task_bar);
    QVERIFY(came_back);
    QCOMPARE(answer, UserPrompts::Answer::kYes);
  }

  void ConnectionCheckAtLoadButNotAtALogonStart() {
    // Offline makes the check visible as a prompt. The inner block destroys the first window
    // before the second one is built.
    online_ = false;
    {
      MainWindow window(context_);
      window.Load();
      QCOMPARE(prompts_.AskedTexts(), QStringList{"No se encuentra conectado a internet"});
    }
    // Empties the record, so that what is counted from here on comes from the log-on start.
    prompts_ = ScriptedPrompts();
    context_.values.SetStartupMode(StartMode::kLogon);
    MainWindow window(context_);
    window.Load();
    window.ShowAtStart();
    QVERIFY(prompts_.asked().isEmpty());
    QVERIFY(window.isHidden());
    QVERIFY(window.TrayIcon()->isVisible());

    // The first double-click brings it out, clears the log-on mode and checks once.
    Q_EMIT window.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(window.isVisible());
    QVERIFY(!window.TrayIcon()->isVisible());
    QCOMPARE(context_.values.StartupMode(), StartMode::kNormal);
    QCOMPARE(prompts_.AskedTexts(), QStringList{"No se encuentra conectado a internet"});
    Q_EMIT window.TrayIcon()->activated(QSystemTrayIcon::DoubleClick);
    // Still the one prompt from before: the mode is normal by now, so the second double-click does
    // not check again.
    QCOMPARE(prompts_.asked().size(), 1);
  }

  void LogonStartWithoutATrayStaysOnTheTaskBar() {
    // With no tray, a hidden window could not be brought back, so it starts minimised. Qt counts a
    // minimised window as visible, so both checks hold together.
    tray_ = false;
    context_.values.SetStartupMode(StartMode::kLogon);
    MainWindow window(context_);
    window.Load();
    window.ShowAtStart();
    QVERIFY(window.isVisible());
    QVERIFY(window.isMinimized());
    QVERIFY(!window.TrayIcon()->isVisible());
  }

  void RightButtonOnTheBackgroundAsksForTheMenu() {
    MainWindow window(context_);
    window.show();
    QSignalSpy menu(&window, &MainWindow::MainMenuRequested);
    // Just the press is sent, so the menu must be asked for without waiting for the release. The
    // picture label receives it, as the point is in its own coordinates.
    QTest::mousePress(Child<QLabel>(window, "Image1"), Qt::RightButton, {}, QPoint(5, 200));
    QCOMPARE(menu.count(), 1);
    Q_EMIT window.TrayIcon()->activated(QSystemTrayIcon::Context);
    // The count runs on, so 2 means that the tray icon's context click emitted the same signal
    // once more.
    QCOMPARE(menu.count(), 2);
  }

  void EachButtonAsksOnceForItsWindow() {
    MainWindow window(context_);
    QSignalSpy browser(&window, &MainWindow::BrowserRequested);
    QSignalSpy gallery(&window, &MainWindow::GalleryRequested);
    // click() works on a window that was never shown. Both spies are read after both clicks, so a
    // button that asked for the wrong window would be noticed.
    Child<QPushButton>(window, "Command3")->click();
    QCOMPARE(browser.count(), 1);
    QCOMPARE(gallery.count(), 0);
    Child<QPushButton>(window, "Command4")->click();
    QCOMPARE(browser.count(), 1);
    QCOMPARE(gallery.count(), 1);
  }
};

QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
