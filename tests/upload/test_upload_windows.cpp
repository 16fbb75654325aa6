// The login, upload and progress windows as the user sees them, and how the program opens and
// closes them.

#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include "common/desktop_notice.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "shell/main_window.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_context.h"
#include "tests/support/test_http_server.h"
#include "upload/login_window.h"
#include "upload/upload_flow.h"
#include "upload/upload_session.h"

using namespace Qt::StringLiterals;

namespace {

using Program = TableContext;

// The search goes through nested children too. A missing or differently typed widget ends the
// whole run through qFatal, so callers use the result without a null check.
template <typename T>
T* Find(QWidget* window, const char* name) {
  T* widget = window->findChild<T*>(QString::fromLatin1(name));
  if (widget == nullptr) qFatal("no %s", name);
  return widget;
}

}  // namespace

// Qt Test runs each private slot as a test of its own, and a slot whose name ends in _data
// supplies the rows for its namesake. Each test builds its own Program, so settings, recorded
// prompts and host addresses do not pass from one test to the next. The windows are found by
// object name, which makes those names part of what is tested.
class UploadWindowsTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void ShowsTheFormAndFiltersItsBoxes() {
    Program program;
    UploadFlow flow(program.context, {});
    flow.Open();
    QWidget* form3 = flow.Window();
    // The focus and key events further down need a window that is really on screen, so the test
    // waits for it first.
    QVERIFY(QTest::qWaitForWindowExposed(form3));
    QCOMPARE(form3->objectName(), u"Form3"_s);
    QCOMPARE(form3->windowTitle(), u"Subir Video"_s);
    QCOMPARE(Find<QLabel>(form3, "SkinLabel5")->text(), u"Subir Video"_s);
    QCOMPARE(Find<QPushButton>(form3, "Command3")->text(), u"Iniciar Sesion"_s);
    QCOMPARE(Find<QPushButton>(form3, "Command2")->text(), u"Abrir Video..."_s);
    QCOMPARE(Find<QPushButton>(form3, "Command1")->text(), u"Subir Video"_s);
    QVERIFY(Find<QLineEdit>(form3, "Text2")->isReadOnly());
    QCOMPARE(Find<QLineEdit>(form3, "Text3")->maxLength(), 35);
    QCOMPARE(Find<QLineEdit>(form3, "Text5")->maxLength(), 25);
    auto* combo = Find<QComboBox>(form3, "Combo1");
    QVERIFY(!combo->isEditable());
    QCOMPARE(combo->count(), 15);
    // The list has its 15 entries, yet no category is shown as chosen until the user picks one.
    QCOMPARE(combo->currentText(), QString());

    auto* title = Find<QLineEdit>(form3, "Text3");
    title->setFocus();
    // Real key events are sent because setText() would go past any handling of single keys. Of the
    // six characters typed, the slash and both angle brackets are dropped, which leaves "abc" in
    // the box and in the session.
    QTest::keyClicks(title, u"a/b<c>"_s);
    QCOMPARE(title->text(), u"abc"_s);
    QCOMPARE(flow.Session().Title(), u"abc"_s);

    combo->setCurrentIndex(5);
    // QComboBox emits activated() for a user's choice and not for setCurrentIndex(), so the test
    // emits it by hand. Without this line the session would not hear of the choice the way it does
    // from a user.
    Q_EMIT combo->activated(5);
    QCOMPARE(flow.Session().CategoryTerm(), u"Travel"_s);

