// The menu's rules without windows: the quality choice, "Reproducir Video" across runs, the
// folder and pages the items open, the feedback request on the wire, the credits' scroll.

#include <QSignalSpy>
#include <QTest>

#include "common/paths.h"
#include "menus/credits_scroll.h"
#include "menus/feedback_request.h"
#include "menus/menu_actions.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

// The addresses the menu items look up, keyed as "group/name". A test may change `hosts` after
// building its MenuActions, as GalleryAndMakerPages does.
struct Program : TableContext {
  Program() {
    hosts = {
        {u"hosts/PaypalHost"_s, u"https://paypal.test"_s},
        {u"services/DonationAccount"_s, u"dona+1@kelvaro.test"_s},
        {u"services/MakerHomePage"_s, u"http://maker.test/"_s},
        {u"services/MakerYoutubePage"_s, u"http://maker.test/yt"_s},
        {u"services/MakerHi5Page"_s, u"http://maker.test/hi5"_s},
        {u"services/GalleryPageEs"_s, u"http://maker.test/es"_s},
        {u"services/GalleryPageEn"_s, u"http://maker.test/en"_s},
        {u"services/GalleryPageFr"_s, u"http://maker.test/fr"_s},
    };
  }
};

// The part of the donation query after the account. It is compared as text, so the escapes must
// match to the letter, including the lower-case hex digits of %2d. Currency and country vary by
// language; the rest is fixed.
QString DonationQueryTail(const QString& currency, const QString& country) {
  return u"item_name=Programa%20Descargador%20de%20videos%20%28Kelvaro%29&item_number=Donacion&"
         "no_shipping=0&cn=Comentarios&tax=0&currency_code="_s +
         currency + u"&lc="_s + country + u"&bn=PP%2dDonationsBF&charset=UTF%2d8"_s;
}

}  // namespace

