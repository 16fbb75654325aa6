// The main window's tray icon on the two kinds of tray a Linux desktop has: a StatusNotifier
// host (Plasma, GNOME with AppIndicator, XFCE), played by a watcher on the private session bus
// of the run, and an XEmbed tray (trayer) on the X display of the run. Built twice: with
// TRAY_XEMBED for the second.
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QMenu>
#include <QProcess>
#include <QSystemTrayIcon>
#include <QThread>
#include <QtTest>

#include "common/paths.h"
#include "menus/menu_window.h"
#include "shell/main_window.h"
#include "tests/support/test_context.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

#ifndef TRAY_XEMBED
constexpr auto kWatcherService = "org.kde.StatusNotifierWatcher";
constexpr auto kItemInterface = "org.kde.StatusNotifierItem";

// The part of a StatusNotifier host the items talk to: it takes their registration and says a
// host is there. It lives on a thread of its own, so the program's blocking questions to it
// (Qt asks whether a host is registered) are answered while the test's thread waits.
class Watcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ HostRegistered)
  Q_PROPERTY(int ProtocolVersion READ ProtocolVersion)
  Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ Items)

 public:
  bool HostRegistered() const { return true; }
  int ProtocolVersion() const { return 0; }
  QStringList Items() const {
    QMutexLocker lock(&mutex_);
    return items_;
  }

 public Q_SLOTS:
  Q_SCRIPTABLE void RegisterStatusNotifierItem(const QString& service) {
    QMutexLocker lock(&mutex_);
    items_ << service;
  }
  Q_SCRIPTABLE void RegisterStatusNotifierHost(const QString&) {}

 private:
  mutable QMutex mutex_;
  QStringList items_;
};

// Sent over the watcher's own connection, answered while the test's thread, where the tray
// item lives, serves its events.
QDBusMessage Ask(QDBusConnection& bus, const QDBusMessage& question) {
  QDBusPendingCall pending = bus.asyncCall(question);
  if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000)) return {};
  return pending.reply();
}

QVariant ItemProperty(QDBusConnection& bus, const QString& item, const QString& name) {
  QDBusMessage get = QDBusMessage::createMethodCall(item, u"/StatusNotifierItem"_s,
                                                    u"org.freedesktop.DBus.Properties"_s, u"Get"_s);
  get << QString::fromLatin1(kItemInterface) << name;
  const QDBusMessage answer = Ask(bus, get);
  if (answer.type() != QDBusMessage::ReplyMessage) return {};
  return answer.arguments().value(0).value<QDBusVariant>().variant();
}

// The title of a StatusNotifier tool tip, (s icon, a(iiay) pictures, s title, s text).
QString ToolTipTitle(const QVariant& tool_tip) {
  const auto argument = tool_tip.value<QDBusArgument>();
  QString icon, title, text;
  argument.beginStructure();
  argument >> icon;
  argument.beginArray();
  while (!argument.atEnd()) {
    int width = 0, height = 0;
    QByteArray pixels;
    argument.beginStructure();
    argument >> width >> height >> pixels;
    argument.endStructure();
  }
  argument.endArray();
  argument >> title >> text;
  argument.endStructure();
  return title;
}

// The labels of a dbusmenu layout's entries, (i id, a{sv} properties, av children), depth first.
void CollectLabels(const QDBusArgument& node, QStringList& labels) {
  int id = 0;
  QVariantMap properties;
  node.beginStructure();
  node >> id >> properties;
  if (properties.contains(u"label"_s)) labels << properties.value(u"label"_s).toString();
  node.beginArray();
  while (!node.atEnd()) {
    QDBusVariant child;
    node >> child;
    CollectLabels(child.variant().value<QDBusArgument>(), labels);
  }
  node.endArray();
  node.endStructure();
}
#endif

}  // namespace

class TrayTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  TestContext context_;
  QProcess tray_;
#ifndef TRAY_XEMBED
  QThread watcher_thread_;
  Watcher* watcher_ = nullptr;
  QDBusConnection watcher_bus_{u"none"_s};
#endif

  // A main window with the main menu attached, minimised into the tray.
  struct Program {
    explicit Program(TestContext& context)
        : window(context), menus(context, {&window, nullptr, window.Queue(), nullptr, {}}) {
      menus.Load();
      window.show();
      window.showMinimized();
    }
    MainWindow window;
    MenuWindow menus;
  };

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    SetAppFolder(home_.path());
    QVERIFY(QFile::copy(QFINDTESTDATA("../../data/icon.ico"), AppFile(u"icon.ico"_s)));
    QCOMPARE(QGuiApplication::platformName(), u"xcb"_s);