    // A cancelled choice shows "?" and starts nothing.
    auto* window = flow.Window();
    // Replaces the file dialog, which would otherwise wait for a user.
    window->choose_file = [] { return u"?"_s; };
    Find<QPushButton>(form3, "Command2")->click();
    QCOMPARE(Find<QLineEdit>(form3, "Text2")->text(), u"?"_s);
    QCOMPARE(form3->windowTitle(), u"?"_s);
    Find<QPushButton>(form3, "Command1")->click();
    // The description and the keywords are still empty at this point too, yet the one message is
    // about the video: a missing file is told first and alone.
    QCOMPARE(program.prompts.AskedTexts(), QStringList{u"Selecciona un video a subir"_s});
  }

  void ListsTheTermsInEnglish() {
    Program program;
    // The language is set before the flow is built, and the window is never opened here: the list
    // has to be filled in the right language by the time Window() hands it out.
    program.settings.SetLanguageValue(u"ingles"_s);
    UploadFlow flow(program.context, {});
    auto* combo = Find<QComboBox>(flow.Window(), "Combo1");
    QCOMPARE(combo->itemText(0), u"Film"_s);
    QCOMPARE(combo->itemText(14), u"Tech"_s);
    // The current index is left alone on purpose. The term must follow the index that the signal
    // carries, here 1 for "Autos".
    Q_EMIT combo->activated(1);
    QCOMPARE(flow.Session().CategoryTerm(), u"Autos"_s);
  }

  void ClosingHidesOrEndsTheProgram() {
    Program program;
    int ends = 0;
    // The second argument is what the flow calls when closing its window is to end the program;
    // the counter tells whether and how often that happened.
    UploadFlow flow(program.context, [&] { ++ends; });
    flow.Open();
    QWidget* form3 = flow.Window();
    QVERIFY(QTest::qWaitForWindowExposed(form3));
    // A marker text: finding it again after the close and the second Open() shows that the window
    // was hidden and not built anew.
    Find<QLineEdit>(form3, "Text5")->setText(u"gatos"_s);
    form3->close();
    QVERIFY(!form3->isVisible());
    QCOMPARE(ends, 0);
    flow.Open();
    QVERIFY(form3->isVisible());
    QCOMPARE(Find<QLineEdit>(form3, "Text5")->text(), u"gatos"_s);

    // The setting is changed while the flow is alive, so it has to be read at the moment of
    // closing. The same close() that left the counter at 0 now takes it to 1.
    program.values.SetExitOnTaskClose(TaskClose::kEndProgram);
    form3->close();
    QCOMPARE(ends, 1);
  }

  // While an upload runs, every way in shows the progress window, and the main window will not
  // close.
  void ShowsProgressWhileUploading() {
    QTemporaryDir dir;
    const QString video = dir.filePath(u"v.flv"_s);
    QFile file(video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // 300 * 1024 bytes, so that the finished count reads exactly 300 kb in the progress window.
    file.write(QByteArray(300 * 1024, 'x'));
    file.close();
    TestHttpServer server;
    // The answer is held back for a minute. The whole body can be sent while the upload still
    // counts as running, and that is the state the rest of this test needs.
    server.Route("/feeds/api/users/user1/uploads", TestHttpResponse::Ok("late").Delay(60000));
    Program program;
    program.hosts.insert(u"hosts/UploadHost"_s, server.Url(QString()));
    program.values.SetAuthToken(u"T"_s);
    UploadFlow flow(program.context, {});
    UploadSession& session = flow.Session();
    session.SetTimings({10000, 1000, 60000, 60000});
    // The account name has to match the one in the server's route, since the upload address
    // contains it.
    session.LoggedIn(u"user1"_s);
    session.ShowChosenFile(video);
    session.SetTitle(u"Mi video"_s);
    session.SetDescription(u"abc"_s);
    session.SetKeywords(u"abc"_s);
    session.ChooseCategory(u"Juego"_s);
    flow.Open();
    // The labels are read inside the UploadShown handler, because they change as soon as bytes are
    // counted. Sender and receiver share a thread, so the handler runs before the emit returns and
    // sees the starting texts, including the trailing space after "0 kb / 0 kb".
    QStringList at_load;
    connect(&session, &UploadSession::UploadShown, this, [&] {
      QWidget* form10 = flow.Progress();
      at_load << form10->windowTitle() << Find<QLabel>(form10, "SkinLabel1")->text()
              << Find<QLabel>(form10, "SkinLabel2")->text()
              << Find<QLabel>(form10, "SkinLabel3")->text()
              << Find<QLabel>(form10, "Label1")->text();
    });
    Find<QPushButton>(flow.Window(), "Command1")->click();
    QVERIFY(server.WaitForRequests(1, 10000));
    QCOMPARE(at_load, (QStringList{u"Subiendo Mi video"_s, u"0 kb / 0 kb "_s, u"0 kb/seg"_s,
                                   u"00:00"_s, u"100 %"_s}));
    QWidget* form10 = flow.Progress();
    QVERIFY(form10 != nullptr);
    // The texts are refreshed from the event loop, which qWaitFor keeps running between its
    // checks; a plain comparison would give the window no time to update.
    QVERIFY(QTest::qWaitFor([&] { return Find<QLabel>(form10, "Label1")->text() == u"100 %"; }));
    QCOMPARE(Find<QLabel>(form10, "SkinLabel1")->text(), u"300 kb / 300 kb"_s);
    QVERIFY(form10->isVisible());
    QVERIFY(!flow.Window()->isVisible());
    QVERIFY(program.values.UploadInProgress());

    // The progress window is hidden by hand so that its return can be put down to Open(), which
    // must choose it over the form while the upload runs.
    form10->hide();
    flow.Open();
    QVERIFY(form10->isVisible());
    QVERIFY(!flow.Window()->isVisible());

    form10->hide();
    // The main window gets prompts of its own. Its refusal to close is then the one text in that
    // list, apart from whatever the upload asks through program.prompts.
    ScriptedPrompts main_prompts;
    // A copy, so the changes below leave the context that the flow was built with as it was.
    AppContext main_context = program.context;
    main_context.prompts = &main_prompts;
    main_context.is_online = [] { return true; };
    // With no tray reported, the refused close is expected to leave the main window minimised.
    main_context.tray_available = [] { return false; };
    MainWindow main_window(main_context);
    // The main window reaches the flow through this callback alone. Without it the refused close
    // could not bring the hidden progress window back, which the last check relies on.
    main_window.SetShowUploadProgress([&] { flow.ShowProgressIfUploading(); });
    main_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&main_window));
    // QWidget::close() returns false when the close event was ignored, so this checks the refusal
    // itself and not just what is visible afterwards.
    QVERIFY(!main_window.close());
    QCOMPARE(main_prompts.AskedTexts(), QStringList{u"Video Subiendo"_s});
    QVERIFY(main_window.isMinimized());
    QVERIFY(form10->isVisible());
  }

  // An upload that ends while its progress window is out of sight is told by a notice: the
  // title and the new address, which it opens, or why the upload failed.
  void UploadOutOfSightIsNoticed_data() {
    // The column name must be the same as the variable name in QFETCH, which looks the value up by
    // it. The two rows pair each outcome with a different way of being out of sight.
    QTest::addColumn<bool>("accepted");
    QTest::newRow("accepted, progress hidden") << true;
    QTest::newRow("refused, progress minimised") << false;
  }
  void UploadOutOfSightIsNoticed() {
    QFETCH(bool, accepted);
    QTemporaryDir dir;
    const QString video = dir.filePath(u"v.flv"_s);
    QFile file(video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();
    TestHttpServer server;
    // The Location header of the 201 answer is where the new video's address comes from; the same
    // text is expected below in the notice's body and as the target of its action.
    server.Route("/feeds/api/users/user1/uploads",
                 accepted ? TestHttpResponse::Status(201, "<entry/>")
                                .Header("Location", "http://v.example/feeds/entry/7")
                          : TestHttpResponse::Status(400, "no"));
    Program program;
    program.hosts.insert(u"hosts/UploadHost"_s, server.Url(QString()));
    program.values.SetAuthToken(u"T"_s);
    QList<DesktopNotice> notices;
    // Notices are collected here instead of reaching the desktop, so their number and contents can
    // be checked.
    program.context.show_notice = [&](const DesktopNotice& notice) { notices << notice; };
    UploadFlow flow(program.context, {});
    UploadSession& session = flow.Session();
    session.LoggedIn(u"user1"_s);
    session.ShowChosenFile(video);
    session.SetTitle(u"Mi video"_s);
    session.SetDescription(u"abc"_s);
    session.SetKeywords(u"abc"_s);
    session.ChooseCategory(u"Juego"_s);
    flow.Open();
    // Before the answer can come in: the user turns to other windows.
    connect(&session, &UploadSession::UploadShown, this, [&] {
      if (accepted) {
        flow.Progress()->hide();
      } else {
        flow.Progress()->showMinimized();
      }
    });
    // The spy is made before the click, so an outcome cannot come before anyone listens. wait()
    // runs the event loop, and with it the server and the upload, for up to ten seconds.
    QSignalSpy ended(&session, &UploadSession::UploadOutcome);
    Find<QPushButton>(flow.Window(), "Command1")->click();
    QVERIFY(ended.wait(10000));
    // A failed QCOMPARE returns from the test, so the notice is indexed below only when there is
    // exactly one.
    QCOMPARE(notices.size(), 1);
    const DesktopNotice& notice = notices[0];
    if (accepted) {
      QCOMPARE(notice.summary, u"Subida terminada"_s);
      QCOMPARE(notice.body, u"Mi video\nhttp://v.example/feeds/entry/7"_s);
      QCOMPARE(notice.actions.size(), 1);
      QCOMPARE(notice.actions[0].target, u"http://v.example/feeds/entry/7"_s);
    } else {
      QCOMPARE(notice.summary, u"La subida no terminó"_s);
      QVERIFY(notice.failed);
      QVERIFY(notice.body.startsWith(u"Mi video\n"_s));
      // "Mi video" and the line break take 9 characters, so a size above 12 means that at least 4
      // characters of reason follow. The wording itself is left open.
      QVERIFY(notice.body.size() > 12);
      QVERIFY(notice.actions.isEmpty());
    }
  }

  // The description stays as typed; the new video's address comes in a box of its own, which
  // the next upload empties again.
  void ShowsTheAddressBesideTheKeptDescription() {
    QTemporaryDir dir;
    const QString video = dir.filePath(u"v.flv"_s);
    QFile file(video);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("video");
    file.close();
    TestHttpServer server;
    server.Route("/feeds/api/users/user1/uploads",
                 TestHttpResponse::Status(201, "<entry/>")
                     .Header("Location", "http://v.example/feeds/entry/7"));
    Program program;
    program.hosts.insert(u"hosts/UploadHost"_s, server.Url(QString()));
    program.values.SetAuthToken(u"T"_s);
    UploadFlow flow(program.context, {});
    UploadSession& session = flow.Session();
    session.LoggedIn(u"user1"_s);
    session.ShowChosenFile(video);
    flow.Open();
    QWidget* form3 = flow.Window();
    QVERIFY(QTest::qWaitForWindowExposed(form3));
    auto* address = Find<QLineEdit>(form3, "VideoAddress");
    // Before the first successful upload there is no address to show, so the box must be hidden
    // and not merely empty.
    QVERIFY(!address->isVisible());
    // This time the form is filled through its widgets and not through the session, so the test
    // also covers the way from each box to the upload.
    Find<QLineEdit>(form3, "Text3")->setText(u"Mi video"_s);
    auto* description = Find<QPlainTextEdit>(form3, "Text4");
    description->setFocus();
    QTest::keyClicks(description, u"una tarde"_s);
    Find<QLineEdit>(form3, "Text5")->setText(u"tarde"_s);
    auto* combo = Find<QComboBox>(form3, "Combo1");
    combo->setCurrentIndex(5);
    Q_EMIT combo->activated(5);
    Find<QPushButton>(form3, "Command1")->click();
    // A prompt marks the end of the upload. Waiting for it keeps the checks below from running
    // while the form is still replaced by the progress window.
    QVERIFY(QTest::qWaitFor([&] { return !program.prompts.asked().isEmpty(); }, 10000));
    QVERIFY(QTest::qWaitForWindowExposed(form3));
    QCOMPARE(description->toPlainText(), u"una tarde"_s);
    QVERIFY(address->isVisible());
    QVERIFY(address->isReadOnly());
    QCOMPARE(address->text(), u"http://v.example/feeds/entry/7"_s);
    // A screen reader gets the success message together with the address, as the box has no other
    // label that the test could rely on.
    QCOMPARE(address->accessibleName(), u"Video Subido con exito, direccion del video:"_s);
    QCOMPARE(Find<QLineEdit>(form3, "Text2")->text(), QString());

    // Success has emptied Text2, so a file must be chosen again before the second upload can
    // start.
    session.ShowChosenFile(video);
    // Routing the same path again changes the answer for the next request: this upload is refused,
    // so no new address can fill the box.
    server.Route("/feeds/api/users/user1/uploads", TestHttpResponse::Status(400, "<errors/>"));
    Find<QPushButton>(form3, "Command1")->click();
    // The list of prompts still holds the one from the first upload; the second ending brings it
    // to 2.
    QVERIFY(QTest::qWaitFor([&] { return program.prompts.asked().size() == 2; }, 10000));
    QVERIFY(!address->isVisible());
    QCOMPARE(description->toPlainText(), u"una tarde"_s);
  }

  void LogsInFromItsOwnWindow() {
    Program program;
    LoginWindow login(program.context);
    QCOMPARE(login.objectName(), u"Form7"_s);
    QCOMPARE(login.windowTitle(), u"Iniciar Sesion"_s);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    auto* password = Find<QLineEdit>(&login, "Text2");
    password->setFocus();
    QTest::keyClicks(password, u"s3&r"_s);
    // Four typed characters show as four middle dots (U+00B7), so the ampersand was accepted and
    // none of the password is readable.
    QCOMPARE(password->displayText(), QString(4, QChar(0x00B7)));
    // Enter with the e-mail box empty is the box's own: nothing is sent.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(login.Session().CurrentState(), LoginSession::State::kReady);
    QVERIFY(login.isVisible());
    QVERIFY(Find<QPushButton>(&login, "Command1")->isEnabled());
  }

  // With a client of the service of today, the window signs in through the browser: its button
  // hands the authorisation page, with its PKCE challenge, to the desktop. Without one, the
  // button is not there.
  void OffersTheBrowserSignInWithAClientId_data() {
    QTest::addColumn<QString>("client_id");
    QTest::newRow("client id") << u"my-client"_s;
    QTest::newRow("none") << QString();
  }
  void OffersTheBrowserSignInWithAClientId() {
    QFETCH(QString, client_id);
    Program program;
    // This setting alone decides between the rows: an empty client id makes BrowserSignIn() false,
    // and the window is then given no account.
    program.hosts.insert(u"services/OAuthClientId"_s, client_id);
    // Never fetched: the desktop's opening is recorded, not done.
    program.hosts.insert(u"hosts/OAuthAuthorizeAddress"_s, u"https://127.0.0.1:9/auth"_s);
    program.hosts.insert(u"hosts/OAuthTokenAddress"_s, u"https://127.0.0.1:9/token"_s);
    // Declared before the login window and so destroyed after it, because the window is handed a
    // pointer to the session's Account().
    UploadSession session(program);
    LoginWindow login(program.context, nullptr,
                      session.BrowserSignIn() ? &session.Account() : nullptr);
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // Find() would end the run if the button were missing, and in the row without a client id that
    // is the expected result.
    auto* browser = login.findChild<QPushButton*>(u"CommandNavegador"_s);
    if (client_id.isEmpty()) {
      QCOMPARE(browser, nullptr);
      QVERIFY(Find<QLineEdit>(&login, "Text1")->isVisible());
      return;
    }
    QVERIFY(browser->isVisible());
    QCOMPARE(browser->text(), u"Iniciar sesión en el navegador"_s);
    QCOMPARE(browser->accessibleName(), browser->text());
    QVERIFY(!Find<QLineEdit>(&login, "Text2")->isVisible());
    QVERIFY(!Find<QPushButton>(&login, "CommandCerrarSesion")->isVisible());
    QTest::mouseClick(browser, Qt::LeftButton, {}, browser->rect().center());
    // The address is not opened within the click, so the test waits for the first recorded one.
    QVERIFY(QTest::qWaitFor([&] { return !program.opened.isEmpty(); }, 10000));
    const QUrl page(program.opened.first());
    const QUrlQuery query(page);
    QCOMPARE(page.path(), u"/auth"_s);
    QCOMPARE(query.queryItemValue(u"client_id"_s), client_id);
    QCOMPARE(query.queryItemValue(u"code_challenge_method"_s), u"S256"_s);
    // SHA-256 gives 32 bytes, which base64 turns into 44 characters with one of padding; without
    // the padding 43 remain.
    QCOMPARE(query.queryItemValue(u"code_challenge"_s).size(), 43);
    // The redirect address is percent-encoded inside the query, hence the full decoding. Its port
    // is picked anew for every sign-in, so only the beginning can be compared.
    QVERIFY(query.queryItemValue(u"redirect_uri"_s, QUrl::FullyDecoded)
                .startsWith(u"http://127.0.0.1:"_s));
    // Nobody answers the redirect in this test, so the sign-in is still open and the button must
    // not start another.
    QVERIFY(!browser->isEnabled());
  }
};

// A Q_OBJECT class defined in a .cpp file needs its generated code included in that same file;
// without the include after this line the test does not link.
QTEST_MAIN(UploadWindowsTest)
#include "test_upload_windows.moc"
