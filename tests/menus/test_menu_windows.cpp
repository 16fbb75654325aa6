// The menu window Form8 and what its items open, the feedback window against a loopback server,
// the about window's scroll, and the main window's gallery button.

#include <QAction>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "appearance/appearance.h"
#include "common/desktop_notice.h"
#include "common/paths.h"
#include "converter/converter_session.h"
#include "converter/converter_window.h"
#include "download/history_window.h"
#include "download/saved_files.h"
#include "menus/about_window.h"
#include "menus/feedback_window.h"
#include "menus/menu_window.h"
#include "queue/queue_window.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_context.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"
#include "upload/upload_flow.h"

using namespace Qt::StringLiterals;

namespace {

// Skin and background are set in the constructor, so that they are in place before a test builds a
// window from the context.
struct Program : TableContext {
  Program() {
    settings.SetSkinName(u"Normal"_s);
    settings.SetBackgroundChoice(u"clasico"_s);
  }
};

// One line per entry: "-" for a separator, ">name title" then the entries of a sub-menu
// indented, else "name|caption" with "|checked" / "|unchecked" for a checkable item and
// "|disabled" for a disabled one.
QStringList Describe(const QMenu* menu, const QString& indent = QString()) {
  // Turns a menu into lines that can be compared with one expected list, so a wrong order,
  // caption, mark or enabled state shows in a single check. Sub-menus are described by recursion,
  // two blanks deeper for each level.
  QStringList lines;
  for (const QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      lines << indent + u'-';
    } else if (const QMenu* sub = action->menu()) {
      lines << indent + u'>' + sub->objectName() + u' ' + sub->title();
      lines << Describe(sub, indent + u"  "_s);
    } else {
      QString line = indent + action->objectName() + u'|' + action->text();
      if (action->isCheckable()) line += action->isChecked() ? u"|checked"_s : u"|unchecked"_s;
      if (!action->isEnabled()) line += u"|disabled"_s;
      lines << line;
    }
  }
  return lines;
}

}  // namespace

