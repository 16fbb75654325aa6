// The browser window Form6 with the real web engine against loopback pages, the site domains
// pointed at paths of one local server, and the real main window and queue behind it.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QSignalSpy>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineView>
#include <QtTest>

#include "browser/browser_launcher.h"
#include "browser/browser_window.h"
#include "browser/favourites.h"
#include "browser/web_engine_setup.h"
#include "common/host_settings.h"
#include "common/paths.h"
#include "common/qt_translations.h"
#include "queue/queue_window.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

// An upper limit for one page load in milliseconds; the waits end as soon as their condition
// holds.
constexpr int kLoadTimeoutMs = 20000;

// The fourteen sites the site check accepts plus megavideo, vxv, dalealplay, mp3tube and lastfm.
// Those five also get a domain and a page, so that their refusal is tested on addresses that
// really load.
const char* const kSiteKeys[] = {"youtube", "dailymotion", "tutv",    "yahoo",   "joj",
                                 "xvideos", "youporn",     "220ro",   "blastro", "megavideo",
                                 "myspace", "elbutanero",  "goear",   "vxv",     "libero",
                                 "terra",   "dalealplay",  "mp3tube", "lastfm"};

// Title and body go into the page unescaped, so a case can pass markup and scripts. The title is
// what the window and the view later report.
QByteArray Page(const QByteArray& title, const QByteArray& body = {}) {
  return "<html><head><title>" + title + "</title></head><body>" + body + "</body></html>";
}

// The main window and the browser as the program joins them.
struct Rig {
  // The context is filled by position, so its entries must keep the order of AppContext's fields.
  // Addresses meant for the desktop browser are only noted in `opened_outside` and reported as
  // opened. The references are kept, not copied, so the arguments must outlive the rig.
  Rig(ScriptedPrompts& prompts, SettingsStore& settings, ProgramValues& values,
      QStringList& opened_outside)
      : context{&prompts,
                {},
                [&opened_outside](const QString& address) {
                  opened_outside << address;
                  return true;
                },
                [] { return true; },
                [] { return false; },
                &settings,
                &values,
                &network,
                HostSetting,
                {},
                {}},
        main(context),
        launcher(context, BrowserMainWindow{&main, main.Link(), &main.Session(), main.Queue()}) {}
  // The order of these members matters: the context points at the network manager, the main window
  // is built from the context, and the launcher from both. Destruction runs the other way, so the
  // launcher goes before the main window it uses.
  QNetworkAccessManager network;
  AppContext context;
  MainWindow main;
  BrowserLauncher launcher;
};

}  // namespace

