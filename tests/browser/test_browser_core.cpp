// The browser's rules without a window: the site check, favori.dat, the restore step and the
// address completion.
#include <cerrno>

#include <QDir>
#include <QFile>
#include <QtTest>

#include "browser/address_history.h"
#include "browser/browser_run.h"
#include "browser/browser_sites.h"
#include "browser/favourites.h"
#include "common/host_settings.h"
#include "common/paths.h"
#include "download/file_transfer.h"
#include "i18n/text_keys.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_files.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

// The cases share one temporary home folder, and QTest runs them in the order they are declared.
// The favourites cases all work on the same favori.dat, so each one first removes, clears or
// rewrites it, or compares only after a clear. The restore and close cases build fresh settings
// and values for every row, so nothing recorded by one row reaches the next. Functions ending in
// _data fill the table that the function of the same name reads row by row.
class BrowserCoreTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QString Favourites() const { return home_.filePath(u"favori.dat"_s); }

 private Q_SLOTS:
  // QTest calls this before the first case and runs none of them if a check here fails, so no case
  // works outside the temporary folder.
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
  }

  // The two answers are checked separately: a page can belong to an accepted site without being a
  // watch page.
  void SiteCheck_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("site");
    QTest::addColumn<bool>("watch");
    QTest::newRow("youtube watch") << "http://www.youtube.com/watch?v=A1b2C3d4E5f" << true << true;
    QTest::newRow("youtube home") << "http://www.youtube.com/" << true << false;
    QTest::newRow("youtube results") << "http://www.youtube.com/results?q=x" << true << false;
    QTest::newRow("dailymotion") << "http://www.dailymotion.com/video/x1" << true << false;
    QTest::newRow("terra, the last") << "http://www.terra.tv/videos" << true << false;
    QTest::newRow("220ro") << "http://www.220.ro/x" << true << false;
    QTest::newRow("vxv") << "http://www.vxv.com/video/1" << false << false;
    QTest::newRow("dalealplay") << "http://www.dalealplay.com/x" << false << false;
    QTest::newRow("mp3tube") << "http://www.mp3tube.net/x" << false << false;
    QTest::newRow("lastfm") << "http://www.lastfm.es/music/x" << false << false;
    QTest::newRow("megavideo") << "http://www.megavideo.com/?v=1" << false << false;
    // The domain is compared with its letter case, so the same address that passes in small
    // letters is refused here for both answers.
    QTest::newRow("domain in capitals") << "http://www.YOUTUBE.com/watch?v=x" << false << false;
    // The path alone does not make a watch page; the host has to match as well.
    QTest::newRow("watch of another site") << "http://example.org/watch?v=x" << false << false;
    QTest::newRow("empty") << "" << false << false;
  }
  void SiteCheck() {
    QFETCH(QString, address);
    QTEST(IsBrowserSite(address, HostSetting), "site");
    QTEST(IsYoutubeWatchPage(address, HostSetting), "watch");
  }

  // Comparing whole lists pins the order as well as the contents, so adding, dropping or moving a
  // site fails here. The shortcuts are a separate list: dalealplay and mp3tube are offered there
  // although SiteCheck expects their pages to be refused.
  void FourteenSitesInOrder() {
    QCOMPARE(BrowserSiteKeys(), (QList<QString>{"youtube", "dailymotion", "tutv", "yahoo", "joj",
                                                "xvideos", "youporn", "220ro", "blastro", "myspace",
                                                "elbutanero", "goear", "libero", "terra"}));
    const QList<SiteShortcut> shortcuts = SiteShortcuts(HostSetting);
    QStringList names;
    for (const SiteShortcut& shortcut : shortcuts) names << shortcut.name;
    QCOMPARE(names, (QStringList{"Youtube", "", "yahoo", "dailymotion", "tutv", "joj", "ro",
                                 "blastro", "lastfees", "myspace", "elbutanero", "videoliber",
                                 "dalealplay", "mp3tube"}));
    // These positions count the unnamed second shortcut: 2 is yahoo, 6 is ro and 11 is videoliber.
    QCOMPARE(shortcuts[2].address, u"http://es.video.yahoo.com/"_s);
    QCOMPARE(shortcuts[6].caption, u"220.ro"_s);
    QCOMPARE(shortcuts[11].address, u"http://video.libero.it"_s);
  }

  void OnlyWebAddressesAreNavigated_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("url");
    QTest::newRow("http") << "http://a.example/x?y=1"
                          << "http://a.example/x?y=1";
    QTest::newRow("https") << "https://a.example/"
                           << "https://a.example/";
    QTest::newRow("no scheme") << "www.youtube.com/watch?v=x"
                               << "http://www.youtube.com/watch?v=x";
    QTest::newRow("scheme in capitals") << "HTTP://a.example/"
                                        << "http://a.example/";
    QTest::newRow("javascript") << "javascript:alert(1)"
                                << "";
    QTest::newRow("javascript in capitals") << "JavaScript:alert(1)"
                                            << "";
    QTest::newRow("file") << "file:///etc/passwd"
                          << "";
    QTest::newRow("local path") << "/etc/passwd"
                                << "";
    QTest::newRow("data") << "data:text/html,<b>x</b>"
                          << "";
    QTest::newRow("ftp") << "ftp://a.example/"
                         << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("blanks") << "   "
                            << "";
  }
  void OnlyWebAddressesAreNavigated() {
    QFETCH(QString, text);
    // An empty QUrl gives an empty string, so one comparison covers both accepted and refused
    // text.
    QTEST(NavigableAddress(text).toString(), "url");
  }

  void NameRule_data() {
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("name");
    // Each reserved character becomes exactly one space, and spaces already there stay. The slash
    // in "a/b" gives one space, while the colon and the space after it in "b: c" give two.
    QTest::newRow("title with / and :") << "YouTube - a/b: c"
                                        << "YouTube - a b  c";
    QTest::newRow("every reserved character") << "1/2\\3<4>5:6|7\"8*9?10&11"
                                              << "1 2 3 4 5 6 7 8 9 10 11";
    QTest::newRow("comma and accents kept") << "Canción, en vivo"
                                            << "Canción, en vivo";
    QTest::newRow("cancelled") << ""
                               << "";
    // The result is not trimmed: two slashes leave a name of two spaces, which is different from
    // the empty name of a cancelled prompt.
    QTest::newRow("only reserved") << "//"
                                   << "  ";
  }
  void NameRule() {
    QFETCH(QString, answer);
    QTEST(FavouriteName(answer), "name");
  }

  void AddPrompt() {
    QCOMPARE(AddFavouriteTitle(), u"Favoritos"_s);
    QCOMPARE(AddFavouritePrompt(),
             u"Agrega esta pagina web a Favoritos\r\n\r\n\r\n\r\n\r\nNombre:"_s);
  }

  // A file that does not exist reads as an empty list and has no address at index 0, so a first
  // start needs no special handling by the caller.
  void FavouritesRoundTrip() {
    QFile::remove(Favourites());
    QVERIFY(FavouriteNames(Favourites()).isEmpty());
    QVERIFY(!FavouriteAddress(Favourites(), 0));
    QVERIFY(AddFavourite(Favourites(), u"http://a.example/1"_s, u"Uno, dos"_s));
    // A quote inside the address would end its quoted field early, so it is stored as %22 and also
    // read back in that form. The accented letter in the name goes to the file as the single byte
    // F3, not as UTF-8.
    QVERIFY(AddFavourite(Favourites(), u"http://a.example/say\"hi\""_s, u"Canción"_s));
    // An empty name, as a cancelled prompt gives, adds nothing: the byte comparison that follows
    // finds just the two earlier records.
    QVERIFY(!AddFavourite(Favourites(), u"http://a.example/3"_s, QString()));
    QCOMPARE(FileBytes(Favourites()),
             QByteArray("\"http://a.example/1\",\"Uno, dos\"\r\n"
                        "\"http://a.example/say%22hi%22\",\"Canci\xf3n\"\r\n"));
    QCOMPARE(FavouriteNames(Favourites()), (QStringList{u"Uno, dos"_s, u"Canción"_s}));
    QCOMPARE(FavouriteAddress(Favourites(), 1), u"http://a.example/say%22hi%22"_s);
    // With two records the valid indexes are 0 and 1. Both the first one past the end and a
    // negative one give no address.
    QVERIFY(!FavouriteAddress(Favourites(), 2));
    QVERIFY(!FavouriteAddress(Favourites(), -1));
  }

  // A favourite that failed to go to the file is still listed, goes before the next one and is
  // told once until an append works again.
  void FailedFavouriteIsKeptAndToldOnce() {
    QVERIFY(ClearFavourites(Favourites()));
    QVERIFY(AddFavourite(Favourites(), u"http://a.example/1"_s, u"Uno"_s));
    const QByteArray old_bytes = FileBytes(Favourites());
    ScriptedPrompts prompts;
    {
      // The limit equals the present size of the file, so an append cannot add even one byte and
      // fails with EFBIG. The inner block ends the limit's life before the append that has to
      // succeed.
      const FileSizeLimit limit(old_bytes.size());
      // If the limit were not in force, both adds would reach the file and the case would say
      // nothing about failure.
      QVERIFY(limit.Active());
      QVERIFY(!AddFavourite(Favourites(), u"http://a.example/2"_s, u"Dos"_s, &prompts));
      QVERIFY(!AddFavourite(Favourites(), u"http://a.example/3"_s, u"Tres"_s, &prompts));
    }
    // Two appends failed, yet a single text was asked, naming the file and the system's reason.
    QCOMPARE(prompts.AskedTexts(), QStringList{RuntimeText(RuntimeTextKey::kNoescribelista,
                                                           {QDir::toNativeSeparators(Favourites()),
                                                            SystemReasonText(EFBIG)})});
    QCOMPARE(FileBytes(Favourites()), old_bytes);
    QCOMPARE(FavouriteNames(Favourites()), (QStringList{"Uno", "Dos", "Tres"}));
    QCOMPARE(FavouriteAddress(Favourites(), 2), u"http://a.example/3"_s);
    // The first append that works writes the waiting records before its own, so the file ends up
    // in the order in which the favourites were added: Dos, Tres, Cuatro.
    QVERIFY(AddFavourite(Favourites(), u"http://a.example/4"_s, u"Cuatro"_s, &prompts));
    QCOMPARE(FileBytes(Favourites()), old_bytes +
                                          "\"http://a.example/2\",\"Dos\"\r\n"
                                          "\"http://a.example/3\",\"Tres\"\r\n"
                                          "\"http://a.example/4\",\"Cuatro\"\r\n");
    QCOMPARE(FavouriteNames(Favourites()), (QStringList{"Uno", "Dos", "Tres", "Cuatro"}));
    QCOMPARE(prompts.asked().size(), 1);
  }

  // A record cut short at the end of the file is not read; the ones before it are.
  void CutRecordEndsTheList() {
    // WriteOnly truncates the file, so records left by the case before do not count here.
    QFile file(Favourites());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The second record stops inside its name, without the closing quote and line end. Its address
    // is complete, but the record still does not count, so index 1 has no address.
    file.write("\"http://a.example/1\",\"Uno\"\r\n\"http://a.example/2\",\"Do");
    file.close();
    QCOMPARE(FavouriteNames(Favourites()), QStringList{u"Uno"_s});
    QVERIFY(!FavouriteAddress(Favourites(), 1));
  }

  void ClearLeavesAnEmptyFile() {
    QVERIFY(AddFavourite(Favourites(), u"http://a.example/1"_s, u"Uno"_s));
    QVERIFY(ClearFavourites(Favourites()));
    QCOMPARE(FileBytes(Favourites()), QByteArray());
    QVERIFY(!FavouriteAddress(Favourites(), 0));
  }

  // Here "opening" is the list of addresses to load in turn, "mark" whether restoring is on, "box"
  // the raw text of the address box at close, and "recorded" the restore page stored afterwards.
  void RestoreStep_data() {
    QTest::addColumn<QString>("restore_page");
    QTest::addColumn<QStringList>("opening");
    QTest::addColumn<bool>("mark");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("no restore") << "No" << QStringList{"http://home/"} << false << " http://shown/ "
                                << "No";
    // Nothing stored still counts as restoring: the mark is set and an empty second address is
    // listed. The blanks around the box text are gone from what is recorded.
    QTest::newRow("first run, nothing stored")
        << "" << QStringList{"http://home/", ""} << true << " http://shown/ "
        << "http://shown/";
    QTest::newRow("stored page") << "http://last/" << QStringList{"http://home/", "http://last/"}
                                 << true << "http://shown/"
                                 << "http://shown/";
    // Only the exact word "No" turns restoring off. In small letters it is taken as a stored page
    // and opened like one.
    QTest::newRow("lower-case no is a page")
        << "no" << QStringList{"http://home/", "no"} << true << "http://shown/"
        << "http://shown/";
  }
  void RestoreStep() {
    QFETCH(QString, restore_page);
    SettingsStore settings;
    ProgramValues values;
    values.SetBrowserHome(u"http://home/"_s);
    settings.SetRestorePage(restore_page);
    BrowserRun run(settings, values, HostSetting, home_.filePath(u"urlcache.txt"_s));
    // The spy has to exist before OpeningAddresses runs, because the count checked below covers
    // the opening and the first close together: one signal when the mark is set, none when it is
    // not.
    QSignalSpy marks(&run, &BrowserRun::RestoreMarkChanged);
    QTEST(run.OpeningAddresses(), "opening");
    QTEST(run.RestoreMark(), "mark");
    QFETCH(QString, box);
    // The browser home takes the page shown whether or not restoring is on; the restore page
    // follows the mark.
    run.RecordClose(u"http://shown/"_s, box);
    QTEST(settings.RestorePage(), "recorded");
    QCOMPARE(values.BrowserHome(), u"http://shown/"_s);
    QCOMPARE(marks.size(), run.RestoreMark() ? 1 : 0);
    // The toggle: with the mark taken off the next close stores "No", with it set the box.
    const bool was_marked = run.RestoreMark();
    run.ToggleRestoreMark();
    QCOMPARE(run.RestoreMark(), !was_marked);
    run.RecordClose(u"http://other/"_s, u" http://other/ "_s);
    QCOMPARE(settings.RestorePage(), was_marked ? u"No"_s : u"http://other/"_s);
  }

  // The close normally makes the page shown the new home. An empty home is replaced by the YouTube
  // address and not by the page shown, and a close before any page finished leaves the home alone.
  void BrowserHomeAtClose_data() {
    QTest::addColumn<QString>("home");
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("after");
    QTest::newRow("page shown") << "http://home/"
                                << "http://shown/"
                                << "http://shown/";
    QTest::newRow("home empty") << ""
                                << "http://shown/"
                                << "http://www.youtube.com";
    QTest::newRow("no page ever finished") << "http://home/"
                                           << ""
                                           << "http://home/";
  }
  void BrowserHomeAtClose() {
    SettingsStore settings;
    ProgramValues values;
    QFETCH(QString, home);
    QFETCH(QString, current);
    values.SetBrowserHome(home);
    BrowserRun run(settings, values, HostSetting, home_.filePath(u"urlcache.txt"_s));
    run.RecordClose(current, current);
    QTEST(values.BrowserHome(), "after");
  }

  // The loop adds five addresses more than the history may hold, so the oldest have to go. Address
  // 3 is among the five oldest, yet it ends in second place, behind only the one added after it,
  // and is listed once.
  void CompletionNewestFirstCappedAndKept() {
    const QString path = home_.filePath(u"urlcache.txt"_s);
    QFile::remove(path);
    AddressHistory history(path);
    history.Load();
    for (int i = 0; i < AddressHistory::kMaxAddresses + 5; ++i) {
      history.Add(u"http://a.example/%1"_s.arg(i));
    }
    history.Add(u"  http://a.example/3  "_s);
    // A line break inside an address becomes a space, so the text stays one entry. The blank text
    // after it is ignored; otherwise it would be first in the list.
    history.Add(u"http://x.example/\nhttp://y.example/"_s);
    history.Add(u"   "_s);
    QCOMPARE(history.Addresses().size(), AddressHistory::kMaxAddresses);
    QCOMPARE(history.Addresses().first(), u"http://x.example/ http://y.example/"_s);
    QCOMPARE(history.Addresses()[1], u"http://a.example/3"_s);
    QCOMPARE(history.Addresses().count(u"http://a.example/3"_s), 1);
    QVERIFY(history.Save());
    // A second object on the same path knows only what Save wrote, so equal lists show that the
    // order also survives the file.
    AddressHistory again(path);
    again.Load();
    QCOMPARE(again.Addresses(), history.Addresses());
  }
};

// The guiless main creates a QCoreApplication, so these cases run without a display and must not
// create widgets.
QTEST_GUILESS_MAIN(BrowserCoreTest)
#include "test_browser_core.moc"