// Each test builds its own context and the object under test, and reads the outcome from what the
// context recorded: opened addresses, prompts, settings. The temporary home is shared, so a test
// that depends on a file there removes it first.
class MenuActionsTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
  }

  // A row lists the items clicked in order, the item marked afterwards and the YouTube quality
  // that results. "start" and "HD then Normal" end on the same item but differ in quality: there
  // is no value until something is chosen, then Normal gives "0".
  void QualityChoice_data() {
    QTest::addColumn<QStringList>("clicks");
    QTest::addColumn<QString>("chosen");
    QTest::addColumn<QString>("quality");
    QTest::newRow("start") << QStringList{} << u"calidadnormal"_s << QString();
    QTest::newRow("HD then Normal")
        << QStringList{u"calidadhd"_s, u"calidadnormal"_s} << u"calidadnormal"_s << u"0"_s;
    QTest::newRow("HQ") << QStringList{u"mp4calidad"_s} << u"mp4calidad"_s << u"5"_s;
    QTest::newRow("HD twice") << QStringList{u"calidadhd"_s, u"calidadhd"_s} << u"calidadhd"_s
                              << u"22"_s;
    // The click on calidad3gp is ignored, so the HD choice before it stays in force.
    QTest::newRow("3gp cannot be chosen")
        << QStringList{u"calidadhd"_s, u"calidad3gp"_s} << u"calidadhd"_s << u"22"_s;
  }
  void QualityChoice() {
    QFETCH(QStringList, clicks);
    Program program;
    MenuActions actions(program.context);
    QSignalSpy chosen(&actions, &MenuActions::QualityChosen);
    for (const QString& item : clicks) actions.ChooseQuality(item);
    QTEST(actions.ChosenQuality(), "chosen");
    QTEST(actions.YouTubeQuality(), "quality");
    // Repeating a choice still signals: "HD twice" expects 2. A refused 3gp click does not, so the
    // last row expects 2 - 1 = 1.
    QCOMPARE(chosen.size(), clicks.size() - int(clicks.contains(u"calidad3gp"_s)));
  }

  void PlayWhileLoadingSetAtCloseIsSetAtTheNextStart() {
    // A conf.dat left by an earlier run could already hold the setting and spoil the first check.
    QFile::remove(WritableFile(u"conf.dat"_s));
    {
      // The inner block ends the first run before the second begins, so the value can reach
      // next_run only through the saved file.
      Program program;
      program.settings.LoadSettings();
      MenuActions actions(program.context);
      QVERIFY(!actions.PlayWhileLoading());
      actions.TogglePlayWhileLoading();
      QVERIFY(actions.PlayWhileLoading());
      QVERIFY(program.settings.SaveSettings());
    }
    Program next_run;
    next_run.settings.LoadSettings();
    MenuActions actions(next_run.context);
    QVERIFY(actions.PlayWhileLoading());
    // The toggle changes the settings store itself, not a copy held by MenuActions.
    actions.TogglePlayWhileLoading();
    QVERIFY(!next_run.settings.PlayWhileLoading());
  }

  // The language value is matched exactly: "Español" with a capital opens nothing, just like no
  // language. French keeps US dollars but asks for the country FR. An empty address in a row means
  // that no page is expected.
  void DonationPageByLanguage_data() {
    QTest::addColumn<QString>("language");
    QTest::addColumn<QString>("address");
    const QString head =
        u"https://paypal.test/cgi-bin/webscr?cmd=_donations&"
        "business=dona%2B1%40kelvaro.test&"_s;
    QTest::newRow("español") << u"español"_s << head + DonationQueryTail(u"MXN"_s, u"MX"_s);
    QTest::newRow("ingles") << u"ingles"_s << head + DonationQueryTail(u"USD"_s, u"US"_s);
    QTest::newRow("frances") << u"frances"_s << head + DonationQueryTail(u"USD"_s, u"FR"_s);
    QTest::newRow("none") << QString() << QString();
    QTest::newRow("other") << u"Español"_s << QString();
  }
  void DonationPageByLanguage() {
    QFETCH(QString, language);
    QFETCH(QString, address);
    Program program;
    program.settings.SetLanguageValue(language);
    MenuActions actions(program.context);
    // The return value tells whether a page was opened, and must agree with what the context
    // recorded on the next line.
    QCOMPARE(actions.OpenDonationPage(), !address.isEmpty());
    QCOMPARE(program.opened, address.isEmpty() ? QStringList{} : QStringList{address});
  }

  void GalleryAndMakerPages() {
    Program program;
    MenuActions actions(program.context);
    QVERIFY(!actions.OpenGallery());  // no language value: nothing
    for (const QString& language : {u"español"_s, u"ingles"_s, u"frances"_s}) {
      program.settings.SetLanguageValue(language);
      QVERIFY(actions.OpenGallery());
    }
    for (const QString& item : {u"paginainicio"_s, u"perfyoutube"_s, u"hi5"_s}) {
      QVERIFY(actions.OpenMakerPage(item));
    }
    // `opened` gathers across the calls: three gallery pages in the order the languages were set,
    // then the three maker pages.
    QCOMPARE(program.opened, (QStringList{u"http://maker.test/es"_s, u"http://maker.test/en"_s,
                                          u"http://maker.test/fr"_s, u"http://maker.test/"_s,
                                          u"http://maker.test/yt"_s, u"http://maker.test/hi5"_s}));
    // An address the settings leave empty is not opened.
    program.hosts.remove(u"services/MakerHi5Page"_s);
    // The same item opened a page a moment ago, so the address is looked up at each call and not
    // kept from construction.
    QVERIFY(!actions.OpenMakerPage(u"hi5"));
    QCOMPARE(program.opened.size(), 6);
  }

  // The help item shows one information prompt with an address filled into its text. The checks
  // look at both ends of the text and for a leftover %1, so the address itself may vary.
  void FolderAndHelp() {
    Program program;
    MenuActions actions(program.context);
    QVERIFY(actions.OpenDownloadFolder());
    QCOMPARE(program.opened, QStringList{DownloadFolder()});
    actions.ShowHelp();
    // Checked before the entries are read, since indexing an empty list would abort the test.
    QCOMPARE(program.prompts.asked().size(), 1);
    QVERIFY(program.prompts.asked()[0].text.startsWith(u"Enviame un correo sobre tu duda   "));
    QVERIFY(program.prompts.asked()[0].text.endsWith(u", asunto: Ayuda"));
    QVERIFY(!program.prompts.asked()[0].text.contains(u"%1"));
    QCOMPARE(program.prompts.asked()[0].icon, UserPrompts::Icon::kInformation);
  }

  // The body is form-encoded from Windows-1252 bytes, not UTF-8: ñ is the one byte F1 and € is 80.
  void FeedbackBodyEncodesEachValue_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("email");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("empty") << QString() << QString() << QString() << "nombre=&email=&mensaje="_ba;
    QTest::newRow("plain") << u"Ana"_s << u"ana@x.test"_s << u"Hola"_s
                           << "nombre=Ana&email=ana%40x.test&mensaje=Hola"_ba;
    // The & and = inside the name become %26 and %3D, so a receiver still finds one e-mail field,
    // holding a@b.
    QTest::newRow("a name cannot forge the e-mail")
        << u"Ana&email=forged"_s << u"a@b"_s << u"x"_s
        << "nombre=Ana%26email%3Dforged&email=a%40b&mensaje=x"_ba;
    // Blanks become +, a typed + becomes %2B, and the line feed is sent as CR LF, %0D%0A.
    QTest::newRow("ñ in the single-byte code page, blanks, lines")
        << u"Íñigo Peña"_s << QString() << u"1+1=2 & ¿€?\nfin"_s
        << "nombre=%CD%F1igo+Pe%F1a&email=&mensaje=1%2B1%3D2+%26+%BF%80%3F%0D%0Afin"_ba;
    // A character with no place in the code page is replaced by a question mark, so the two here
    // give %3F%3F.
    QTest::newRow("outside the code page")
        << u"日本"_s << QString() << QString() << "nombre=%3F%3F&email=&mensaje="_ba;
  }
  void FeedbackBodyEncodesEachValue() {
    QFETCH(QString, name);
    QFETCH(QString, email);
    QFETCH(QString, message);
    QTEST(FeedbackBody(name, email, message), "body");
  }

  // Follows one message from Send to the server. Send returns true when it starts a request and
  // false while one is running; Sent or Failed then tells the end, after which Busy is false
  // again.
  void FeedbackRequestOnTheWire() {
    TestHttpServer server;
    server.Route("/kelvaro/guardarmensage.asp", TestHttpResponse::Ok(QByteArray(5000, 'r')));
    TestContext program;
    FeedbackSender sender(program.network, server.Url(QString()));
    QSignalSpy sent(&sender, &FeedbackSender::Sent);
    QSignalSpy failed(&sender, &FeedbackSender::Failed);
    QVERIFY(sender.Send(u"Ana"_s, u"ana@x.test"_s, u"a&b=c ñ"_s));
    // A second send while the first runs is ignored.
    QVERIFY(!sender.Send(u"Otra"_s, QString(), QString()));
    // Runs the event loop until Sent arrives; the request needs that loop to make progress.
    QVERIFY(sent.wait());
    QVERIFY(failed.isEmpty());
    QVERIFY(!sender.Busy());
    // One request in total shows that the refused second message was dropped and not queued for
    // later.
    QCOMPARE(server.Requests().size(), 1);
    const TestHttpRequest& request = server.Requests()[0];
    QCOMPARE(request.method, "POST"_ba);
    QCOMPARE(request.target, "/kelvaro/guardarmensage.asp"_ba);
    QCOMPARE(request.Header("User-Agent"), "Kelvaro"_ba);
    // The referrer is built on the same base address the sender was given, so it follows the
    // server's port.
    QCOMPARE(request.Header("Referer"), (server.Url(u"/kelvaro/correo.swf"_s)).toLatin1());
    QCOMPARE(request.Header("Content-Type"), "application/x-www-form-urlencoded"_ba);
    QCOMPARE(request.body, "nombre=Ana&email=ana%40x.test&mensaje=a%26b%3Dc+%F1"_ba);
    QCOMPARE(request.Header("Content-Length"), QByteArray::number(request.body.size()));
  }

  void FeedbackFailures_data() {
    QTest::addColumn<TestHttpResponse>("response");
    QTest::addColumn<QString>("info");
    // The reply announces 100 bytes but the connection closes after 10, so it has to count as
    // failed although its status was 200.
    QTest::newRow("cut short") << TestHttpResponse::Ok(QByteArray(100, 'x')).CloseAfter(10)
                               << QString();
    QTest::newRow("refused by the receiver") << TestHttpResponse::Status(500, "no") << u"500"_s;
  }
  void FeedbackFailures() {
    QFETCH(TestHttpResponse, response);
    QFETCH(QString, info);
    TestHttpServer server;
    server.Route("/kelvaro/guardarmensage.asp", response);
    TestContext program;
    FeedbackSender sender(program.network, server.Url(QString()));
    QSignalSpy sent(&sender, &FeedbackSender::Sent);
    QSignalSpy failed(&sender, &FeedbackSender::Failed);
    QVERIFY(sender.Send(u"Ana"_s, QString(), u"hola"_s));
    QVERIFY(failed.wait());
    QVERIFY(!failed[0][0].toString().isEmpty());
    // For the refused row, the status number must appear in the text handed to Failed.
    QVERIFY(failed[0][0].toString().contains(info));
    QVERIFY(!sender.Busy());
    QVERIFY(sent.isEmpty());
    // Read after Busy is false: one attempt reports its failure once and does not also report
    // success.
    QCOMPARE(failed.size(), 1);
    // Free for the next try.
    QVERIFY(sender.Send(u"Ana"_s, QString(), u"hola"_s));
  }

  void CreditsScrollSteps() {
    // A box 10 pixels high, a text 3 high: it enters from below, leaves at the top, and
    // starts again once its top has gone past -3.
    CreditsScroll scroll(QSize(40, 10), 3);
    QVERIFY(scroll.Scrolls());
    // The text starts with its top at 10, the box height, so it is just out of sight below the
    // box.
    QCOMPARE(scroll.Rect(), QRect(0, 10, 40, 3));
    // Bottom is the top plus the height, 10 + 3 = 13, one more than QRect::bottom() would give.
    // Right follows the same rule: 40, not 39.
    QCOMPARE(scroll.Bottom(), 13);
    QList<int> tops;
    // Thirteen steps bring the top from 10 to -3. The fourteenth puts it back to 10 without also
    // moving it, and two more reach 9 and 8.
    for (int i = 0; i < 16; ++i) {
      scroll.Step();
      tops << scroll.Top();
    }
    QCOMPARE(tops, (QList<int>{9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, 10, 9, 8}));
    QCOMPARE(scroll.Bottom() - scroll.Top(), 3);
    QCOMPARE(scroll.Right(), 40);
  }

  // With no text there is nothing to move: Step leaves the top at its starting place, the box
  // height.
  void CreditsOfNoHeightDoNotScroll() {
    CreditsScroll scroll(QSize(40, 10), 0);
    QVERIFY(!scroll.Scrolls());
    scroll.Step();
    QCOMPARE(scroll.Top(), 10);
  }
};

// These classes need no widgets, so the test runs without a display.
QTEST_GUILESS_MAIN(MenuActionsTest)
#include "test_menu_actions.moc"