// Each case drives a fresh main window and launcher, while the local server, the settings and the
// scripted prompts are shared by all of them. A case opens the browser, waits for a page to
// finish, calls the site check by hand where it needs one, and then looks at controls found by
// their object names. Routes added by one case stay on the server for the later ones.
class BrowserWindowTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  ScriptedPrompts prompts_;
  SettingsStore settings_;
  ProgramValues values_;
  QStringList opened_outside_;
  // Declared last because it points at the members above it: they are built before it and
  // destroyed after it.
  std::unique_ptr<Rig> rig_;

  QString Url(const QString& path) const { return server_.Url(path); }

  // The test runs the site check itself: Timer1 is stopped.
  BrowserWindow* Open() {
    // The main window is shown first so that a case can see the browser hide it and the close
    // bring it back.
    rig_->main.show();
    rig_->launcher.Open();
    BrowserWindow* window = rig_->launcher.Window();
    auto* timer1 = window->findChild<QTimer*>(u"Timer1"_s);
    // A null result means that Timer1 was missing, not running or not set to 4000 ms. Once it is
    // stopped, the download button changes only at load end or when a case calls SiteCheck, so a
    // tick cannot fall between two checks.
    if (timer1 == nullptr || !timer1->isActive() || timer1->interval() != 4000) return nullptr;
    timer1->stop();
    return window;
  }

  // Waits until the view has finished loading `url`.
  static bool WaitLoaded(BrowserWindow* window, const QString& url) {
    auto* label = window->findChild<QLabel*>(u"Label1"_s);
    // The three conditions are needed together: "Listo" may still be there from the page before,
    // and the view's url alone does not show that loading has ended. The result of the wait is
    // dropped because the return value compares the session's address once more. Addresses are
    // compared as whole strings.
    static_cast<void>(QTest::qWaitFor(
        [&] {
          return window->View()->url().toString() == url && label->text() == u"Listo"_s &&
                 window->Session().CurrentAddress() == url;
        },
        kLoadTimeoutMs));
    return window->Session().CurrentAddress() == url;
  }

  // Takes a path on the local server. Navigate only starts the load, so the wait belongs to it.
  bool NavigateAndWait(BrowserWindow* window, const QString& path) {
    window->Navigate(Url(path));
    return WaitLoaded(window, Url(path));
  }

  // Where a keyboard's key goes: an open completion list, else the focused control.
  static QWidget* KeyboardTarget() {
    // QTest sends a key straight to the widget it is given. Naming the line edit while the
    // completion list is open would bypass the list, which receives the keys in real use.
    QWidget* popup = QApplication::activePopupWidget();
    return popup != nullptr ? popup : QApplication::focusWidget();
  }

  template <typename T>
  static T* Control(QWidget* window, const char* name) {
    // Finds a control at any depth by type and object name; the result is null when either does
    // not match.
    return window->findChild<T*>(QString::fromLatin1(name));
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QVERIFY(QDir().mkpath(DownloadFolder()));
    const QByteArray base = Url(u""_s).mid(7).toUtf8();
    QByteArray ini = "[hosts]\nYoutubeHost=http://" + base + "/yt\nYoutubeWatchHost=http://" +
                     base + "/yt/es\n[domains]\n";
    for (const char* key : kSiteKeys) ini += QByteArray(key) + "=" + base + "/" + key + "\n";
    QFile file(home_.filePath(u"sites.ini"_s));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(ini);
    file.close();

    server_.Route("/youtube/", TestHttpResponse::Ok(Page("YT home")));
    for (const char* key : kSiteKeys) {
      server_.Route("/" + QByteArray(key) + "/page", TestHttpResponse::Ok(Page(key)));
    }
    server_.Route("/youtube/watch?v=abc", TestHttpResponse::Ok(Page("YT watch")));
    // The only one of these fixed pages with a link; a case uses it to leave the page without
    // calling Navigate.
    server_.Route("/dailymotion/one",
                  TestHttpResponse::Ok(Page("one", "<a id='l' href='/dailymotion/two'>two</a>")));
    server_.Route("/dailymotion/two", TestHttpResponse::Ok(Page("two")));
    server_.Route("/dailymotion/three", TestHttpResponse::Ok(Page("three")));
    server_.Route("/elsewhere", TestHttpResponse::Ok(Page("elsewhere")));
  }

  // Runs before every case and every data row. Restoring is off and the home is the YouTube page,
  // so an opened browser loads exactly one known page unless the case changes that first.
  void init() {
    prompts_ = ScriptedPrompts();
    opened_outside_.clear();
    settings_.SetRestorePage(u"No"_s);
    values_.SetBrowserHome(Url(u"/youtube/"_s));
    // The files go before the new rig is built, so neither favourites nor a stored queue from the
    // case before can be picked up by its windows.
    QFile::remove(WritableFile(u"favori.dat"_s));
    QFile::remove(WritableFile(u"descargas.txt"_s));
    rig_ = std::make_unique<Rig>(prompts_, settings_, values_, opened_outside_);
  }

  // Without this, init would build the next rig while the old one still existed, and two main
  // windows would share the same settings and files.
  void cleanup() { rig_.reset(); }

  // Follows one browser from opening to close: the state of its controls before and after the
  // first page, the button at load end and at the site check, and what the close records.
  void OpensMaximisedAtHomeOverTheHiddenMainWindow() {
    QSignalSpy queue_item(&rig_->launcher, &BrowserLauncher::QueueItemEnabledChanged);
    BrowserWindow* window = Open();
    QVERIFY(window != nullptr);
    QCOMPARE(window->objectName(), u"Form6"_s);
    QVERIFY(window->windowState() & Qt::WindowMaximized);
    QVERIFY(!rig_->main.isVisible());
    for (const char* name : {"Command1", "Command2", "Command3", "Command4", "Command5", "Command6",
                             "Command7", "Command8", "Command9"}) {
      auto* button = Control<QPushButton>(window, name);
      QVERIFY2(button != nullptr, name);
      // A button without a caption must at least have an accessible name, or a screen reader has
      // nothing to say for it.
      QVERIFY2(!button->text().isEmpty() || !button->accessibleName().isEmpty(), name);
    }
    QCOMPARE(Control<QPushButton>(window, "Command6")->text(), u"Descargar Video"_s);
    QCOMPARE(Control<QPushButton>(window, "Command7")->text(), u"Ir"_s);
    QCOMPARE(Control<QPushButton>(window, "Command9")->toolTip(), u"Agregar a Favoritos"_s);
    QVERIFY(Control<QWebEngineView>(window, "WebBrowser1") == window->View());
    QVERIFY(!Control<QLineEdit>(window, "Text1")->isVisible());
    QVERIFY(!Control<QListWidget>(window, "List1")->isVisible());
    auto* cbo_dir = Control<QComboBox>(window, "CboDir");
    QVERIFY(cbo_dir->isEditable());

    QVERIFY(WaitLoaded(window, Url(u"/youtube/"_s)));
    QCOMPARE(window->windowTitle(), u"YT home"_s);
    // Text1 stays hidden, but it still has to follow the address of the page.
    QCOMPARE(Control<QLineEdit>(window, "Text1")->text(), Url(u"/youtube/"_s));
    QCOMPARE(cbo_dir->currentText(), Url(u"/youtube/"_s));
    QCOMPARE(cbo_dir->count(), 1);
    // A YouTube page that is not a watch page: off at load end, on at the site check.
    QVERIFY(!Control<QPushButton>(window, "Command6")->isEnabled());
    window->Session().SiteCheck();
    QVERIFY(Control<QPushButton>(window, "Command6")->isEnabled());
    QCOMPARE(queue_item.last().first().toBool(), true);

    // The window is deleted some time after close returns, so the guarded pointer is polled until
    // it turns null. The main window has to be visible at once.
    QPointer<BrowserWindow> alive(window);
    window->close();
    QVERIFY(rig_->main.isVisible());
    QTRY_VERIFY(alive.isNull());
    QVERIFY(rig_->launcher.Window() == nullptr);
    QCOMPARE(values_.BrowserHome(), Url(u"/youtube/"_s));
    QCOMPARE(settings_.RestorePage(), u"No"_s);
  }

  // At load end only a YouTube watch page turns the button on. The tick accepts a page of any of
  // the fourteen sites, so dailymotion goes from off to on, while vxv and the other refused sites
  // stay off both times.
  void ButtonAtLoadEndAndAtTheTick_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("at_load_end");
    QTest::addColumn<bool>("at_tick");
    QTest::newRow("youtube watch") << "/youtube/watch?v=abc" << true << true;
    QTest::newRow("dailymotion") << "/dailymotion/page" << false << true;
    QTest::newRow("terra") << "/terra/page" << false << true;
    QTest::newRow("vxv") << "/vxv/page" << false << false;
    QTest::newRow("dalealplay") << "/dalealplay/page" << false << false;
    QTest::newRow("mp3tube") << "/mp3tube/page" << false << false;
    QTest::newRow("lastfm") << "/lastfm/page" << false << false;
    QTest::newRow("megavideo") << "/megavideo/page" << false << false;
    QTest::newRow("other page") << "/elsewhere" << false << false;
  }
  void ButtonAtLoadEndAndAtTheTick() {
    QFETCH(QString, path);
    BrowserWindow* window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/youtube/"_s)));
    // Turns the button on for the home page. An "off" after the next load then shows that the load
    // end switched it off, not that it had never been on.
    window->Session().SiteCheck();
    QVERIFY(NavigateAndWait(window, path));
    auto* command6 = Control<QPushButton>(window, "Command6");
    QTEST(command6->isEnabled(), "at_load_end");
    window->Session().SiteCheck();
    QTEST(command6->isEnabled(), "at_tick");
    // Queueing is allowed under the same condition as the button after a tick.
    QTEST(window->Session().QueueAllowed(), "at_tick");
  }

  void DescargarVideoHandsThePageToTheMainWindow() {
    QByteArray host = Url(u""_s).toUtf8();
    host.replace("/", "\\/");
    server_.Route("/youtube/watch?v=endtoend123",
                  TestHttpResponse::Ok("<title>YouTube - Clip</title>\"fmt_url_map\": \"5|" + host +
                                       "\\/file\""));
    server_.Route("/file", TestHttpResponse::Ok("FLV\x01 browser bytes"));
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/youtube/watch?v=endtoend123"_s));
    auto* command6 = Control<QPushButton>(window, "Command6");
    QVERIFY(command6->isEnabled());
    command6->click();
    // The download request unloads the browser and shows the main window.
    QVERIFY(rig_->main.isVisible());
    // The main window is visible as soon as the click returns, but the browser window is deleted
    // later, hence the wait.
    QTRY_VERIFY(rig_->launcher.Window() == nullptr);
    const QString address = Url(u"/youtube/watch?v=endtoend123"_s);
    QCOMPARE(values_.BrowserHome(), address);
    auto* text1 = Control<QLineEdit>(&rig_->main, "Text1");
    QCOMPARE(text1->text(), address);
    // The address field is disabled while the download runs, so its being enabled again marks the
    // end. Only then is it right to read the saved file.
    QTRY_VERIFY_WITH_TIMEOUT(text1->isEnabled(), 10000);
    QVERIFY2(prompts_.asked().isEmpty(), qPrintable(prompts_.AskedTexts().join(u" | "_s)));
    // The name comes from the page title: "YouTube - Clip" loses its "YouTube - " and gets "Brisol
    // " in front.
    QFile saved(DownloadFolder() + u"/Brisol Clip.flv"_s);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("FLV\x01 browser bytes"));
  }

  void QueueTakesTheAddressBoxAfterALink() {
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/dailymotion/one"_s));
    // The click comes from inside the page, so the address box has to learn the new address from
    // the view and not from a call to Navigate.
    window->View()->page()->runJavaScript(u"document.getElementById('l').click()"_s);
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/two"_s)));
    auto* cbo_dir = Control<QComboBox>(window, "CboDir");
    QCOMPARE(cbo_dir->currentText(), Url(u"/dailymotion/two"_s));
    // A screen reader hears the box's name, and the address as its value.
    QAccessibleInterface* cbo_dir_accessible = QAccessible::queryAccessibleInterface(cbo_dir);
    QCOMPARE(cbo_dir_accessible->role(), QAccessible::ComboBox);
    QCOMPARE(cbo_dir_accessible->text(QAccessible::Name), u"Dirección"_s);
    QCOMPARE(cbo_dir_accessible->text(QAccessible::Value), Url(u"/dailymotion/two"_s));
    cbo_dir_accessible->actionInterface()->doAction(QAccessibleActionInterface::showMenuAction());
    QTRY_VERIFY(cbo_dir->view()->isVisible());
    // An open list would be the active popup and would take the keys typed further down.
    cbo_dir->hidePopup();
    // Disabled until the site check has seen a site's page.
    window->QueueAddress();
    // Timer1 is stopped and no site check has run in this window yet, so the request is ignored
    // although the page belongs to an accepted site.
    QVERIFY(rig_->main.Queue()->Queue().Addresses().isEmpty());
    window->Session().SiteCheck();
    window->QueueAddress();
    QCOMPARE(rig_->main.Queue()->Queue().Addresses(), QStringList{Url(u"/dailymotion/two"_s)});
    QCOMPARE(rig_->main.Queue()->Queue().Statuses().size(), 1);

    // Typing needs Enter (or "Ir"); choosing from the list navigates at once.
    QVERIFY(QTest::qWaitForWindowActive(window));
    QTest::mouseClick(cbo_dir->lineEdit(), Qt::LeftButton, {}, QPoint(8, cbo_dir->height() / 2));
    // Selects the old address so that the typed one replaces it.
    QTest::keyClick(KeyboardTarget(), Qt::Key_A, Qt::ControlModifier);
    // The target is looked up again for each character, because the completion list can open in
    // the middle of the typing and takes the keys from then on.
    for (const QChar typed : Url(u"/dailymotion/three"_s))
      QTest::keyClicks(KeyboardTarget(), typed);
    QCOMPARE(cbo_dir->currentText(), Url(u"/dailymotion/three"_s));
    QCOMPARE(window->View()->url().toString(), Url(u"/dailymotion/two"_s));
    QTest::keyClick(KeyboardTarget(), Qt::Key_Return);
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/three"_s)));
    // Home, one, two, three: every completed navigation, in order.
    QCOMPARE(cbo_dir->count(), 4);
    // Changing the index from code does not emit `activated`, so the signal a user's choice would
    // send is emitted by hand. Index 1 is "one", after the home page at 0.
    cbo_dir->setCurrentIndex(1);
    Q_EMIT cbo_dir->activated(1);
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/one"_s)));
    // The box gets a new entry for each completed navigation, even for an address it already
    // lists: "one" is now there twice.
    QCOMPARE(cbo_dir->count(), 5);
    // Both were kept for the completion, newest first.
    const QStringList completion = rig_->launcher.Run().History().Addresses();
    QCOMPARE(completion.first(), Url(u"/dailymotion/one"_s));
    QVERIFY(completion.contains(Url(u"/dailymotion/three"_s)));
  }

  // With the completion list open, Enter goes to the highlighted address, or else to the
  // typed one.
  void EnterWithTheCompletionListOpen_data() {
    QTest::addColumn<bool>("highlight");
    QTest::addColumn<QString>("loaded");
    QTest::newRow("a completion highlighted") << true << "/dailymotion/one";
    QTest::newRow("none highlighted") << false << "/dailymotion/o";
  }
  void EnterWithTheCompletionListOpen() {
    QFETCH(bool, highlight);
    QFETCH(QString, loaded);
    // The shortened address needs a page of its own, or the row without a highlight could not
    // finish loading.
    server_.Route("/dailymotion/o", TestHttpResponse::Ok(Page("o")));
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/dailymotion/one"_s));
    // Leaves "one" again, so that reaching it later takes a real navigation; otherwise the final
    // wait would be satisfied at once.
    QVERIFY(NavigateAndWait(window, u"/dailymotion/two"_s));
    QVERIFY(QTest::qWaitForWindowActive(window));
    auto* cbo_dir = Control<QComboBox>(window, "CboDir");
    QTest::mouseClick(cbo_dir->lineEdit(), Qt::LeftButton, {}, QPoint(8, cbo_dir->height() / 2));
    QTest::keyClick(KeyboardTarget(), Qt::Key_A, Qt::ControlModifier);
    for (const QChar typed : Url(u"/dailymotion/o"_s)) QTest::keyClicks(KeyboardTarget(), typed);
    QAbstractItemView* completions = cbo_dir->completer()->popup();
    QTRY_VERIFY(completions->isVisible());
    if (highlight) QTest::keyClick(KeyboardTarget(), Qt::Key_Down);
    QTest::keyClick(KeyboardTarget(), Qt::Key_Return);
    QVERIFY(!completions->isVisible());
    QVERIFY(WaitLoaded(window, Url(loaded)));
  }

  // In a Spanish session the page's own menu is Spanish, and it offers nothing the program
  // refuses to do (saving, a page's source, a page's downloads).
  void PageMenuSpeaksTheLanguageAndOffersOnlyWhatWorks() {
    const QList<QTranslator*> translators = InstallQtTranslations(u"es"_s);
    // Deleting a translator also takes it out of the application. The guard does this even when a
    // check returns early, so later cases do not run in Spanish.
    const auto uninstall = qScopeGuard([&] { qDeleteAll(translators); });
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/dailymotion/one"_s));
    QVERIFY(QTest::qWaitForWindowActive(window));
    // The web view hands its input to an inner widget, its focus proxy; mouse events have to be
    // sent there to reach the page.
    QWidget* surface = window->View()->focusProxy();
    QVERIFY(surface != nullptr);
    // The only link of this page is at its top, so the middle has nothing under the pointer that
    // would add entries to the menu.
    const QPoint free_spot(surface->width() / 2, surface->height() / 2);
    QTest::mouseClick(surface, Qt::RightButton, {}, free_spot);
    QMenu* menu = nullptr;
    // The web engine asks for the menu some time after the click, so the popup is polled for.
    QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) != nullptr);
    QStringList texts;
    for (const QAction* action : menu->actions()) {
      if (!action->isSeparator()) texts << action->text();
    }
    QCOMPARE(texts, (QStringList{u"Atrás"_s, u"Adelante"_s, u"Recargar"_s}));
    const QWebEngineView* view = window->View();
    // The actions are compared as objects, so an unwanted one would be found whatever its text in
    // the current language.
    for (const auto left_out : {QWebEnginePage::SavePage, QWebEnginePage::ViewSource}) {
      QVERIFY2(!menu->actions().contains(view->pageAction(left_out)),
               qPrintable(view->pageAction(left_out)->text()));
    }
    menu->close();
  }

  void ReopeningStartsAtThePageLeft() {
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/dailymotion/two"_s));
    window->close();
    QTRY_VERIFY(rig_->launcher.Window() == nullptr);
    window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/two"_s)));
    // One entry in the box and one in the view's history show that the new window went straight to
    // the page left, without loading the YouTube home first.
    QCOMPARE(Control<QComboBox>(window, "CboDir")->count(), 1);
    QCOMPARE(window->View()->history()->count(), 1);
  }

  // Two openings in a row: a stored page sets the mark and is loaded, and the close stores the
  // page left in its place. Taking the mark off in the second window makes its close store "No".
  void RestoresTheLastPageWhileMarked() {
    QSignalSpy marks(&rig_->launcher, &BrowserLauncher::RestoreMarkChanged);
    settings_.SetRestorePage(Url(u"/dailymotion/three"_s));
    BrowserWindow* window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/three"_s)));
    QVERIFY(rig_->launcher.Run().RestoreMark());
    QCOMPARE(marks.size(), 1);
    QVERIFY(NavigateAndWait(window, u"/dailymotion/two"_s));
    window->close();
    QCOMPARE(settings_.RestorePage(), Url(u"/dailymotion/two"_s));

    window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/two"_s)));
    window->ToggleRestorePage();
    QVERIFY(!rig_->launcher.Run().RestoreMark());
    window->close();
    QCOMPARE(settings_.RestorePage(), u"No"_s);
  }

  void FavouritesAddShowOpenAndClear() {
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/dailymotion/two"_s));
    // The colon and the slash each become a space and the comma stays, so "Dos: uno/otro, tres" is
    // stored as "Dos  uno otro, tres", with two spaces after "Dos".
    prompts_.QueueInput(u"Dos: uno/otro, tres"_s);
    Control<QPushButton>(window, "Command9")->click();
    QCOMPARE(prompts_.asked().size(), 1);
    QCOMPARE(prompts_.asked()[0].text, AddFavouritePrompt());
    QCOMPARE(prompts_.asked()[0].title, u"Favoritos"_s);
    QCOMPARE(prompts_.asked()[0].default_text, u"two"_s);
    window->SaveFavouritePage();  // cancelled: nothing added
    QCOMPARE(FavouriteNames(WritableFile(u"favori.dat"_s)), QStringList{u"Dos  uno otro, tres"_s});

    // Moves away from the favourite's page, so that opening it has to navigate.
    QVERIFY(NavigateAndWait(window, u"/dailymotion/three"_s));
    Control<QPushButton>(window, "Command8")->click();
    auto* list1 = Control<QListWidget>(window, "List1");
    QVERIFY(list1->isVisible());
    QCOMPARE(list1->count(), 1);
    // The list's signals are emitted directly in place of mouse events. A single click only puts
    // the full name in the tooltip; the double click opens the page and hides the list.
    Q_EMIT list1->itemClicked(list1->item(0));
    QCOMPARE(list1->toolTip(), u"Dos  uno otro, tres"_s);
    Q_EMIT list1->itemDoubleClicked(list1->item(0));
    QVERIFY(!list1->isVisible());
    QVERIFY(WaitLoaded(window, Url(u"/dailymotion/two"_s)));

    // Cleared after showing: the names stay on screen and opening one does nothing.
    window->ShowFavourites();
    prompts_.QueueAnswer(UserPrompts::Answer::kYes);
    window->DeleteAllFavourites();
    QCOMPARE(prompts_.asked().last().text, u"Se borrarán todos los favoritos"_s);
    QCOMPARE(list1->count(), 1);
    // The row is still on screen, but its record is gone from the file: the list closes and the
    // view stays where it is.
    window->OpenFavourite(0);
    QVERIFY(!list1->isVisible());
    QCOMPARE(window->View()->url().toString(), Url(u"/dailymotion/two"_s));
    QCOMPARE(FavouriteNames(WritableFile(u"favori.dat"_s)), QStringList());
  }

  void OnlyWebAddressesAreOpened() {
    BrowserWindow* window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/youtube/"_s)));
    // AddFavourite stores whatever address it gets, so these two records stand for a file with
    // unwanted entries. The refusal has to come when they are opened.
    QVERIFY(AddFavourite(WritableFile(u"favori.dat"_s), u"javascript:document.title='owned'"_s,
                         u"js"_s));
    QVERIFY(AddFavourite(WritableFile(u"favori.dat"_s), u"file:///etc/passwd"_s, u"file"_s));
    window->ShowFavourites();
    window->OpenFavourite(0);
    window->OpenFavourite(1);
    auto* cbo_dir = Control<QComboBox>(window, "CboDir");
    cbo_dir->setEditText(u"javascript:document.title='owned'"_s);
    Control<QPushButton>(window, "Command7")->click();
    // A real navigation afterwards shows that nothing else ran in between.
    QVERIFY(NavigateAndWait(window, u"/elsewhere"_s));
    QCOMPARE(window->View()->title(), u"elsewhere"_s);
    // The two entries are the home page and /elsewhere, so neither favourite nor the text in the
    // address box became a navigation.
    QCOMPARE(window->View()->history()->count(), 2);
  }

  void NewWindowsGoToTheDesktopBrowser() {
    // The link is a block as wide as the page and 2000 pixels high, so a click near the corner
    // hits it whatever the window's size.
    server_.Route("/popup", TestHttpResponse::Ok(
                                Page("popup",
                                     "<a id='p' href='/dailymotion/page' target='_blank' "
                                     "style='display:block;width:100%;height:2000px'>x</a>")));
    BrowserWindow* window = Open();
    QVERIFY(NavigateAndWait(window, u"/popup"_s));
    const int windows = QApplication::topLevelWidgets().size();
    QWidget* surface = window->View()->focusProxy();
    QVERIFY(surface != nullptr);
    QTest::mouseClick(surface, Qt::LeftButton, {}, QPoint(50, 50));
    QTRY_COMPARE_WITH_TIMEOUT(opened_outside_, QStringList{Url(u"/dailymotion/page"_s)},
                              kLoadTimeoutMs);
    QCOMPARE(window->View()->url().toString(), Url(u"/popup"_s));
    // An unchanged number of top-level widgets shows that the request did not open a window of the
    // program as well.
    QCOMPARE(QApplication::topLevelWidgets().size(), windows);
  }

  void PagesGetNoPermissionAndNoDownload() {
    // The page reports through its title, which it sets only when all three answers are in. They
    // are sorted first, so the expected text does not depend on which answer comes back first.
    server_.Route("/perm", TestHttpResponse::Ok(Page("perm", R"(<script>
      const seen = [];
      function done(what) { seen.push(what); if (seen.length == 3) document.title = seen.sort().join(' '); }
      navigator.geolocation.getCurrentPosition(() => done('geo:granted'), () => done('geo:denied'));
      navigator.mediaDevices.getUserMedia({audio: true, video: true})
          .then(() => done('media:granted'), () => done('media:denied'));
      Notification.requestPermission().then(p => done('notify:' + p));
      </script>)")));
    server_.Route("/attach", TestHttpResponse::Ok("not for the view")
                                 .Header("Content-Type", "application/octet-stream")
                                 .Header("Content-Disposition", "attachment; filename=x.bin"));
    BrowserWindow* window = Open();
    QVERIFY(WaitLoaded(window, Url(u"/youtube/"_s)));
    QVERIFY(NavigateAndWait(window, u"/perm"_s));
    QTRY_COMPARE_WITH_TIMEOUT(window->View()->title(), u"geo:denied media:denied notify:denied"_s,
                              kLoadTimeoutMs);

    QList<QWebEngineDownloadRequest::DownloadState> downloads;
    // Qt calls the slots of a signal in the order they were connected. This one is connected after
    // the window was set up, so it sees the state the program's own handler has left: already
    // cancelled.
    connect(window->View()->page()->profile(), &QWebEngineProfile::downloadRequested, this,
            [&downloads](QWebEngineDownloadRequest* download) { downloads << download->state(); });
    window->Navigate(Url(u"/attach"_s));
    QTRY_COMPARE_WITH_TIMEOUT(downloads.size(), 1, kLoadTimeoutMs);
    QCOMPARE(downloads[0], QWebEngineDownloadRequest::DownloadCancelled);
    // A response that is turned into a download does not replace the page, so the view keeps the
    // address it had before.
    QCOMPARE(window->View()->url().toString(), Url(u"/perm"_s));
  }

  void MenuOnTheFreeArea() {
    BrowserWindow* window = Open();
    QSignalSpy menu(window, &BrowserWindow::BrowserMenuRequested);
    QSignalSpy forwarded(&rig_->launcher, &BrowserLauncher::BrowserMenuRequested);
    window->ShowFavourites();
    // Two pixels in from the bottom right corner, a spot that belongs to the window itself and not
    // to one of its controls.
    const QPoint free_area(window->width() - 2, window->height() - 2);
    QTest::mousePress(window, Qt::RightButton, {}, free_area);
    QCOMPARE(menu.size(), 1);
    QCOMPARE(forwarded.size(), 1);
    // The right button asks for the menu and leaves the favourites open; only the left click on
    // the same spot closes them.
    QVERIFY(Control<QListWidget>(window, "List1")->isVisible());
    QTest::mouseClick(window, Qt::LeftButton, {}, free_area);
    QVERIFY(!Control<QListWidget>(window, "List1")->isVisible());
  }
};

// Written out because QTEST_MAIN would create the application first and leave no place for the web
// engine's preparation before it. The test object is declared after the application and so is
// destroyed before it.
int main(int argc, char** argv) {
  PrepareWebEngine();
  QApplication app(argc, argv);
  BrowserWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "test_browser_window.moc"