// Each test builds a MenuWindow on its own context, passing the windows the items should act on,
// or nothing where they are not needed. Items and menus are reached by object name and triggered
// as a click would; the results are read from the windows, the settings, the recorded prompts or
// the files in the shared temporary home.
class MenuWindowsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    // Made up front for the tests that open the download folder.
    QVERIFY(QDir().mkpath(DownloadFolder()));
  }

  void HoldsEveryItemInOrder() {
    Program program;
    // The empty second argument leaves out the main window, appearance, queue, upload and browser
    // callback; the menus are built in full without them.
    MenuWindow menus(program.context, {});
    QCOMPARE(menus.objectName(), u"Form8"_s);
    QCOMPARE(menus.windowTitle(), u"Form8"_s);
    QVERIFY(!menus.isVisible());
    auto* command1 = menus.findChild<QPushButton*>(u"Command1"_s);
    QVERIFY(command1 != nullptr);
    QCOMPARE(command1->text(), u"abrir carpeta"_s);
    QCOMPARE(menus.Menu(u"menumat")->title(), u"&menu"_s);
    // These are the captions the menus are built with. Some differ from the language's own, such
    // as "Calidad  HQ" with two blanks, and that difference is what makes the effect of Load
    // visible further down.
    QCOMPARE(Describe(menus.Menu(u"menumat")),
             (QStringList{
                 u">qualitiy Calidad del video Youtube"_s,
                 u"  calidadnormal|Normal|checked"_s,
                 u"  mp4calidad|Calidad  HQ|unchecked"_s,
                 u"  calidadhd|Calidad HD|unchecked"_s,
                 u"  calidad3gp|Calidad 3gp (Movil)|unchecked|disabled"_s,
                 u"-"_s,
                 u"convervideo|Convertidor videos"_s,
                 u"abrelistsa|Abrir Lista de espera"_s,
                 u"-"_s,
                 u"subirvideo|Subir Video"_s,
                 u"-"_s,
                 u"abrir_carpeta|Abrir carpeta"_s,
                 u"-"_s,
                 u"repvideo|Reproducir Video|unchecked"_s,
                 u"-"_s,
                 u"opcionesmon|Opciones"_s,
                 u"-"_s,
                 u"ayuda|Ay&uda"_s,
                 u"acercade|&Acerca de"_s,
                 u"donation|Gracias por su donación al programa"_s,
                 u"envcoment|Enviar &comentarios"_s,
                 u"-"_s,
                 u">pagweb Mis Paginas Web..."_s,
                 u"  paginainicio|Kelvaro"_s,
                 u"  perfyoutube|Youtube - Kelvaro"_s,
                 u"  hi5|Hi5 - Kelvaro"_s,
                 u"-"_s,
                 u"historia|Historial de videos descargados"_s,
                 u"-"_s,
                 u"salirmat|&Salir"_s,
             }));
    // The sub-menu webs is built without entries, so its own line is followed directly by the
    // separator.
    QCOMPARE(Describe(menus.Menu(u"menu2")),
             (QStringList{
                 u"guardapagfavoritos|Guardar pagina en Favoritos"_s,
                 u"favoritos|Favoritos"_s,
                 u"-"_s,
                 u"desclistespera|Descargar en Lista de espera...|disabled"_s,
                 u"avrirlist|Abrir Lista de espera"_s,
                 u"-"_s,
                 u"borrarfavoritos|Borrar todos los Favoritos"_s,
                 u"-"_s,
                 u">webs Paginas Web"_s,
                 u"-"_s,
                 u"restaurarpagina|Restaurar pagina que se abrio ultima vez|unchecked"_s,
             }));
    QCOMPARE(Describe(menus.Menu(u"menu4")),
             (QStringList{u"colaquitar|Quitar de la lista"_s, u"colareintentar|Reintentar ahora"_s,
                          u"colasubir|Subir"_s, u"colabajar|Bajar"_s, u"-"_s,
                          u"borrarlista|Borrar listas"_s, u"-"_s, u"folderopen|Abrir carpeta"_s}));
    QCOMPARE(Describe(menus.Menu(u"menu5")), QStringList{u"borrahisto|Borrar Historial"_s});

    // The start applies the language's captions, Spanish defaults without a file.
    menus.Load();
    const QStringList loaded = Describe(menus.Menu(u"menumat"));
    QVERIFY(loaded.contains(u"  mp4calidad|Calidad HQ|unchecked"_s));
    QVERIFY(loaded.contains(u"  calidad3gp|Calidad 3gp(Movil)|unchecked|disabled"_s));
    QVERIFY(loaded.contains(u"abrelistsa|Abrir lista de espera"_s));
    QVERIFY(loaded.contains(u"subirvideo|Subir video"_s));
    QVERIFY(loaded.contains(u"envcoment|Enviar comentarios"_s));
    QVERIFY(loaded.contains(u"salirmat|Salir"_s));
    QVERIFY(loaded.contains(u"historia|Historial de videos descargados"_s));
    QVERIFY(Describe(menus.Menu(u"menu4")).contains(u"borrarlista|Borrar listas"_s));
  }

  void QualityMarksFollowTheChoice() {
    Program program;
    MenuWindow menus(program.context, {});
    QSignalSpy chosen(&menus, &MenuWindow::YouTubeQualityChosen);
    // Collects the names of the checked quality items, so that comparing with a one-entry list
    // also proves that the others are unchecked.
    const auto marked = [&menus] {
      QStringList names;
      for (const QualityItem& item : QualityItems()) {
        if (menus.Item(item.name)->isChecked()) names << item.name.toString();
      }
      return names;
    };
    menus.Item(u"calidadhd")->trigger();
    QCOMPARE(marked(), QStringList{u"calidadhd"_s});
    menus.Item(u"calidadnormal")->trigger();
    QCOMPARE(marked(), QStringList{u"calidadnormal"_s});
    // The marked item chosen again keeps its mark.
    menus.Item(u"calidadnormal")->trigger();
    QCOMPARE(marked(), QStringList{u"calidadnormal"_s});
    // Three clicks give three signals: choosing the marked item again is reported too.
    QCOMPARE(chosen.size(), 3);
    QCOMPARE(chosen[0][0].toString(), u"22"_s);
    QCOMPARE(chosen[1][0].toString(), u"0"_s);
    QCOMPARE(menus.Actions().YouTubeQuality(), u"0"_s);
  }

  // The mark and the setting are kept equal in both directions. The window takes the mark from the
  // setting when it is built, a click changes the setting, and a change made straight in the
  // settings moves the mark without a click.
  void PlayWhileLoadingMarkIsTheSetting() {
    Program program;
    program.settings.SetPlayWhileLoading(true);
    MenuWindow menus(program.context, {});
    QAction* play = menus.Item(u"repvideo");
    QVERIFY(play->isChecked());
    play->trigger();
    QVERIFY(!play->isChecked());
    QVERIFY(!program.settings.PlayWhileLoading());
    play->trigger();
    QVERIFY(program.settings.PlayWhileLoading());
    program.settings.SetPlayWhileLoading(false);
    QVERIFY(!play->isChecked());
  }

  // The queue's menu and the Delete key act on the entries chosen with the mouse.
  void QueueMenuActsOnTheChosenEntries() {
    Program program;
    // Entries left by an earlier run would shift the row numbers used below.
    QFile::remove(WritableFile(u"descargas.txt"_s));
    MainWindow main(program.context);
    // The parts are, in order, the main window, the appearance, the queue window, the upload flow
    // and the browser callback.
    MenuWindow menus(program.context, {&main, nullptr, main.Queue(), nullptr, {}});
    QueueWindow* queue = main.Queue();
    queue->Open();
    QVERIFY(QTest::qWaitForWindowExposed(queue));
    auto* text1 = queue->findChild<QLineEdit*>(u"Text1"_s);
    // Return adds the typed address, so the rows 0 to 3 hold a/1 to a/4.
    for (const char* address : {"http://a/1", "http://a/2", "http://a/3", "http://a/4"}) {
      text1->clear();
      QTest::keyClicks(text1, QString::fromLatin1(address));
      QTest::keyClick(text1, Qt::Key_Return);
    }
    auto* list1 = queue->findChild<QListWidget*>(u"List1"_s);
    // The middle of a row in the coordinates of the list's viewport. It is worked out at each
    // call, because rows move as the test goes on.
    const auto at = [list1](int row) { return list1->visualItemRect(list1->item(row)).center(); };
    QMenu* menu4 = menus.Menu(u"menu4");
    // 1: the item was enabled and clicked; 0: it was disabled; -1: the menu did not show.
    const auto choose = [&](const char* name, int row) {
      // Through the window, which turns a right click into the context menu's request.
      QTest::mouseClick(queue->windowHandle(), Qt::RightButton, {},
                        list1->viewport()->mapTo(queue, at(row)));
      // The menu opens from the event loop some time after the click, so its visibility is waited
      // for and not read at once.
      if (!QTest::qWaitFor([menu4] { return menu4->isVisible(); })) return -1;
      QAction* item = menus.Item(QString::fromLatin1(name));
      // Read while the menu is open, as whether an item is enabled depends on the entries chosen
      // by the click.
      const bool enabled = item->isEnabled();
      if (enabled) {
        // A real click at the item's place also closes the menu, which trigger() would not do.
        QTest::mouseClick(menu4, Qt::LeftButton, {}, menu4->actionGeometry(item).center());
      } else {
        menu4->hide();
      }
      // Waits until the menu has gone, so that the next right click does not land on an open
      // popup.
      return QTest::qWaitFor([menu4] { return !menu4->isVisible(); }) ? int{enabled} : -1;
    };

    // A right click chooses the entry under it, as a left click does.
    QCOMPARE(choose("colareintentar", 2), 0);  // waiting, not failed
    // Row 2 is a/3; moved up, it changes places with a/2 and the order becomes 1, 3, 2, 4.
    QCOMPARE(choose("colasubir", 2), 1);
    QCOMPARE(queue->Queue().Addresses(),
             (QStringList{"http://a/1", "http://a/3", "http://a/2", "http://a/4"}));
    // The choice went with the moved entry, from row 2 to row 1, so a second move would act on the
    // same entry.
    QCOMPARE(list1->currentRow(), 1);
    QCOMPARE(choose("colabajar", 3), 0);  // the last
    QCOMPARE(choose("colasubir", 0), 0);  // the first

    QTest::mouseClick(list1->viewport(), Qt::LeftButton, {}, at(0));
    // The order is now 1, 3, 2, 4, so rows 0 and 2 choose a/1 and a/2.
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, Qt::ControlModifier, at(2));
    // The right click falls on an entry that is already chosen and must keep both chosen; Delete
    // on the next line then removes the two and leaves a/3 and a/4.
    QCOMPARE(choose("colasubir", 2), 0);  // two chosen: nothing to move
    QTest::keyClick(list1, Qt::Key_Delete);
    QCOMPARE(queue->Queue().Addresses(), (QStringList{"http://a/3", "http://a/4"}));
    // The file already holds the shorter queue while the window is still open. A line has the
    // quoted address and the quoted state, and ends with CR LF.
    QCOMPARE(FileBytes(WritableFile(u"descargas.txt"_s)),
             "\"http://a/3\",\"Espere...\"\r\n\"http://a/4\",\"Espere...\"\r\n"_ba);
    // Row 1 is a/4 by now, so a/3 remains.
    QCOMPARE(choose("colaquitar", 1), 1);
    QCOMPARE(queue->Queue().Addresses(), QStringList{"http://a/3"});
    queue->close();
    // The file is shared through the home, so it is removed for the tests that follow.
    QFile::remove(WritableFile(u"descargas.txt"_s));
  }

  // A batch that ends while the converter is minimised is told by a notice: the file made and
  // its folder, or why the conversion failed. While the window is in front, nothing is told.
  void ConversionOutOfSightIsNoticed_data() {
    QTest::addColumn<bool>("media");
    QTest::addColumn<bool>("minimised");
    QTest::newRow("made") << true << true;
    QTest::newRow("failed") << false << true;
    QTest::newRow("in front") << true << false;
  }
  void ConversionOutOfSightIsNoticed() {
    QFETCH(bool, media);
    QFETCH(bool, minimised);
    const QString input = home_.filePath(media ? u"tono.wav"_s : u"roto.wav"_s);
    // Two of the rows convert the same tono.wav; an mp3 left by the first would make the later
    // existence check meaningless.
    QFile::remove(home_.filePath(u"tono.mp3"_s));
    if (media) {
      // ffmpeg makes a tone of 0.3 seconds. QProcess::execute gives a negative value when the
      // program cannot be started, so a missing ffmpeg skips the row and does not fail it.
      if (QProcess::execute(u"ffmpeg"_s, {u"-v"_s, u"error"_s, u"-y"_s, u"-f"_s, u"lavfi"_s,
                                          u"-i"_s, u"sine=frequency=440:duration=0.3"_s, input}) !=
          0) {
        QSKIP("ffmpeg is needed");
      }
    } else {
      // Plain text under the name of a sound file, so the conversion has something to refuse.
      // Leaving the block closes the file, which puts its bytes on disk before the converter opens
      // it.
      QFile broken(input);
      QVERIFY(broken.open(QIODevice::WriteOnly));
      broken.write("not a sound");
    }
    Program program;
    QList<DesktopNotice> notices;
    // Notices are caught in a list and not shown on the desktop. The callback is in place before
    // the menu window is built.
    program.context.show_notice = [&](const DesktopNotice& notice) { notices << notice; };
    QVERIFY(program.settings.SetNoticesWanted(true));
    MenuWindow menus(program.context, {});
    menus.Item(u"convervideo")->trigger();
    auto* converter = static_cast<ConverterWindow*>(menus.Converter());
    QVERIFY(QTest::qWaitForWindowExposed(converter));
    converter->activateWindow();
    // The "in front" row depends on the converter really being the active window, not just a
    // visible one.
    QVERIFY(QTest::qWaitForWindowActive(converter));
    bool ended = false;
    // Connected after the menu window made its own connection, and Qt calls slots in the order
    // they were connected, so the notice is already in the list when `ended` turns true.
    connect(&converter->Session(), &ConverterSession::BatchEnded, this, [&] { ended = true; });
    converter->Session().OpenOnFile(input);
    converter->Session().SelectPreset(0);
    // Minimised before Convert, so the window is already out of sight however quickly the batch
    // ends.
    if (minimised) converter->showMinimized();
    converter->Session().Convert();
    // Only a guard against a hang: the conversion takes a fraction of a second.
    QVERIFY(QTest::qWaitFor([&] { return ended; }, 60000));
    // The notice would have come first: the menu window follows the batch's end before this
    // test does.
    if (!minimised) {
      QVERIFY(notices.isEmpty());
      converter->close();
      return;
    }
    // One batch gives one notice, whichever way it ends.
    QCOMPARE(notices.size(), 1);
    const DesktopNotice& notice = notices[0];
    // The text of the notice shows the folder with the platform's separators, while the action
    // targets below keep Qt's forward slashes.
    const QString folder = QDir::toNativeSeparators(home_.path());
    if (media) {
      QCOMPARE(notice.summary, u"Conversión terminada"_s);
      QCOMPARE(notice.body, u"tono.mp3\nGuardado en "_s + folder);
      QVERIFY(QFile::exists(home_.filePath(u"tono.mp3"_s)));
      // The first action leads to the new file and the second to its folder; the failed case has
      // no file to lead to and so offers none.
      QCOMPARE(notice.actions.size(), 2);
      QCOMPARE(notice.actions[0].target, home_.filePath(u"tono.mp3"_s));
      QCOMPARE(notice.actions[1].label, u"Abrir carpeta"_s);
      QCOMPARE(notice.actions[1].target, home_.path());
      QVERIFY(!notice.failed);
    } else {
      QCOMPARE(notice.summary, u"La conversión no terminó"_s);
      QVERIFY(notice.failed);
      // The body must carry an actual reason, not an empty or token text.
      QVERIFY2(notice.body.size() > 3, qPrintable(notice.body));
      QVERIFY(notice.actions.isEmpty());
    }
    converter->close();
  }

  // The two items sit in different menus, menumat and menu4, but must lead to the same place.
  void BothOpenFolderItemsOpenTheSameFolder() {
    Program program;
    MenuWindow menus(program.context, {});
    menus.Item(u"abrir_carpeta")->trigger();
    menus.Item(u"folderopen")->trigger();
    QCOMPARE(program.opened, (QStringList{DownloadFolder(), DownloadFolder()}));
  }

  void PopsUpWhereAsked() {
    Program program;
    MainWindow main(program.context);
    MenuWindow menus(program.context, {&main, nullptr, main.Queue(), nullptr, {}});
    // The test makes this link itself: the main window just announces the request, and the menu
    // window places the popup.
    connect(&main, &MainWindow::MainMenuRequested, &menus, &MenuWindow::PopupMainMenu);
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));
    QTest::mousePress(main.findChild<QWidget*>(u"Image1"_s), Qt::RightButton, {}, QPoint(300, 150));
    QTRY_VERIFY(menus.Menu(u"menumat")->isVisible());
    // An open popup would grab the mouse events meant for the next window, so each menu is hidden
    // before the next step.
    menus.Menu(u"menumat")->hide();

    // The queue window's background.
    QueueWindow* queue = main.Queue();
    queue->Open();
    QVERIFY(QTest::qWaitForWindowExposed(queue));
    // Adds an entry by the button this time, so that there is something for borrarlista to remove
    // below.
    queue->Queue().SetEntryText(u"http://a/1"_s);
    queue->findChild<QPushButton*>(u"Command3"_s)->click();
    QCOMPARE(queue->Queue().Addresses().size(), 1);
    QTest::mousePress(queue->findChild<QWidget*>(u"Image1"_s), Qt::RightButton, {}, QPoint(5, 5));
    QTRY_VERIFY(menus.Menu(u"menu4")->isVisible());
    menus.Menu(u"menu4")->hide();
    menus.Item(u"borrarlista")->trigger();
    QVERIFY(queue->Queue().Addresses().isEmpty());

    // The history window's second list.
    QFile::remove(WritableFile(u"historial.dat"_s));
    // Written before the history window opens, so that its first load finds one entry.
    QVERIFY(AppendHistory(u"http://a/visto"_s, QDateTime::currentDateTime()));
    menus.Item(u"historia")->trigger();
    // A QPointer, since the window deletes itself after closing and the test has to see that
    // happen.
    QPointer<HistoryWindow> history = menus.History();
    QVERIFY(history != nullptr);
    QVERIFY(history->isVisible());
    auto* list2 = history->findChild<QListView*>(u"List2"_s);
    QCOMPARE(list2->model()->rowCount(), 1);
    // The history window has no menu of its own, so the one that shows after the next line comes
    // from the menu window.
    QVERIFY(history->findChild<QMenu*>() == nullptr);
    // The signal is emitted directly, which spares the test the synthetic right click and its
    // timing.
    Q_EMIT list2->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(menus.Menu(u"menu5")->isVisible());
    menus.Menu(u"menu5")->hide();
    // Clears the list on show and removes the file behind it as well.
    menus.Item(u"borrahisto")->trigger();
    QCOMPARE(list2->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(WritableFile(u"historial.dat"_s)));

    // A double-click puts the address back into the main window's address box.
    QVERIFY(AppendHistory(u"http://a/otra"_s, QDateTime::currentDateTime()));
    // The window is already open, so it has to read the file again to show the entry just
    // appended.
    history->Load();
    auto* list1 = history->findChild<QListView*>(u"List1"_s);
    Q_EMIT list1->doubleClicked(list1->model()->index(0, 0));
    QCOMPARE(main.findChild<QLineEdit*>(u"Text1"_s)->text(), u"http://a/otra"_s);
    // The double-click also closes the window. Its deletion is left to the event loop, so it is
    // waited for.
    QTRY_VERIFY(history.isNull());
    QVERIFY(program.prompts.asked().isEmpty());
  }

  void ItemsOpenTheirWindows() {
    Program program;
    Appearance appearance(program.settings, [] { return false; });
    UploadFlow upload(program.context, {});
    // A plain widget is enough as main window here: the items under test hide it, show it again or
    // close it.
    QWidget main;
    main.setObjectName(u"Form1"_s);
    QStringList browser_items;
    // The queue is left null on purpose, for the step with abrelistsa; the last part records the
    // names of the items meant for the browser.
    MenuWindow menus(program.context, {&main, &appearance, nullptr, &upload,
                                       [&](const QString& item) { browser_items << item; }});
    main.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main));

    menus.Item(u"convervideo")->trigger();
    QPointer<QWidget> converter = menus.Converter();
    QVERIFY(converter != nullptr);
    QVERIFY(converter->isVisible());
    QCOMPARE(converter->objectName(), u"Form12"_s);
    QCOMPARE(converter->windowTitle(), u"Convertidor de Videos"_s);
    // The converter takes the place of the main window, which comes back as soon as the converter
    // closes.
    QVERIFY(!main.isVisible());
    converter->close();
    QVERIFY(main.isVisible());
    QTRY_VERIFY(converter.isNull());

    menus.Item(u"opcionesmon")->trigger();
    QWidget* options = nullptr;
    // The menu window is not asked for the options window; it is searched for by name among the
    // top-level windows, with the visible test to pass over a hidden one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (window->objectName() == u"Form13" && window->isVisible()) options = window;
    }
    QVERIFY(options != nullptr);
    // The window blocks the others, yet trigger() has returned while it is open, so it does not
    // run an event loop of its own. The test could not go on to close it otherwise.
    QCOMPARE(options->windowModality(), Qt::ApplicationModal);
    options->close();

    menus.Item(u"subirvideo")->trigger();
    QVERIFY(upload.Window()->isVisible());
    upload.Window()->hide();

    menus.Item(u"acercade")->trigger();
    QVERIFY(menus.About() != nullptr && menus.About()->isVisible());
    menus.Item(u"envcoment")->trigger();
    QVERIFY(menus.Feedback() != nullptr && menus.Feedback()->isVisible());

    // No queue here: the item says so.
    menus.Item(u"abrelistsa")->trigger();
    QCOMPARE(program.prompts.AskedTexts(),
             QStringList{u"Esta ventana todavía no está disponible."_s});

    // These items do nothing in the menu window itself: they hand their names, in the order
    // clicked, to the browser callback.
    for (const char* name : {"guardapagfavoritos", "favoritos", "borrarfavoritos"}) {
      menus.Item(QString::fromLatin1(name))->trigger();
    }
    QCOMPARE(browser_items,
             (QStringList{u"guardapagfavoritos"_s, u"favoritos"_s, u"borrarfavoritos"_s}));
    // This item is checkable, and each click turns its mark over.
    QAction* restore = menus.Item(u"restaurarpagina");
    restore->trigger();
    QVERIFY(restore->isChecked());
    restore->trigger();
    QVERIFY(!restore->isChecked());

    menus.Item(u"salirmat")->trigger();
    QVERIFY(!main.isVisible());
  }

  void FeedbackWindowSendsOnceAndCloses() {
    Program program;
    TestHttpServer server;
    // The reply is held back for 200 ms, so the second click below surely falls while the first
    // request is under way.
    server.Route("/kelvaro/guardarmensage.asp", TestHttpResponse::Ok("ok").Delay(200));
    // Set before the feedback window opens, which takes the server's address from here.
    program.hosts[u"hosts/FeedbackSiteHost"_s] = server.Url(QString());
    MenuWindow menus(program.context, {});
    menus.Item(u"envcoment")->trigger();
    QPointer<FeedbackWindow> window = menus.Feedback();
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QCOMPARE(window->objectName(), u"Form5"_s);
    QCOMPARE(window->windowTitle(), u"Enviar Comentario"_s);
    QCOMPARE(window->findChild<QPushButton*>(u"Command1"_s)->text(), u"Cerrar"_s);
    QCOMPARE(window->findChild<QPushButton*>(u"Command2"_s)->text(), u"Enviar"_s);
    auto* text1 = window->findChild<QLineEdit*>(u"Text1"_s);
    auto* text2 = window->findChild<QLineEdit*>(u"Text2"_s);
    auto* text3 = window->findChild<QPlainTextEdit*>(u"Text3"_s);
    QCOMPARE(text1->accessibleName(), u"Nombre:"_s);
    QCOMPARE(text3->accessibleName(), u"Mensaje:"_s);
    QCOMPARE(text3->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    text1->setText(u"Peña & Cía"_s);
    QTest::keyClicks(text2, u"p@x.test"_s);
    text3->setPlainText(u"uno=1&dos\nñandú"_s);
    auto* send = window->findChild<QPushButton*>(u"Command2"_s);
    send->click();
    send->click();  // ignored: the first is still under way
    // A successful send closes the window, and closing deletes it; the pointer turning null shows
    // both.
    QTRY_VERIFY(window.isNull());
    QCOMPARE(server.Requests().size(), 1);
    // The same encoding as in FeedbackBody, now from the window's fields: ñ is %F1, í is %ED, and
    // the line break of the message is sent as %0D%0A.
    QCOMPARE(server.Requests()[0].body,
             "nombre=Pe%F1a+%26+C%EDa&email=p%40x.test&mensaje=uno%3D1%26dos%0D%0A%F1and%FA"_ba);
    QCOMPARE(program.prompts.asked().size(), 1);
    QCOMPARE(program.prompts.asked()[0].text, u"Mensaje enviado"_s);
    QCOMPARE(program.prompts.asked()[0].title, u"KVZT"_s);

    // Each opening starts empty.
    menus.Item(u"envcoment")->trigger();
    // The first window was deleted after sending, so this is a new one and none of the old text
    // can be left in it.
    QVERIFY(menus.Feedback()->findChild<QLineEdit*>(u"Text1"_s)->text().isEmpty());
    menus.Feedback()->close();
  }

  void FeedbackErrorKeepsTheWindowAndItsTexts() {
    Program program;
    TestHttpServer server;
    // The reply promises 100 bytes and stops after 3, which the sender reports as a failure.
    server.Route("/kelvaro/guardarmensage.asp",
                 TestHttpResponse::Ok(QByteArray(100, 'x')).CloseAfter(3));
    program.hosts[u"hosts/FeedbackSiteHost"_s] = server.Url(QString());
    FeedbackWindow window(&program.prompts, program.network, server.Url(QString()));
    // The window lives on the stack; with delete-on-close, the close at the end would delete an
    // object that was not made with new.
    window.setAttribute(Qt::WA_DeleteOnClose, false);
    window.Load();
    window.show();
    window.findChild<QLineEdit*>(u"Text1"_s)->setText(u"Ana"_s);
    window.findChild<QPlainTextEdit*>(u"Text3"_s)->setPlainText(u"hola"_s);
    window.findChild<QPushButton*>(u"Command2"_s)->click();
    QTRY_COMPARE(program.prompts.asked().size(), 1);
    QCOMPARE(program.prompts.asked()[0].title, u" Error "_s);
    QVERIFY(!program.prompts.asked()[0].text.isEmpty());
    // Unlike after a success, the window stays and keeps what was typed, so the user can try again
    // without writing the message anew.
    QVERIFY(window.isVisible());
    QCOMPARE(window.findChild<QLineEdit*>(u"Text1"_s)->text(), u"Ana"_s);
    QCOMPARE(window.findChild<QPlainTextEdit*>(u"Text3"_s)->toPlainText(), u"hola"_s);
    // It can be sent again.
    QVERIFY(!window.Sender().Busy());
    window.findChild<QPushButton*>(u"Command1"_s)->click();
    QVERIFY(!window.isVisible());
  }

  void AboutWindowScrollsAndRestarts() {
    AboutWindow about(nullptr, u"a"_s);
    // On the stack as well, so closing must not delete it.
    about.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(about.objectName(), u"Form9"_s);
    QVERIFY(about.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(about.size(), QSize(816, 616));
    QWidget* box = about.ScrollBox();
    QCOMPARE(box->objectName(), u"picScroll"_s);
    QCOMPARE(box->geometry(), QRect(48, 388, 273, 101));
    auto* timer = about.findChild<QTimer*>(u"Timer1"_s);
    QCOMPARE(timer->interval(), 60);
    QVERIFY(timer->isActive());
    timer->stop();  // stepped by hand below

    // Measured with the window's own font, the way the credits are, so the test holds for whatever
    // font the machine has.
    const int h = QFontMetrics(about.ScrollFont()).boundingRect(QRect(), 0, u"a"_s).height();
    QCOMPARE(about.TextHeight(), h);
    // The start is just below the visible part: the top equals the height of the box, 101.
    QCOMPARE(about.Scroll().Rect(), QRect(0, 101, 273, h));
    // One pixel per tick; drawn where it was, then moved.
    about.Tick();
    // Tick draws first and moves afterwards, so the drawn place is one pixel behind the scroll
    // position.
    QCOMPARE(about.DrawnRect().top(), 101);
    QCOMPARE(about.Scroll().Top(), 100);
    // One tick is already done, so the loop makes 100 + h more. In total 101 + h ticks move the
    // top from 101 to -h; with h = 15 that is 116 ticks down to -15.
    for (int i = 1; i < 101 + h; ++i) about.Tick();
    QCOMPARE(about.Scroll().Top(), -h);
    // The text has left at the top, and this tick puts it back below the box.
    about.Tick();
    QCOMPARE(about.Scroll().Top(), 101);

    about.show();
    QVERIFY(QTest::qWaitForWindowExposed(&about));
    // A click on the picture closes the window, which has no frame and so no close button.
    QTest::mouseClick(about.findChild<QWidget*>(u"Image1"_s), Qt::LeftButton);
    QVERIFY(!about.isVisible());
  }

  void AboutHeightIsMeasuredUnwrapped() {
    // A line far wider than the box is drawn on several lines but counts as one.
    AboutWindow wide(nullptr, QString(400, u'w') + u" "_s + QString(400, u'w'));
    wide.setAttribute(Qt::WA_DeleteOnClose, false);
    const QFontMetrics metrics(wide.ScrollFont());
    const int one_line = metrics.boundingRect(QRect(), 0, u"w"_s).height();
    // The two words of 400 letters give the height of a single "w", so the width of the box plays
    // no part in the measure.
    QCOMPARE(wide.TextHeight(), one_line);
    AboutWindow two(nullptr, u"uno\r\ndos"_s);
    two.setAttribute(Qt::WA_DeleteOnClose, false);
    // The CR LF in the text counts as one line break, the same as a bare line feed.
    QCOMPARE(two.TextHeight(), metrics.boundingRect(QRect(), 0, u"uno\ndos"_s).height());
    QVERIFY(two.TextHeight() > one_line);
    AboutWindow none(nullptr, u""_s);
    none.setAttribute(Qt::WA_DeleteOnClose, false);
    QCOMPARE(none.TextHeight(), 0);
    // With nothing to scroll the timer is not started, so an empty window does not wake up every
    // 60 ms.
    QVERIFY(!none.findChild<QTimer*>(u"Timer1"_s)->isActive());
    // The program's own credits name it and the libraries it stands on.
    const QString credits = AboutWindow::DefaultCredits();
    for (const QString& part : {u"dunmora"_s, u"Qt"_s, u"FFmpeg"_s, u"GStreamer"_s}) {
      QVERIFY2(credits.contains(part), qPrintable(part));
    }
  }

  void GalleryButtonOpensTheLanguagesPage() {
    Program program;
    program.hosts[u"services/GalleryPageEn"_s] = u"http://maker.test/en"_s;
    MainWindow main(program.context);
    MenuWindow menus(program.context, {&main, nullptr, nullptr, nullptr, {}});
    // The button just emits a signal; OpenGallery returns a bool, which a connection ignores.
    connect(&main, &MainWindow::GalleryRequested, &menus.Actions(), &MenuActions::OpenGallery);
    auto* command4 = main.findChild<QPushButton*>(u"Command4"_s);
    command4->click();  // no language value: nothing
    QVERIFY(program.opened.isEmpty());
    // Set after the window and the menus were built: the language is read at the click, so a
    // change takes effect without a restart.
    program.settings.SetLanguageValue(u"ingles"_s);
    command4->click();
    // The list holds one page, so the first click, made without a language, left nothing behind to
    // be opened later.
    QCOMPARE(program.opened, QStringList{u"http://maker.test/en"_s});
    QVERIFY(program.prompts.asked().isEmpty());
  }
};

// These tests show real windows, so they need a full QApplication and a display or a platform
// plugin that stands in for one.
QTEST_MAIN(MenuWindowsTest)
#include "test_menu_windows.moc"