#ifdef TRAY_XEMBED
    tray_.start(u"trayer"_s, {u"--edge"_s, u"top"_s, u"--width"_s, u"10"_s});
    QVERIFY(tray_.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(QSystemTrayIcon::isSystemTrayAvailable(), 10000);
#else
    watcher_bus_ = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"watcher"_s);
    QVERIFY(watcher_bus_.isConnected());
    watcher_ = new Watcher;
    QVERIFY(watcher_bus_.registerObject(u"/StatusNotifierWatcher"_s, watcher_,
                                        QDBusConnection::ExportAllContents));
    watcher_->moveToThread(&watcher_thread_);
    watcher_thread_.start();
    QVERIFY(watcher_bus_.registerService(QString::fromLatin1(kWatcherService)));
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
#endif
  }

  void cleanupTestCase() {
    if (tray_.state() != QProcess::NotRunning) {
      tray_.terminate();
      tray_.waitForFinished();
    }
#ifndef TRAY_XEMBED
    if (watcher_ != nullptr) {
      QDBusConnection::disconnectFromBus(u"watcher"_s);
      watcher_thread_.quit();
      watcher_thread_.wait();
      delete watcher_;
    }
#endif
  }

  void init() {
    context_.Reset();
    context_.settings.SetHideWhenMinimised(u"1"_s);
    context_.values.SetStartupMode(StartMode::kNormal);
  }

#ifndef TRAY_XEMBED
  // A host's click is one activation: it brings the window back. The menu the host shows is the
  // main menu, and the tip is the program's name.
  void ActivationOnTheHostRestoresTheWindow() {
    Program program(context_);
    QTRY_VERIFY(program.window.isHidden());
    QVERIFY(program.window.TrayIcon()->isVisible());
    QString item;
    QTRY_VERIFY((item = watcher_->Items().value(0)).size() > 0);

    QCOMPARE(ToolTipTitle(ItemProperty(watcher_bus_, item, u"ToolTip"_s)), u"Kelvaro Youtube"_s);
    QCOMPARE(ItemProperty(watcher_bus_, item, u"ItemIsMenu"_s).toBool(), false);
    const auto menu_path = ItemProperty(watcher_bus_, item, u"Menu"_s).value<QDBusObjectPath>();
    QDBusMessage layout = QDBusMessage::createMethodCall(
        item, menu_path.path(), u"com.canonical.dbusmenu"_s, u"GetLayout"_s);
    layout << 0 << -1 << QStringList();
    const QDBusMessage answer = Ask(watcher_bus_, layout);
    QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
    QStringList labels;
    CollectLabels(answer.arguments().value(1).value<QDBusArgument>(), labels);
    const QStringList main_menu = [&] {
      QStringList texts;
      for (const QAction* action : program.menus.Menu(u"menumat")->actions()) {
        // dbusmenu marks the mnemonic with "_".
        if (!action->isSeparator()) texts << QString(action->text()).replace(u'&', u'_');
      }
      return texts;
    }();
    QVERIFY(!main_menu.isEmpty());
    for (const QString& text : main_menu) QVERIFY2(labels.contains(text), qPrintable(text));

    QDBusMessage activate = QDBusMessage::createMethodCall(
        item, u"/StatusNotifierItem"_s, QString::fromLatin1(kItemInterface), u"Activate"_s);
    activate << 10 << 10;
    QVERIFY(watcher_bus_.send(activate));
    QTRY_VERIFY(program.window.isVisible() && !program.window.isMinimized());
    QTRY_VERIFY(!program.window.TrayIcon()->isVisible());
  }
#else
  // On an XEmbed tray a click of the left button brings the window back, and the right button
  // opens the main menu at the icon.
  void ClicksOnTheIconRestoreAndOpenTheMenu() {
    Program program(context_);
    QTRY_VERIFY(program.window.isHidden());
    QWidget* icon = nullptr;
    const auto embedded = [&icon] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (widget->inherits("QSystemTrayIconSys") && widget->isVisible()) icon = widget;
      }
      return icon != nullptr;
    };
    QTRY_VERIFY_WITH_TIMEOUT(embedded(), 10000);
    const QString id = QString::number(icon->winId());
    // A click lands on the icon only once the tray has taken it in and shows it.
    const auto shown_in_tray = [&id] {
      QProcess info;
      info.start(u"xwininfo"_s, {u"-id"_s, id, u"-tree"_s, u"-stats"_s});
      info.waitForFinished();
      const QByteArray text = info.readAllStandardOutput();
      const qsizetype parent = text.indexOf("Parent window id:");
      const QByteArray parent_line = text.mid(parent, text.indexOf('\n', parent) - parent);
      return parent >= 0 && !parent_line.contains("(the root window)") &&
             text.contains("Map State: IsViewable");
    };
    QTRY_VERIFY_WITH_TIMEOUT(shown_in_tray(), 10000);
    QMenu* menu = program.menus.Menu(u"menumat");
    QVERIFY(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, id, u"4"_s, u"4"_s,
                                             u"click"_s, u"3"_s}) == 0);
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
    QVERIFY(program.window.isHidden());
    QVERIFY(QProcess::execute(u"xdotool"_s, {u"mousemove"_s, u"--window"_s, id, u"4"_s, u"4"_s,
                                             u"click"_s, u"1"_s}) == 0);
    QTRY_VERIFY(program.window.isVisible() && !program.window.isMinimized());
    QTRY_VERIFY(!program.window.TrayIcon()->isVisible());
  }
#endif
};

QTEST_MAIN(TrayTest)
#include "test_tray.moc"
