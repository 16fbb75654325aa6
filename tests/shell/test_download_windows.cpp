// The windows of a download: the main window end to end, the found-videos window and the
// history window.
#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QtTest>

#include "common/paths.h"
#include "download/history_window.h"
#include "download/saved_files.h"
#include "download/thumbnail_cache.h"
#include "menus/found_videos_window.h"
#include "queue/queue_window.h"
#include "shell/main_window.h"
#include "shell/splash_window.h"
#include "tests/queue/scripted_main_window.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

// The windows run against a local HTTP server and scripted prompts. The server is shared and init
// does not reset it, so routes set by earlier tests stay and the tests use paths of their own.
class DownloadWindowsTest : public QObject {
  Q_OBJECT

 private:
  // Built first and destroyed last, so the home folder is there for as long as the members below.
  // prompts_ refers into context_ and has to come after it.
  TestHome home_;
  TestHttpServer server_;
  TestContext context_;
  ScriptedPrompts& prompts_ = context_.prompts;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QVERIFY(QFile::copy(QFINDTESTDATA("../../data/icon.ico"), AppFile("icon.ico")));
    QVERIFY(QDir().mkpath(DownloadFolder()));
    QVERIFY(WriteHostSettingsOverride(
        "[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
        "\n[domains]\nyoutube=" + server_.Url("/watch").mid(7).toUtf8() + "\n"));
  }

  void init() {
    context_.Reset();
    context_.tray = false;
    QFile::remove(WritableFile(QStringLiteral("descargas.txt")));
  }

  void AddressTypedIntoTheMainWindowIsDownloaded() {
    QByteArray host = server_.Url("").toUtf8();
    // The page gives the video address with its slashes escaped, as in http:\/\/host\/file, so it
    // has to be unescaped before it can be fetched.
    host.replace("/", "\\/");
    server_.Route(
        "/watch?v=endtoend123",
        TestHttpResponse::Ok("<title>YouTube - Clip: one/two?</title>\"fmt_url_map\": \"5|" + host +
                             "\\/file\""));
    server_.Route("/file", TestHttpResponse::Ok("FLV\x01 video bytes"));
    MainWindow window(context_);
    window.show();
    auto* text1 = window.findChild<QLineEdit*>("Text1");
    text1->setFocus();
    text1->selectAll();
    QTest::keyClicks(text1, server_.Url("/watch?v=endtoend123"));
    QTest::keyClick(text1, Qt::Key_Return);
    // The box is disabled for as long as the download runs, so its return to enabled marks the
    // end, after which the file can be read.
    QVERIFY(!text1->isEnabled());
    QTRY_VERIFY_WITH_TIMEOUT(text1->isEnabled(), 10000);
    QCOMPARE(window.windowTitle(), MainWindow::IdleCaption());
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    // The title loses "YouTube - " in front and gets "Brisol " instead. The colon and the slash
    // each turn into a blank, so "Clip: one/two?" has two blanks after "Clip", and the question
    // mark at the end leaves none before the extension.
    QFile saved(DownloadFolder() + "/Brisol Clip  one two.flv");
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("FLV\x01 video bytes"));
    QCOMPARE(window.findChild<QLineEdit*>("Text4")->text(), QStringLiteral("100 %"));
  }

  // While the video comes in, the caption and the tray tip lead with its percentage; at the end
  // they are the usual ones again.
  void CaptionAndTrayTipShowThePercentageWhileTheVideoComes() {
    QByteArray host = server_.Url("").toUtf8();
    host.replace("/", "\\/");
    server_.Route("/watch?v=percent1234",
                  TestHttpResponse::Ok("<title>YouTube - Slow</title>\"fmt_url_map\": \"5|" + host +
                                       "\\/slow\""));
    // 40 pieces of 2.5 percent each, with a pause between them, leave time to see a value between
    // 0 and 100.
    server_.Route("/slow", TestHttpResponse::Pattern(400000).PieceSize(10000).PieceDelay(20));
    MainWindow window(context_);
    window.show();
    auto* text4 = window.findChild<QLineEdit*>("Text4");
    window.Session().SetPageAddress(server_.Url("/watch?v=percent1234"));
    window.Session().RequestDownload();
    // Takes the number before the blank, such as 37 from "37 %". A text that is no number gives 0,
    // so the wait goes on until real progress shows, and 100 is already too late.
    const auto midway = [&] {
      const int percent = text4->text().section(u' ', 0, 0).toInt();
      return percent > 0 && percent < 100;
    };
    QTRY_VERIFY_WITH_TIMEOUT(midway(), 10000);
    // No events are handled between the end of the wait and these checks, so the percentage cannot
    // move on while box, caption and tip are compared.
    QCOMPARE(window.windowTitle(), text4->text() + " - Descargando...");
    QCOMPARE(window.TrayIcon()->toolTip(), "Kelvaro Youtube - " + text4->text());
    QTRY_VERIFY_WITH_TIMEOUT(!window.Session().PassRunning(), 20000);
    QCOMPARE(window.windowTitle(), MainWindow::IdleCaption());
    QCOMPARE(window.TrayIcon()->toolTip(), QStringLiteral("Kelvaro Youtube"));
    // The next pass does not start from the last one's "100 %".
    window.Session().BeginPass();
    QCOMPARE(window.windowTitle(), QStringLiteral("Espere..."));
    // Closes the pass opened by hand, so that the window is not destroyed with one running.
    window.Session().EndPass();
  }

  // Every window of a download wears the program's icon (none falls back to the
  // application's here); the found videos open over the main window, which asked for them.
  void WindowsWearTheIconAndFoundVideosOpenOverTheMainWindow() {
    MainWindow window(context_);
    window.move(200, 150);
    window.show();
    auto* found = window.findChild<FoundVideosWindow*>("Form4");
    QVERIFY(found != nullptr);
    found->ShowWithCaption("Se encontraron 2 videos");
    // Halving odd sizes can put the centres one pixel apart, both across and down, hence the 2.
    QVERIFY2((found->geometry().center() - window.geometry().center()).manhattanLength() <= 2,
             qPrintable(QStringLiteral("%1,%2").arg(found->x()).arg(found->y())));
    auto* history = new HistoryWindow({}, &window);
    auto* splash = new SplashWindow(context_, {}, &window);
    for (QWidget* shown : QList<QWidget*>{&window, found, history, splash, window.Queue()}) {
      QVERIFY2(!shown->windowIcon().isNull(), qPrintable(shown->objectName()));
    }
    QVERIFY(QApplication::windowIcon().isNull());
  }

  void FoundVideosAcceptTable_data() {
    QTest::addColumn<QList<int>>("ticked");
    QTest::addColumn<QStringList>("downloaded");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QStringList>("queued");
    QTest::addColumn<bool>("queue_shown");
    QTest::newRow("none") << QList<int>{} << QStringList{}
                          << QStringList{"No seleccionó ningun video"} << QStringList{} << false;
    // A single video is downloaded at once and also put in the queue, which stays hidden. With
    // two, nothing is downloaded here and the queue window opens instead.
    QTest::newRow("one") << QList<int>{1} << QStringList{"http://y/watch?v=B"} << QStringList{}
                         << QStringList{"http://y/watch?v=B"} << false;
    QTest::newRow("two") << QList<int>{0, 1} << QStringList{} << QStringList{}
                         << QStringList{"http://y/watch?v=A", "http://y/watch?v=B"} << true;
  }
  void FoundVideosAcceptTable() {
    QFETCH(QList<int>, ticked);
    QStringList downloaded;
    ScriptedMainWindow main_window;
    // Declared before the window that is given its pointer, so it outlives that window.
    QueueWindow queue(main_window, {});
    FoundVideosWindow window(
        &prompts_, [&](const QString& a) { downloaded << a; }, &queue);
    window.Clear();
    window.AddVideo("Primero", 1, "http://y/watch?v=A");
    window.AddVideo("Segundo", 2, "http://y/watch?v=B");
    window.ShowWithCaption("Se encontraron 2 videos");
    QCOMPARE(window.windowTitle(), QStringLiteral("Se encontraron 2 videos"));
    auto* list1 = window.findChild<QListWidget*>("List1");
    QCOMPARE(window.findChild<QListWidget*>("List2")->item(1)->text(), QStringLiteral("2"));
    for (int row : ticked) list1->item(row)->setCheckState(Qt::Checked);
    window.findChild<QPushButton*>("Command1")->click();
    QTEST(downloaded, "downloaded");
    QTEST(prompts_.AskedTexts(), "messages");
    // The window closes in all three cases, even after the message that nothing was chosen.
    QVERIFY(!window.isVisible());
    // Through the queue's entry box and "Agregar": waiting, and in the file at once.
    QTEST(queue.Queue().Addresses(), "queued");
    QCOMPARE(queue.Queue().Statuses().count(QStringLiteral("Espere...")),
             queue.Queue().Addresses().size());
    QTEST(queue.isVisible(), "queue_shown");
    // With nothing ticked the queue is left alone, not even loaded.
    QCOMPARE(queue.Queue().Loaded(), !ticked.isEmpty());
    QVERIFY(main_window.pressed().isEmpty());
  }

  // A playlist address: yt-dlp lists its videos, which open in the found-videos list with
  // their pictures and durations; ticked ones go to the queue, which shows the same pictures.
  // A hostile entry (a file: page, a file: picture, a user part) is left out or cleaned.
  void PlaylistOpensTheFoundVideosWithPictures() {
    // Plain pictures of different colour and shape let a single centre pixel tell which one a row
    // shows.
    const auto png = [](QColor colour, int width, int height) {
      QImage image(width, height, QImage::Format_RGB32);
      image.fill(colour);
      QByteArray bytes;
      QBuffer buffer(&bytes);
      buffer.open(QIODevice::WriteOnly);
      image.save(&buffer, "PNG");
      return bytes;
    };
    server_.Route("/t/1.png", TestHttpResponse::Ok(png(Qt::red, 320, 180)));
    server_.Route("/t/2.png", TestHttpResponse::Ok(png(Qt::blue, 120, 90)));
    // This page holds no fmt_url_map, unlike those of the download tests, so the list has to come
    // from yt-dlp.
    server_.Route("/lista", TestHttpResponse::Ok("<html><title>Lista</title></html>"));
    // Picture and duration are taken as JSON values, so an entry can carry the wrong kind, such as
    // the text "largo" for a duration.
    const auto entry = [](const QString& title, const QString& url, const QJsonValue& thumbnail,
                          const QJsonValue& duration) {
      return QJsonObject{{"_type", "url"},
                         {"title", title},
                         {"url", url},
                         {"thumbnail", thumbnail},
                         {"duration", duration}};
    };
    // Four entries go in and three come out. "Fuera" is dropped for its page address, while the
    // fourth stays, with its line break turned into a blank, its "me:pw@" removed and neither
    // picture nor time.
    const QJsonObject answer{
        {"_type", "playlist"},
        {"title", "Lista"},
        {"entries", QJsonArray{entry("Uno", server_.Url("/v/1"), server_.Url("/t/1.png"), 65),
                               entry("Dos", server_.Url("/v/2"), server_.Url("/t/2.png"), 3725.4),
                               entry("Fuera", "file:///etc/passwd", server_.Url("/t/1.png"), 1),
                               entry("Tres\nlinea", "http://me:pw@" + server_.Url("/v/3").mid(7),
                                     "file:///etc/passwd", "largo")}}};
    QFile json(home_.filePath("lista.json"));
    QVERIFY(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(answer).toJson());
    json.close();
    QFile script(home_.filePath("fake-ytdlp"));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // Plays the part of yt-dlp: it ignores its arguments and prints the prepared answer.
    script.write("#!/bin/sh\nexec cat '" + QFile::encodeName(json.fileName()) + "'\n");
    // The script has to be closed before it is run: closing flushes it, and Linux refuses to
    // execute a file that is still open for writing.
    script.close();
    script.setPermissions(script.permissions() | QFile::ExeOwner);
    QVERIFY(WriteHostSettingsOverride("[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
                                      "\n[resolver]\nYtDlpFallback=1\nYtDlpProgram=" +
                                      QFile::encodeName(script.fileName()) + "\n"));
    context_.ytdlp = true;

    MainWindow window(context_);
    window.show();
    auto* text1 = window.findChild<QLineEdit*>("Text1");
    text1->setFocus();
    text1->selectAll();
    QTest::keyClicks(text1, server_.Url("/lista"));
    QTest::keyClick(text1, Qt::Key_Return);
    auto* found = window.findChild<FoundVideosWindow*>("Form4");
    QTRY_VERIFY_WITH_TIMEOUT(found->isVisible(), 10000);
    QCOMPARE(found->windowTitle(), QStringLiteral("Se encontraron 3 videos"));
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(" | ")));
    auto* list1 = found->findChild<QListWidget*>("List1");
    QStringList rows;
    for (int i = 0; i < list1->count(); ++i) rows << list1->item(i)->text();
    // 65 seconds give 1:05, and 3725.4 give 1:02:05, which is 3600 + 2 * 60 + 5 with the fraction
    // dropped. The duration that is a text gives no time at all.
    QCOMPARE(rows, (QStringList{"Uno  (1:05)", "Dos  (1:02:05)", "Tres linea"}));
    // Callers ask for a size of the picture's own shape. QIcon::pixmap may return less than asked,
    // and the point at half the asked size has to lie inside the picture.
    const auto colour_of = [](const QListWidgetItem* item, QSize size) {
      return item->icon().pixmap(size).toImage().pixelColor(size.width() / 2, size.height() / 2);
    };
    QTRY_COMPARE_WITH_TIMEOUT(colour_of(list1->item(0), {160, 90}), QColor(Qt::red), 10000);
    QTRY_COMPARE_WITH_TIMEOUT(colour_of(list1->item(1), {120, 90}), QColor(Qt::blue), 10000);
    QVERIFY(list1->item(2)->icon().isNull());
    // Listing must not open the videos themselves; only their pictures are wanted at this point.
    for (const TestHttpRequest& request : server_.Requests()) {
      QVERIFY2(request.target != "/v/1", "a listed video was fetched");
    }
    // Saves a picture of the window for looking at when the variable is set. The checks do not
    // depend on it.
    if (const QString shots = qEnvironmentVariable("DUNMORA_SHOT_FOLDER"); !shots.isEmpty()) {
      found->grab().save(shots + "/found-videos.png");
    }

    // Ticked with the space key, as the list takes it; "Aceptar" clicked.
    for (int row : {0, 2}) {
      list1->setFocus();
      list1->setCurrentRow(row);
      QTest::keyClick(list1, Qt::Key_Space);
    }
    auto* accept = found->findChild<QPushButton*>("Command1");
    QTest::mouseClick(accept, Qt::LeftButton, {}, accept->rect().center());
    QueueWindow* queue = window.Queue();
    QTRY_VERIFY(queue->isVisible());
    QCOMPARE(queue->Queue().Addresses(), (QStringList{server_.Url("/v/1"), server_.Url("/v/3")}));
    auto* queued = queue->findChild<QListWidget*>("List1");
    QTRY_COMPARE_WITH_TIMEOUT(colour_of(queued->item(0), {80, 45}), QColor(Qt::red), 10000);
    // An entry without a picture has transparent pixels here, where the found-videos list leaves
    // the icon null.
    QCOMPARE(colour_of(queued->item(1), {80, 45}).alpha(), 0);
    // Every row of both lists is as tall, so an entry stays beside its status.
    auto* statuses = queue->findChild<QListWidget*>("List2");
    for (int i = 0; i < 2; ++i) {
      QCOMPARE(statuses->visualItemRect(statuses->item(i)).top(),
               queued->visualItemRect(queued->item(i)).top());
    }
    if (const QString shots = qEnvironmentVariable("DUNMORA_SHOT_FOLDER"); !shots.isEmpty()) {
      queue->grab().save(shots + "/queue.png");
    }
    // A move shows each entry's own picture in the rows it now takes.
    queue->Queue().MoveUp(1);
    QCOMPARE(queue->Queue().Addresses(), (QStringList{server_.Url("/v/3"), server_.Url("/v/1")}));
    QCOMPARE(colour_of(queued->item(0), {80, 45}).alpha(), 0);
    QCOMPARE(colour_of(queued->item(1), {80, 45}), QColor(Qt::red));
    queue->close();
  }

  // A long list asks only for the pictures of the rows in view; the others come when they are
  // scrolled to.
  void LongListAsksOnlyForThePicturesInView() {
    QImage image(16, 9, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // Far more rows than the window shows, so that row 100 lies in neither the first view nor the
    // last.
    constexpr int kRows = 200;
    for (int i = 0; i < kRows; ++i) {
      server_.Route("/long/" + QByteArray::number(i) + ".png", TestHttpResponse::Ok(png));
    }
    // Declared before the window, which is given a pointer to it. It has a folder of its own, so
    // pictures stored by other tests cannot stand in for requests to the server.
    ThumbnailCache thumbnails(context_.network, context_.context.host_setting,
                              home_.filePath("long-cache"));
    FoundVideosWindow window(&prompts_, {}, nullptr);
    window.SetThumbnails(&thumbnails);
    window.Clear();
    for (int i = 0; i < kRows; ++i) {
      const QString page = QStringLiteral("http://site.example/long/%1").arg(i);
      // AddVideo is given only the page address, so the picture's address has to be remembered
      // under that page first.
      thumbnails.Remember(page, server_.Url(QStringLiteral("/long/%1.png").arg(i)));
      window.AddVideo(QStringLiteral("Video %1").arg(i), i + 1, page);
    }
    window.ShowWithCaption("Se encontraron 200 videos");
    auto* list1 = window.findChild<QListWidget*>("List1");
    QTRY_VERIFY_WITH_TIMEOUT(!list1->item(0)->icon().isNull(), 10000);
    list1->setFocus();
    QTest::keyClick(list1, Qt::Key_End);
    QTRY_VERIFY_WITH_TIMEOUT(!list1->item(kRows - 1)->icon().isNull(), 10000);
    // Asked in order, a middle row would have come before the last one.
    for (const TestHttpRequest& request : server_.Requests()) {
      QVERIFY2(request.target != "/long/100.png", "a row never in view was fetched");
    }
    QVERIFY(list1->item(100)->icon().isNull());
  }

  void HistoryWindowListsPutsBackAndClears() {
    QFile::remove(WritableFile("historial.dat"));
    QVERIFY(AppendHistory("http://a/1", QDateTime(QDate(2010, 7, 15), QTime(14, 3, 22))));
    QVERIFY(AppendHistory("http://a/2", QDateTime(QDate(2010, 7, 16), QTime(0, 0))));
    QString put;
    // Made on the heap because a double click makes the window delete itself; alive turns null
    // when that happens.
    auto* window = new HistoryWindow([&](const QString& a) { put = a; });
    QPointer<HistoryWindow> alive(window);
    window->Load();
    window->show();
    auto* list1 = window->findChild<QListView*>("List1");
    auto* list2 = window->findChild<QListView*>("List2");
    // With uniform sizes a view need not measure each row, which matters for a long history.
    QVERIFY(list1->uniformItemSizes() && list2->uniformItemSizes());
    const auto text = [](QListView* list, int row) {
      return list->model()->index(row, list->modelColumn()).data().toString();
    };
    QCOMPARE(list1->model()->rowCount(), 2);
    QCOMPARE(text(list1, 1), QStringLiteral("http://a/2"));
    // The stamp as stored, seconds included; midnight is the date alone, as in the file.
    QCOMPARE(text(list2, 0), QStringLiteral("2010-07-15 14:03:22"));
    QCOMPARE(text(list2, 1), QStringLiteral("2010-07-16"));
    // Choosing a date selects the address in the same row of the other list.
    list2->setCurrentIndex(list2->model()->index(1, list2->modelColumn()));
    QCOMPARE(list1->currentIndex().row(), 1);

    // Clearing removes the file as well, so AppendHistory below has to create it again.
    window->ClearHistoryAndLists();
    QCOMPARE(list1->model()->rowCount(), 0);
    QVERIFY(!QFile::exists(WritableFile("historial.dat")));

    QVERIFY(AppendHistory("http://a/3", QDateTime::currentDateTime()));
    window->Load();
    Q_EMIT list1->doubleClicked(list1->model()->index(0, 0));
    QCOMPARE(put, QStringLiteral("http://a/3"));
    // The wait lets the event loop run, since the window may outlast the signal sent by its own
    // list.
    QTRY_VERIFY(alive.isNull());
  }
};

// Widgets need a QApplication, which QTEST_MAIN sets up here and the guiless form would not.
QTEST_MAIN(DownloadWindowsTest)
#include "test_download_windows.moc"
