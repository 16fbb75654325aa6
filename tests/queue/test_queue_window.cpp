// The queue window Form14 over a scripted main window, and a whole run through the real main
// window against a loopback server.
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolTip>
#include <QtTest>

#include "common/paths.h"
#include "i18n/text_keys.h"
#include "queue/main_window_adapter.h"
#include "queue/queue_window.h"
#include "settings/opt_in_ticks.h"
#include "shell/main_window.h"
#include "tests/queue/scripted_main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

QStringList Texts(const QListWidget* list) {
  QStringList texts;
  for (int i = 0; i < list->count(); ++i) texts << list->item(i)->text();
  return texts;
}

// Counts the Enter key presses that reach the window itself.
class EnterCounter : public QObject {
 public:
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && watched->objectName() == u"Form14" &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return) {
      ++count;
    }
    return false;
  }
};

// Drops `data` at `at` in `window` as the window system does: on the widget under the pointer
// that takes drops, or the nearest of its parents that does. False when none took it.
bool DropAt(QWidget& window, QPoint at, QMimeData* data) {
  QWidget* target = window.childAt(at);
  if (target == nullptr) target = &window;
  while (target != &window && !target->acceptDrops()) target = target->parentWidget();
  if (!target->acceptDrops()) return false;
  const QPoint local = target->mapFrom(&window, at);
  QDragEnterEvent enter(local, Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &enter);
  if (!enter.isAccepted()) return false;
  QDropEvent drop(QPointF(local), Qt::CopyAction, data, Qt::LeftButton, {});
  QApplication::sendEvent(target, &drop);
  return drop.isAccepted();
}

}  // namespace

class QueueWindowTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  TestContext program_;
  ScriptedPrompts& prompts_ = program_.prompts;

  template <typename T>
  static T* Control(QWidget& window, const char* name) {
    auto* control = window.findChild<T*>(QString::fromLatin1(name));
    if (control == nullptr) qFatal("no control %s", name);
    return control;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QVERIFY(QDir().mkpath(DownloadFolder()));
    QFile ini(home_.filePath("sites.ini"));
    QVERIFY(ini.open(QIODevice::WriteOnly));
    ini.write("[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
              "\n[domains]\nyoutube=" + server_.Url("/watch").mid(7).toUtf8() + "\n");
  }

  void init() {
    prompts_ = ScriptedPrompts();
    QFile::remove(WritableFile("descargas.txt"));
  }

  void ControlsCarryTheirNamesAndTexts() {
    ScriptedMainWindow main_window;
    QueueWindow window(main_window, {});
    QCOMPARE(window.objectName(), u"Form14"_s);
    QVERIFY(!window.Queue().Loaded());
    window.Open();
    QVERIFY(window.isVisible());
    QVERIFY(window.Queue().Loaded());
    QCOMPARE(window.windowTitle(), u"Descargas"_s);
    QCOMPARE(Control<QLabel>(window, "Label1")->text(), u"Agregar Dirección:"_s);
    QCOMPARE(Control<QLabel>(window, "Label1")->buddy(), Control<QLineEdit>(window, "Text1"));
    QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), u"http://"_s);
    QCOMPARE(Control<QPushButton>(window, "Command3")->text(), u"Agregar"_s);
    QCOMPARE(Control<QPushButton>(window, "Command1")->text(), u"Descargar"_s);
    QVERIFY(Control<QPushButton>(window, "Command1")->isEnabled());
    QVERIFY(!Control<QPushButton>(window, "Command2")->isVisible());
    QVERIFY(!Control<QListWidget>(window, "List1")->accessibleName().isEmpty());
    QVERIFY(!Control<QListWidget>(window, "List2")->accessibleName().isEmpty());
    QVERIFY(window.findChild<QLabel*>(u"Image1"_s) != nullptr);
    QVERIFY(window.findChild<QTimer*>(u"Timer1"_s) != nullptr);
  }

  void WindowForwardsTheUsersActs() {
    ScriptedMainWindow main_window;
    QString opened;
    QueueWindow window(main_window, [&](const QString& folder) { opened = folder; });
    window.Open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    EnterCounter enters;
    qApp->installEventFilter(&enters);
    auto* text1 = Control<QLineEdit>(window, "Text1");
    auto* list1 = Control<QListWidget>(window, "List1");
    auto* list2 = Control<QListWidget>(window, "List2");
    text1->setText("http://a");
    QTest::keyClick(text1, Qt::Key_Return);  // added and swallowed
    QCOMPARE(text1->text(), QString());
    QTest::keyClick(text1, Qt::Key_Return);  // empty box: passed on
    QCOMPARE(enters.count, 1);
    text1->setText("http://b");
    Control<QPushButton>(window, "Command3")->click();
    QCOMPARE(Texts(list1), (QStringList{"http://a", "http://b"}));
    QCOMPARE(Texts(list2), (QStringList{"Espere...", "Espere..."}));

    list2->setCurrentRow(1);
    QCOMPARE(list1->currentRow(), 1);
    list1->setCurrentRow(0);
    QCOMPARE(list2->currentRow(), 0);

    auto* command1 = Control<QPushButton>(window, "Command1");
    auto* command2 = Control<QPushButton>(window, "Command2");
    command1->click();
    QCOMPARE(main_window.pressed(), QStringList{"http://a"});
    QCOMPARE(Texts(list2), (QStringList{"Descargando...", "Espere..."}));
    QVERIFY(!command1->isEnabled());
    QVERIFY(command2->isVisible());
    QCOMPARE(command2->text(), u"Pausar"_s);
    command2->click();
    QCOMPARE(command2->text(), u"Reiniciar"_s);

    QSignalSpy menu(&window, &QueueWindow::QueueMenuRequested);
    QContextMenuEvent press(QContextMenuEvent::Mouse, QPoint(5, 5), QPoint(5, 5));
    QApplication::sendEvent(list2->viewport(), &press);
    QCOMPARE(menu.size(), 1);
    window.OpenDownloadFolder();
    QCOMPARE(opened, DownloadFolder());
    window.ClearLists();
    QCOMPARE(list1->count(), 0);
    QCOMPARE(list2->count(), 0);
    QCOMPARE(FileBytes(WritableFile("descargas.txt")), QByteArray());

    // Closing unloads: the file keeps what waits, the main address box is editable again.
    text1->setText("http://c");
    QTest::keyClick(text1, Qt::Key_Enter);
    window.close();
    QVERIFY(!window.Queue().Loaded());
    QVERIFY(!main_window.read_only());
    QCOMPARE(FileBytes(WritableFile("descargas.txt")), "\"http://c\",\"Espere...\"\r\n"_ba);
    window.Open();
    QCOMPARE(Texts(list1), QStringList{"http://c"});
    QVERIFY(!command2->isVisible());
    QVERIFY(command1->isEnabled());
    qApp->removeEventFilter(&enters);

    // Each status stays beside its address however far the lists are scrolled.
    for (int i = 0; i < 200; ++i) window.AddFromOutside(u"http://many/"_s + QString::number(i));
    list1->doItemsLayout();
    list2->doItemsLayout();
    list1->verticalScrollBar()->setValue(40);
    QCOMPARE(list2->verticalScrollBar()->value(), 40);
    list2->verticalScrollBar()->setValue(7);
    QCOMPARE(list1->verticalScrollBar()->value(), 7);
  }

  // Links dragged from a browser onto the queue window, over its list and over its entry box,
  // arrive checked; anything else is refused.
  void DroppedLinksGoOntoTheQueue() {
    ScriptedMainWindow main_window;
    QueueWindow window(main_window, {});
    window.Open();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto* list1 = Control<QListWidget>(window, "List1");
    auto* text1 = Control<QLineEdit>(window, "Text1");
    QMimeData links;
    links.setUrls({QUrl(u"http://user:secret@a.test/1"_s), QUrl(u"ftp://a.test/x"_s),
                   QUrl(u"https://a.test/2"_s)});
    QVERIFY(DropAt(window, list1->mapTo(&window, list1->rect().center()), &links));
    QMimeData text;
    text.setText(u"https://a.test/3"_s);
    QVERIFY(DropAt(window, text1->mapTo(&window, text1->rect().center()), &text));
    QCOMPARE(text1->text(), u"http://"_s);
    QMimeData words;
    words.setText(u"javascript:alert(1)"_s);
    QVERIFY(!DropAt(window, list1->mapTo(&window, list1->rect().center()), &words));
    QCOMPARE(Texts(list1),
             (QStringList{"http://a.test/1", "https://a.test/2", "https://a.test/3"}));
    QCOMPARE(FileBytes(WritableFile("descargas.txt")),
             "\"http://a.test/1\",\"Espere...\"\r\n\"https://a.test/2\",\"Espere...\"\r\n"
             "\"https://a.test/3\",\"Espere...\"\r\n"_ba);
  }

  // On the main window: an idle address box takes the link; a busy one leaves it to the queue.
  void LinkDroppedOnTheMainWindowFillsTheBoxOrTheQueue() {
    program_.tray = false;
    MainWindow main_window(program_, ShortPassTimings());
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    auto* text1 = Control<QLineEdit>(main_window, "Text1");
    const QPoint over_box = text1->mapTo(&main_window, text1->rect().center());
    QMimeData link;
    link.setUrls({QUrl(server_.Url("/watch?v=dropped0000"))});
    QVERIFY(DropAt(main_window, over_box, &link));
    QCOMPARE(text1->text(), server_.Url("/watch?v=dropped0000"));
    QCOMPARE(main_window.Session().PageAddress(), server_.Url("/watch?v=dropped0000"));
    QVERIFY(main_window.Queue()->Queue().Addresses().isEmpty());

    server_.Route("/watch?v=dropped0000", TestHttpResponse::Ok("<html>").Delay(60000));
    QTest::mouseClick(Control<QPushButton>(main_window, "Command1"), Qt::LeftButton);
    QVERIFY(!text1->isEnabled());
    QMimeData second;
    second.setText(u"https://user@a.test/later"_s);
    QVERIFY(DropAt(main_window, over_box, &second));
    QCOMPARE(text1->text(), server_.Url("/watch?v=dropped0000"));
    QCOMPARE(main_window.Queue()->Queue().Addresses(), QStringList{"https://a.test/later"});
    main_window.Session().CancelPass();
  }

  // A copied address of a known site, with the watch on: into the idle box, onto the queue
  // while a download runs, with a word by the box; never a download of its own.
  void CopiedAddressArrivesOnlyWithTheWatchOn() {
    program_.tray = false;
    MainWindow main_window(program_, ShortPassTimings());
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    auto* text1 = Control<QLineEdit>(main_window, "Text1");
    const QString before = text1->text();
    QClipboard* clipboard = QGuiApplication::clipboard();
    QSignalSpy copied(clipboard, &QClipboard::dataChanged);
    // Each copy is handled once the clipboard has told of it.
    const auto copy = [&](const QString& text) {
      const qsizetype seen = copied.size();
      clipboard->setText(text);
      return QTest::qWaitFor([&] { return copied.size() > seen; });
    };
    const QString known = server_.Url("/watch?v=copiado0000");
    QVERIFY(SetClipboardWatchOn(false));
    QVERIFY(copy(known));
    QCOMPARE(text1->text(), before);

    QVERIFY(SetClipboardWatchOn(true));
    QVERIFY(copy(u"https://elsewhere.test/watch?v=x"_s));  // no site of the program's
    QVERIFY(copy(u"ftp://"_s + known.mid(7)));
    QCOMPARE(text1->text(), before);
    QString with_user = known;
    with_user.insert(7, u"user:secret@"_s);
    QVERIFY(copy(with_user));
    QCOMPARE(text1->text(), known);
    QVERIFY(QToolTip::text().startsWith(RuntimeText(RuntimeTextKey::kCopiadocaja)));
    QVERIFY(text1->isEnabled());
    QVERIFY(server_.Requests().isEmpty());

    server_.Route("/watch?v=copiado0000", TestHttpResponse::Ok("<html>").Delay(60000));
    QTest::mouseClick(Control<QPushButton>(main_window, "Command1"), Qt::LeftButton);
    QVERIFY(!text1->isEnabled());
    const QString second = server_.Url("/watch?v=segundo0000");
    QVERIFY(copy(second));
    QCOMPARE(text1->text(), known);
    QCOMPARE(main_window.Queue()->Queue().Addresses(), QStringList{second});
    QVERIFY(QToolTip::text().startsWith(RuntimeText(RuntimeTextKey::kCopiadocola)));
    main_window.Session().CancelPass();
    QVERIFY(SetClipboardWatchOn(false));
  }

  // Three addresses through the real main window, with nobody to answer: the middle page is
  // missing, and the last video's name is taken.
  void RunDownloadsEachAddressInTurnThroughTheMainWindow() {
    QByteArray host = server_.Url("").toUtf8();
    host.replace("/", "\\/");
    const auto page = [&](const QByteArray& title, const QByteArray& file) {
      return TestHttpResponse::Ok("<title>YouTube - " + title + "</title>\"fmt_url_map\": \"5|" +
                                  host + "\\/" + file + "\"");
    };
    server_.Route("/watch?v=primero0000", page("Primero", "f1"));
    server_.Route("/watch?v=tercero0000", page("Tercero", "f3"));
    server_.Route("/f1", TestHttpResponse::Ok("FLV one"));
    server_.Route("/f3", TestHttpResponse::Ok("FLV three"));
    QVERIFY(WriteBytes(DownloadFolder() + "/Brisol Tercero.flv", "older"));
    program_.tray = false;
    MainWindow main_window(program_, ShortPassTimings());
    main_window.show();
    auto* main_text1 = Control<QLineEdit>(main_window, "Text1");
    MainWindowAdapter link(main_text1, Control<QPushButton>(main_window, "Command1"),
                           main_window.Session());
    QueueWindow window(link, {}, nullptr, 20);
    window.Open();
    const QStringList addresses = {server_.Url("/watch?v=primero0000"),
                                   server_.Url("/watch?v=missing0000"),
                                   server_.Url("/watch?v=tercero0000")};
    for (const QString& address : addresses) window.AddThroughEntryBox(address);

    Control<QPushButton>(window, "Command1")->click();
    QVERIFY(!main_text1->isEnabled());
    QVERIFY(main_text1->isReadOnly());
    auto* command2 = Control<QPushButton>(window, "Command2");
    QTRY_VERIFY_WITH_TIMEOUT(!command2->isVisible(), 30000);

    auto* list2 = Control<QListWidget>(window, "List2");
    QCOMPARE(Texts(list2), (QStringList{"Video descargado", "Error", "Video descargado"}));
    const QString reason = RuntimeText(RuntimeTextKey::kNoencontrado);
    QCOMPARE(list2->item(1)->toolTip(), reason);
    QCOMPARE(Control<QListWidget>(window, "List1")->item(1)->toolTip(), reason);
    QCOMPARE(list2->item(0)->toolTip(), QString());
    QStringList targets;
    for (const TestHttpRequest& request : server_.Requests()) targets << request.target;
    QCOMPARE(targets, (QStringList{"/watch?v=primero0000", "/f1", "/watch?v=missing0000",
                                   "/watch?v=tercero0000", "/f3"}));
    QCOMPARE(FileBytes(DownloadFolder() + "/Brisol Primero.flv"), "FLV one"_ba);
    QCOMPARE(FileBytes(DownloadFolder() + "/Brisol Tercero.flv"), "older"_ba);
    QCOMPARE(FileBytes(DownloadFolder() + "/Brisol Tercero (2).flv"), "FLV three"_ba);
    QCOMPARE(prompts_.AskedTexts(), QStringList());
    QCOMPARE(FileBytes(WritableFile("descargas.txt")),
             "\"" + addresses[1].toLatin1() + "\",\"Espere...\"\r\n");
    QVERIFY(main_text1->isEnabled());
    QVERIFY(!main_text1->isReadOnly());
    QVERIFY(Control<QPushButton>(window, "Command1")->isEnabled());

    // The failed entry retried once its page is there: it alone runs, and is done.
    server_.Route("/watch?v=missing0000", page("Segundo", "f2"));
    server_.Route("/f2", TestHttpResponse::Ok("FLV two"));
    auto* list1 = Control<QListWidget>(window, "List1");
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {},
                      list1->visualItemRect(list1->item(1)).center());
    QVERIFY(window.CanRetryChosen());
    window.RetryChosen();
    QVERIFY(command2->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(!command2->isVisible(), 30000);
    QCOMPARE(Texts(list2),
             (QStringList{"Video descargado", "Video descargado", "Video descargado"}));
    QCOMPARE(list2->item(1)->toolTip(), QString());
    QCOMPARE(FileBytes(DownloadFolder() + "/Brisol Segundo.flv"), "FLV two"_ba);
    QCOMPARE(FileBytes(WritableFile("descargas.txt")), QByteArray());
    QCOMPARE(prompts_.AskedTexts(), QStringList());
    server_.Route("/watch?v=missing0000", TestHttpResponse::Status(404));

    // Outside a run the user is told again.
    main_text1->setText(addresses[1]);
    QSignalSpy ended(&main_window.Session(), &DownloadSession::PassEnded);
    QTest::mouseClick(Control<QPushButton>(main_window, "Command1"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(ended.size(), 1, 30000);
    QCOMPARE(prompts_.AskedTexts(), QStringList{reason});
    for (const char* name :
         {"/Brisol Tercero.flv", "/Brisol Tercero (2).flv", "/Brisol Segundo.flv"}) {
      QFile::remove(DownloadFolder() + name);
    }
  }

  // With the main window in the screen's bottom right corner, the queue still opens inside
  // the screen, in its middle; moved by the user, it stays there when opened again.
  void OpensInsideTheScreen() {
    program_.tray = false;
    MainWindow main_window(program_, ShortPassTimings());
    const QRect area = main_window.screen()->availableGeometry();
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    main_window.move(area.bottomRight() - QPoint(40, 40));
    QTRY_COMPARE(main_window.pos(), area.bottomRight() - QPoint(40, 40));
    QueueWindow* queue = main_window.Queue();
    queue->Open();
    QVERIFY(QTest::qWaitForWindowExposed(queue));
    QVERIFY(area.contains(queue->frameGeometry()));
    const QPoint off_centre = queue->frameGeometry().center() - area.center();
    QVERIFY(off_centre.manhattanLength() <= 16);  // a frame not yet known when placed
    const QPoint moved = area.topLeft() + QPoint(10, 20);
    queue->move(moved);
    queue->close();
    queue->Open();
    QTRY_COMPARE(queue->pos(), moved);
  }

  void MainWindowHoldsTheQueue() {
    program_.tray = false;
    MainWindow main_window(program_, ShortPassTimings());
    QueueWindow* queue = main_window.Queue();
    QVERIFY(queue != nullptr);
    queue->Open();
    QVERIFY(queue->isVisible());
    queue->AddThroughEntryBox(server_.Url("/watch?v=slowpage000"));
    server_.Route("/watch?v=slowpage000", TestHttpResponse::Ok("<html>").Delay(60000));
    Control<QPushButton>(*queue, "Command1")->click();
    auto* main_text1 = Control<QLineEdit>(main_window, "Text1");
    QCOMPARE(main_text1->text(), server_.Url("/watch?v=slowpage000"));
    QVERIFY(!main_text1->isEnabled());
    QVERIFY(main_text1->isReadOnly());
    QCOMPARE(queue->findChild<QTimer*>(u"Timer1"_s)->interval(), 3000);
    main_window.Session().CancelPass();
    QVERIFY(main_text1->isEnabled());
  }
};

QTEST_MAIN(QueueWindowTest)
#include "test_queue_window.moc"
