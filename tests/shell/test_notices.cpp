// The desktop notices of a download that ends out of sight, sent to a notification service of
// the test's own on the private session bus of the run.
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QLineEdit>
#include <QtTest>

#include "common/desktop_notifier.h"
#include "common/paths.h"
#include "shell/main_window.h"
#include "tests/support/host_settings_override.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"
#include "tests/support/test_http_server.h"

using namespace Qt::StringLiterals;

namespace {

// What org.freedesktop.Notifications was asked to show, in order.
struct Shown {
  QString app_name;
  QString summary;
  QString body;
  QStringList actions;
  QVariantMap hints;
};

class NotificationServer : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  QList<Shown> shown;
  bool markup = false;  // whether the service reads bodies as markup

 public Q_SLOTS:
  Q_SCRIPTABLE QStringList GetCapabilities() {
    QStringList capabilities{u"actions"_s, u"body"_s};
    if (markup) capabilities << u"body-markup"_s;
    return capabilities;
  }
  Q_SCRIPTABLE uint Notify(const QString& app_name, uint, const QString&, const QString& summary,
                           const QString& body, const QStringList& actions,
                           const QVariantMap& hints, int) {
    shown << Shown{app_name, summary, body, actions, hints};
    return uint(shown.size());
  }
  Q_SCRIPTABLE void CloseNotification(uint) {}
  Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version,
                                            QString& spec_version) {
    vendor = u"test"_s;
    version = u"1"_s;
    spec_version = u"1.2"_s;
    return u"test"_s;
  }

 Q_SIGNALS:
  Q_SCRIPTABLE void ActionInvoked(uint id, const QString& action_key);
  Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);
};

}  // namespace

class NoticesTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestHttpServer server_;
  TestContext context_;
  NotificationServer notices_;
  QDBusConnection service_bus_{u"none"_s};
  std::unique_ptr<DesktopNotifier> notifier_;

  enum class Sight { kActive, kMinimised, kHidden, kBehind };

  // One download of `video` from the test's server, with the window as `sight` says.
  void Download(MainWindow& window, const QString& video, Sight sight) {
    std::unique_ptr<QWidget> other;  // over the window until the pass ends
    switch (sight) {
      case Sight::kActive:
        window.showNormal();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        break;
      case Sight::kMinimised:
        window.showMinimized();
        break;
      case Sight::kHidden:
        window.hide();
        break;
      case Sight::kBehind:
        window.showNormal();
        other = std::make_unique<QWidget>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other.get()));
        break;
    }
    QByteArray host = server_.Url("").toUtf8();
    host.replace("/", "\\/");
    server_.Route("/watch?v=" + video.toUtf8(),
                  TestHttpResponse::Ok("<title>YouTube - " + video.toUtf8() +
                                       "</title>\"fmt_url_map\": \"5|" + host + "\\/" +
                                       video.toUtf8() + "\""));
    window.Session().SetPageAddress(server_.Url("/watch?v=" + video));
    window.Session().RequestDownload();
    QTRY_VERIFY_WITH_TIMEOUT(!window.Session().PassRunning(), 10000);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QVERIFY(QDir().mkpath(DownloadFolder()));
    QVERIFY(WriteHostSettingsOverride(
        "[hosts]\nYoutubeHost=" + server_.Url("").toUtf8() +
        "\n[domains]\nyoutube=" + server_.Url("/watch").mid(7).toUtf8() + "\n"));
    service_bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"notices"_s);
    QVERIFY(service_bus_.isConnected());
    QVERIFY(service_bus_.registerObject(u"/org/freedesktop/Notifications"_s, &notices_,
                                        QDBusConnection::ExportScriptableContents));
    QVERIFY(service_bus_.registerService(u"org.freedesktop.Notifications"_s));
    notifier_ = std::make_unique<DesktopNotifier>(u"Kelvaro Youtube"_s, u"io.dunmora.Dunmora"_s,
                                                  context_.context.open_with_desktop);
  }

  void init() {
    context_.Reset();
    context_.tray = false;
    context_.context.show_notice = [this](const DesktopNotice& notice) { notifier_->Show(notice); };
    context_.settings.SetHideWhenMinimised(QString());
    QVERIFY(context_.settings.SetNoticesWanted(true));
    notices_.shown.clear();
    notices_.markup = false;
    for (const QString& file : QDir(DownloadFolder()).entryList(QDir::Files))
      QFile::remove(DownloadFolder() + u'/' + file);
  }

  // A saved video out of sight: its name, where it is, and the acts that play it or open its
  // folder; each act hands its file or folder to the desktop.
  void SavedVideoOutOfSightIsNoticedWithItsActs() {
    server_.Route("/clip1", TestHttpResponse::Ok("FLV\x01 bytes"));
    MainWindow window(context_);
    Download(window, u"clip1"_s, Sight::kMinimised);
    QTRY_COMPARE(notices_.shown.size(), 1);
    const Shown& shown = notices_.shown[0];
    const QString folder = QDir::toNativeSeparators(DownloadFolder());
    const QString file = DownloadFolder() + u"/Brisol clip1.flv"_s;
    QVERIFY(QFile::exists(file));
    QCOMPARE(shown.app_name, u"Kelvaro Youtube"_s);
    QCOMPARE(shown.summary, u"Descarga terminada"_s);
    QCOMPARE(shown.body, u"Brisol clip1.flv\nGuardado en "_s + folder);
    QCOMPARE(shown.actions, (QStringList{u"default"_s, u"Reproducir"_s, u"action0"_s,
                                         u"Reproducir"_s, u"action1"_s, u"Abrir carpeta"_s}));
    QCOMPARE(shown.hints.value(u"desktop-entry"_s).toString(), u"io.dunmora.Dunmora"_s);

    Q_EMIT notices_.ActionInvoked(1, u"action1"_s);
    QTRY_COMPARE(context_.opened, QStringList{DownloadFolder()});
    Q_EMIT notices_.ActionInvoked(1, u"default"_s);
    QTRY_COMPARE(context_.opened, (QStringList{DownloadFolder(), file}));
    // Another program's notice with the same number is none of ours once ours is closed.
    Q_EMIT notices_.NotificationClosed(1, 2);
    Q_EMIT notices_.ActionInvoked(1, u"action0"_s);
    Q_EMIT notices_.ActionInvoked(1, u"action1"_s);
    QTRY_COMPARE(context_.opened.size(), 2);
  }

  // A service that reads the body as markup gets a path's "&" and "<" as text.
  void BodyIsEscapedOnlyForAMarkupService_data() {
    QTest::addColumn<bool>("markup");
    QTest::addColumn<QString>("body");
    QTest::newRow("plain") << false << u"/v/a <b> & c.flv"_s;
    QTest::newRow("markup") << true << u"/v/a &lt;b&gt; &amp; c.flv"_s;
  }
  void BodyIsEscapedOnlyForAMarkupService() {
    QFETCH(bool, markup);
    QFETCH(QString, body);
    notices_.markup = markup;
    notifier_->Show({u"Descarga terminada"_s, u"/v/a <b> & c.flv"_s, false, {}});
    QTRY_COMPARE(notices_.shown.size(), 1);
    QCOMPARE(notices_.shown[0].body, body);
    QCOMPARE(notices_.shown[0].actions, QStringList());
  }

  // A failed download says why, and offers nothing to open.
  void FailedDownloadOutOfSightSaysWhy() {
    server_.Route("/gone", TestHttpResponse::Status(404, "no"));
    MainWindow window(context_);
    Download(window, u"gone"_s, Sight::kHidden);
    QTRY_COMPARE(notices_.shown.size(), 1);
    const Shown& shown = notices_.shown[0];
    QCOMPARE(shown.summary, u"La descarga no terminó"_s);
    QCOMPARE(shown.body, u"gone\n"_s + context_.prompts.AskedTexts().value(0));
    QVERIFY(shown.body.size() > 5);
    QVERIFY(shown.actions.isEmpty());
  }

  // Only work the user may not see is noticed, and only while notices are wanted. A second
  // download, out of sight, is noticed in every case: once its notice is in, the first's would
  // have come before it.
  void NoticedOnlyOutOfSightAndWhenWanted_data() {
    QTest::addColumn<Sight>("sight");
    QTest::addColumn<bool>("wanted");
    QTest::addColumn<int>("notices");
    QTest::newRow("active window") << Sight::kActive << true << 1;
    QTest::newRow("behind another window") << Sight::kBehind << true << 2;
    QTest::newRow("minimised") << Sight::kMinimised << true << 2;
    QTest::newRow("hidden") << Sight::kHidden << true << 2;
    QTest::newRow("minimised, switched off") << Sight::kMinimised << false << 1;
  }
  void NoticedOnlyOutOfSightAndWhenWanted() {
    QFETCH(Sight, sight);
    QFETCH(bool, wanted);
    QFETCH(int, notices);
    server_.Route("/first", TestHttpResponse::Ok("FLV first"));
    server_.Route("/second", TestHttpResponse::Ok("FLV second"));
    MainWindow window(context_);
    QVERIFY(context_.settings.SetNoticesWanted(wanted));
    QCOMPARE(context_.settings.NoticesWanted(), wanted);
    Download(window, u"first"_s, sight);
    QVERIFY(context_.settings.SetNoticesWanted(true));
    Download(window, u"second"_s, Sight::kHidden);
    QTRY_VERIFY(!notices_.shown.isEmpty() &&
                notices_.shown.last().body.startsWith(u"Brisol second.flv"_s));
    QCOMPARE(notices_.shown.size(), notices);
  }
};

QTEST_MAIN(NoticesTest)
#include "test_notices.moc"
