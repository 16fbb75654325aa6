// The player's windows with real playback (Qt Multimedia over GStreamer), and its MPRIS
// service read back by playerctl on the private session bus the test runs under.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

#include "common/paths.h"
#include "common/window_roles.h"
#include "player/media_component.h"
#include "player/mpris_service.h"
#include "player/player_settings.h"
#include "player/player_window.h"
#include "player/playlist_window.h"
#include "player/video_surface.h"
#include "tests/support/test_home.h"

namespace {

bool Ffmpeg(const QStringList& arguments) {
  QProcess ffmpeg;
  ffmpeg.start(QStringLiteral("ffmpeg"), QStringList{"-v", "error", "-y"} + arguments);
  return ffmpeg.waitForFinished(60000) && ffmpeg.exitCode() == 0;
}

// A clip of `seconds` with picture and sound.
bool MakeClip(const QString& path, int seconds) {
  const QString length = QString::number(seconds);
  return Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=" + length, "-f",
                 "lavfi", "-i", "sine=f=440:duration=" + length, "-c:v", "flv", "-c:a",
                 "libmp3lame", "-ar", "44100", path});
}

// Plays through playerctl while the event loop runs, so the player itself can answer.
QString Playerctl(const QStringList& arguments) {
  QProcess playerctl;
  QSignalSpy done(&playerctl, &QProcess::finished);
  playerctl.start(QStringLiteral("playerctl"), QStringList{"-p", "flaviora"} + arguments);
  if (!done.wait(10000)) return QStringLiteral("(no answer)");
  return QString::fromUtf8(playerctl.readAllStandardOutput()).trimmed();
}

// A property of the player's media controls as a client on the bus reads it, in text.
QString BusProperty(const QString& interface, const QString& name) {
  QProcess client;
  QSignalSpy done(&client, &QProcess::finished);
  client.start(QStringLiteral("dbus-send"),
               {"--session", "--print-reply=literal", "--dest=org.mpris.MediaPlayer2.flaviora",
                "/org/mpris/MediaPlayer2", "org.freedesktop.DBus.Properties.Get",
                "string:" + interface, "string:" + name});
  if (!done.wait(10000)) return QStringLiteral("(no answer)");
  // "   variant       Flaviora" or "   variant       boolean false": one word each here.
  return QString::fromUtf8(client.readAllStandardOutput()).simplified().section(u' ', -1);
}

// A 4:2:0 frame of one colour, `width` by `height`.
QVideoFrame FlatFrame(QVideoFrameFormat::PixelFormat format, QVideoFrameFormat::ColorSpace space,
                      QSize size, int y, int u, int v) {
  QVideoFrameFormat frame_format(size, format);
  frame_format.setColorSpace(space);
  QVideoFrame frame(frame_format);
  if (!frame.map(QVideoFrame::WriteOnly)) return {};
  memset(frame.bits(0), y, static_cast<size_t>(frame.mappedBytes(0)));
  if (format == QVideoFrameFormat::Format_NV12) {
    uchar* pairs = frame.bits(1);
    for (int i = 0; i + 1 < frame.mappedBytes(1); i += 2) {
      pairs[i] = static_cast<uchar>(u);
      pairs[i + 1] = static_cast<uchar>(v);
    }
  } else {
    memset(frame.bits(1), u, static_cast<size_t>(frame.mappedBytes(1)));
    memset(frame.bits(2), v, static_cast<size_t>(frame.mappedBytes(2)));
  }
  frame.unmap();
  return frame;
}

bool Near(QRgb actual, QRgb expected) {
  return qAbs(qRed(actual) - qRed(expected)) <= 3 && qAbs(qGreen(actual) - qGreen(expected)) <= 3 &&
         qAbs(qBlue(actual) - qBlue(expected)) <= 3;
}

}  // namespace

class PlayerWindowTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;
  QString app_;
  std::unique_ptr<PlayerWindow> player_;

  QString Media(const QString& name) const {
    return home_.filePath(QStringLiteral("media/") + name);
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    app_ = home_.filePath(QStringLiteral("AppFolder"));
    QVERIFY(QDir().mkpath(app_ + QStringLiteral("/skin")));
    QVERIFY(QDir().mkpath(home_.filePath(QStringLiteral("media/fotos"))));
    SetAppFolder(app_);
    QFile skin(app_ + QStringLiteral("/skin/Mac.skn"));
    QVERIFY(skin.open(QIODevice::WriteOnly));
    skin.write("QWidget { background: #c0c0c0; }");
    skin.close();
    QVERIFY(MakeClip(Media(QStringLiteral("largo.flv")), 20));
    QVERIFY(QFile::copy(Media(QStringLiteral("largo.flv")), Media(QStringLiteral("otro.flv"))));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:duration=20", "-c:a", "libmp3lame",
                    "-metadata", "title=Canción del mar", "-metadata", "artist=Ana Núñez",
                    "-metadata", "album=Olas", Media(QStringLiteral("con etiquetas.mp3"))}));
    QVERIFY(MakeClip(Media(QStringLiteral("uno.flv")), 1));
    QVERIFY(MakeClip(Media(QStringLiteral("dos.flv")), 1));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "color=c=white:size=640x360:rate=25:duration=20", "-c:v",
                    "flv", Media(QStringLiteral("ancho.flv"))}));
    for (const char* name : {"a.png", "b.png"}) {
      QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "color=c=blue:size=64x48", "-frames:v", "1",
                      Media(QStringLiteral("fotos/") + QString::fromLatin1(name))}));
    }
  }

  void init() { player_ = std::make_unique<PlayerWindow>(); }
  void cleanup() { player_.reset(); }

  void StartWithoutFileShowsThePlaylistWindowAndAnEmptyPlayer() {
    player_->Load(QString());
    player_->show();
    QVERIFY(player_->PlaylistView()->isVisible());
    QVERIFY(player_->Movie()->Items().isEmpty());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QCOMPARE(player_->windowTitle(), QStringLiteral("Kelvaro"));
  }

  // Screen readers announce both windows as windows, not as the client area ("filler") a
  // plain widget is by default.
  void WindowsAreFrames_data() {
    QTest::addColumn<bool>("playlist");
    QTest::newRow("Form1 player") << false;
    QTest::newRow("Form3 playlist") << true;
  }
  void WindowsAreFrames() {
    QFETCH(bool, playlist);
    InstallWindowRoles();
    player_->Load(QString());
    player_->show();
    QWidget* window = playlist ? static_cast<QWidget*>(player_->PlaylistView()) : player_.get();
    QVERIFY(window->isVisible());
    QCOMPARE(QAccessible::queryAccessibleInterface(window)->role(), QAccessible::Window);
  }

  void StartWithFilePlaysItAtOnce() {
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    QVERIFY(!player_->PlaylistView()->isVisible());
    QCOMPARE(player_->windowTitle(), QStringLiteral("largo"));
    QTRY_VERIFY_WITH_TIMEOUT(player_->Movie()->Position() > 500, 20000);
    QCOMPARE(player_->Movie()->PlaybackStatus(), MediaComponent::Status::kPlaying);
    // Paused, the position stays.
    player_->Movie()->Pause();
    QTRY_COMPARE(player_->Movie()->PlaybackStatus(), MediaComponent::Status::kPaused);
  }

  // Second starts back to back, each landing while the last one's file still loads: the
  // window hands each over at once, and the last file handed over is the one that plays.
  void BackToBackSecondStartsPlayTheLastFile() {
    player_->Load(Media(QStringLiteral("uno.flv")));
    MediaComponent* movie = player_->Movie();
    // The pipeline waits for the thread it belongs to: never the window's.
    QVERIFY(movie->Engine().PlaybackThread() != QThread::currentThread());
    for (int i = 0; i < 8; ++i) {
      player_->ReceiveSecondStart(
          Media(i % 2 == 0 ? QStringLiteral("largo.flv") : QStringLiteral("uno.flv")) + u' ');
      if (i % 3 == 0) QCoreApplication::processEvents();
    }
    player_->ReceiveSecondStart(Media(QStringLiteral("largo.flv")) + u' ');
    QCOMPARE(player_->windowTitle(), QStringLiteral("largo"));
    QCOMPARE(movie->Items().size(), 1);
    QCOMPARE(movie->Items().first().url, Media(QStringLiteral("largo.flv")));
    // Past the end of the one-second clip: the long one plays.
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 1500, 20000);
    QCOMPARE(movie->PlaybackStatus(), MediaComponent::Status::kPlaying);
  }

  // The picture is drawn by the player itself, so the bar can lie over it: its colours follow
  // what the decoder says of the frame, and a kept aspect leaves black bands.
  void VideoSurfaceDrawsTheFrame_data() {
    QTest::addColumn<QVideoFrameFormat::PixelFormat>("format");
    QTest::addColumn<QVideoFrameFormat::ColorSpace>("space");
    QTest::addColumn<QList<int>>("yuv");
    QTest::addColumn<QRgb>("colour");
    const auto planar = QVideoFrameFormat::Format_YUV420P;
    QTest::newRow("BT.601 red") << planar << QVideoFrameFormat::ColorSpace_BT601
                                << QList<int>{81, 90, 240} << qRgb(255, 0, 0);
    QTest::newRow("unknown is BT.601") << planar << QVideoFrameFormat::ColorSpace_Undefined
                                       << QList<int>{145, 54, 34} << qRgb(0, 255, 0);
    QTest::newRow("BT.709 red") << planar << QVideoFrameFormat::ColorSpace_BT709
                                << QList<int>{63, 102, 240} << qRgb(255, 0, 0);
    QTest::newRow("NV12 blue") << QVideoFrameFormat::Format_NV12
                               << QVideoFrameFormat::ColorSpace_BT601 << QList<int>{41, 240, 110}
                               << qRgb(0, 0, 255);
    QTest::newRow("YV12 grey") << QVideoFrameFormat::Format_YV12
                               << QVideoFrameFormat::ColorSpace_BT601 << QList<int>{126, 128, 128}
                               << qRgb(128, 128, 128);
  }
  void VideoSurfaceDrawsTheFrame() {
    QFETCH(QVideoFrameFormat::PixelFormat, format);
    QFETCH(QVideoFrameFormat::ColorSpace, space);
    QFETCH(QList<int>, yuv);
    QFETCH(QRgb, colour);
    VideoSurface surface;
    surface.resize(160, 160);
    surface.SetFrame(FlatFrame(format, space, QSize(64, 36), yuv[0], yuv[1], yuv[2]));
    const QImage shown = surface.grab().toImage();
    QVERIFY2(Near(shown.pixel(80, 80), colour),
             qPrintable(QString::number(shown.pixel(80, 80), 16)));
    // 16:9 in a square: bands above and below.
    QCOMPARE(shown.pixel(80, 5), qRgb(0, 0, 0));
    QCOMPARE(shown.pixel(80, 154), qRgb(0, 0, 0));
    surface.SetAspectRatioMode(Qt::IgnoreAspectRatio);
    QVERIFY(Near(surface.grab().toImage().pixel(80, 5), colour));
  }

  // While a film plays, its frames reach the window converted already, at the size the
  // picture is shown at: the window's thread only draws them. A minimised player has none
  // converted.
  void FramesComeConvertedToTheShownSize() {
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    QVERIFY(QTest::qWaitForWindowExposed(player_.get()));
    MediaComponent* movie = player_->Movie();
    auto* video = movie->findChild<QWidget*>(QStringLiteral("Video"));
    QVERIFY(video != nullptr);
    // 160x120 kept in its shape inside the view.
    QSize shown(160, 120);
    shown.scale(video->size() * video->devicePixelRatio(), Qt::KeepAspectRatio);
    QList<QSize> pictures;
    QObject frames_context;
    connect(&movie->Engine(), &MediaEngine::FrameReady, &frames_context,
            [&pictures](int, const QVideoFrame&, const QImage& picture) {
              pictures.append(picture.isNull() ? QSize() : picture.size());
            });
    QTRY_VERIFY_WITH_TIMEOUT(pictures.contains(shown), 20000);
    // Minimised, frames are no longer converted for it; shown again, they are.
    player_->showMinimized();
    QTRY_VERIFY(player_->isMinimized());
    pictures.clear();
    QTRY_VERIFY_WITH_TIMEOUT(pictures.contains(QSize()), 10000);
    player_->showNormal();
    pictures.clear();
    QTRY_VERIFY_WITH_TIMEOUT(pictures.contains(shown), 10000);
  }

  // controlbar=over: the bar lies over the foot of the picture, goes while the film plays
  // untouched, and comes back when the mouse moves over the picture; a right click on the
  // picture opens the player's menu.
  void ControlBarLiesOverThePicture() {
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    MediaComponent* movie = player_->Movie();
    auto* bar = movie->findChild<QWidget*>(QStringLiteral("controlbar"));
    auto* video = movie->findChild<QWidget*>(QStringLiteral("Video"));
    QVERIFY(bar != nullptr && video != nullptr);
    QVERIFY(bar->isVisible());
    QCOMPARE(bar->geometry().bottom(), movie->rect().bottom());
    QCOMPARE(video->mapTo(movie, video->rect().bottomLeft()).y(), movie->rect().bottom());
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 0, 20000);
    QTRY_VERIFY_WITH_TIMEOUT(!bar->isVisible(), 10000);
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 20), video->mapToGlobal(QPointF(20, 20)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(video, &move);
    QVERIFY(bar->isVisible());
    // Paused, it stays.
    movie->Pause();
    QTRY_COMPARE(movie->PlaybackStatus(), MediaComponent::Status::kPaused);
    QVERIFY(bar->isVisible());
    QTest::mouseClick(video, Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
    QMenu* menu = player_->PlaylistView()->WindowMenu();
    QTRY_VERIFY(menu->isVisible());
    menu->hide();
  }

  // A white 16:9 film: at every window size and in full screen the lit part of the view is
  // 16:9, as wide as the view, with black bands above and below.
  void PictureKeepsItsShape_data() {
    QTest::addColumn<QString>("size");
    QTest::newRow("1X") << QStringLiteral("1x");
    QTest::newRow("2X") << QStringLiteral("2x");
    QTest::newRow("3X") << QStringLiteral("3x");
    QTest::newRow("full screen") << QString();
  }
  void PictureKeepsItsShape() {
    QFETCH(QString, size);
    player_->Load(Media(QStringLiteral("ancho.flv")));
    player_->show();
    if (size.isEmpty()) {
      player_->RequestFullScreen();
      QTRY_VERIFY(player_->FullScreenMark());
    } else {
      player_->PlaylistView()->SizeStep(size);
    }
    auto* video = player_->Movie()->findChild<QWidget*>(QStringLiteral("Video"));
    QVERIFY(video != nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(
        video->grab().toImage().pixel(video->width() / 2, video->height() / 2) != qRgb(0, 0, 0),
        20000);
    const QImage shown = video->grab().toImage();
    QRect lit;
    for (int y = 0; y < shown.height(); ++y) {
      for (int x = 0; x < shown.width(); x += 4) {
        if (qGray(shown.pixel(x, y)) > 128) lit |= QRect(x, y, 1, 1);
      }
    }
    QVERIFY2(lit.height() < shown.height() - 10, qPrintable(QStringLiteral("%1x%2 in %3x%4")
                                                                .arg(lit.width())
                                                                .arg(lit.height())
                                                                .arg(shown.width())
                                                                .arg(shown.height())));
    QVERIFY(lit.left() < 4 && lit.right() >= shown.width() - 4);
    QVERIFY(qAbs(shown.width() * 9 / 16 - lit.height()) <= 2);
    QCOMPARE(qAbs(lit.top() - (shown.height() - 1 - lit.bottom())) <= 1, true);
  }

  // Keys go to the focused widget, as from a keyboard: the arrows move 5 s, the space bar
  // pauses and plays; Escape and a double-click on the picture leave the full screen.
  void KeysSeekPauseAndLeaveFullScreen() {
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    player_->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(player_.get()));
    MediaComponent* movie = player_->Movie();
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 300, 20000);
    QSignalSpy reported(&movie->Engine(), &MediaEngine::PositionChanged);
    auto reported_any = [&reported](auto test) {
      for (const QList<QVariant>& report : reported) {
        if (test(report.at(1).toLongLong())) return true;
      }
      return false;
    };
    const qint64 before = movie->Position();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
    QTRY_VERIFY_WITH_TIMEOUT(reported_any([&](qint64 ms) { return ms >= before + 4900; }), 10000);
    const qint64 ahead = movie->Position();
    reported.clear();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Left);
    QTRY_VERIFY_WITH_TIMEOUT(reported_any([&](qint64 ms) { return ms <= ahead - 4000; }), 10000);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(movie->PlaybackStatus(), MediaComponent::Status::kPaused);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTRY_COMPARE(movie->PlaybackStatus(), MediaComponent::Status::kPlaying);

    player_->RequestFullScreen();
    QTRY_VERIFY(player_->FullScreenMark());
    // The re-framed window is given the focus, as a window manager does.
    QApplication::setActiveWindow(player_.get());
    QTRY_VERIFY(QApplication::focusWidget() == movie);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QVERIFY(!player_->FullScreenMark());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    player_->RequestFullScreen();
    QTRY_VERIFY(player_->FullScreenMark());
    auto* video = movie->findChild<QWidget*>(QStringLiteral("Video"));
    QTest::mouseDClick(video, Qt::LeftButton, Qt::NoModifier, video->rect().center());
    QVERIFY(!player_->FullScreenMark());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
  }

  void MissingOrForeignFileShowsAnEmptyPlayer_data() {
    QTest::addColumn<QString>("file");
    QTest::newRow("missing") << home_.filePath(QStringLiteral("no hay.flv"));
    QTest::newRow("address") << QStringLiteral("http://127.0.0.1:1/x.flv");
    QTest::newRow("relative") << QStringLiteral("media/uno.flv");
  }
  void MissingOrForeignFileShowsAnEmptyPlayer() {
    QFETCH(QString, file);
    player_->Load(file);
    QVERIFY(player_->Movie()->Items().isEmpty());
    QCOMPARE(player_->Movie()->PlaybackStatus(), MediaComponent::Status::kStopped);
  }

  void DroppedPlaylistMovesOnAndRepeats() {
    player_->Load(QString());
    PlaylistWindow& playlist_window = *player_->PlaylistView();
    playlist_window.DropFiles({Media(QStringLiteral("uno.flv")), Media(QStringLiteral("dos.flv")),
                               Media(QStringLiteral("fotos/a.png"))});
    QCOMPARE(player_->Session().PlaylistItem(), QStringLiteral("-1"));
    MediaComponent* movie = player_->Movie();
    QCOMPARE(movie->Items().size(), 2);
    QSignalSpy moved(movie, &MediaComponent::CurrentIndexChanged);
    QTRY_VERIFY_WITH_TIMEOUT(moved.size() >= 2, 20000);
    QCOMPARE(moved[0].at(0).toInt(), 1);
    QCOMPARE(moved[1].at(0).toInt(), 0);
  }

  // A file played alone, then another entry of "Mis Videos" chosen by a double-click: when
  // that one ends the list moves on, and the title, the list's selection and the now-playing
  // data name the entry that plays, whose picture is the one shown.
  void PlaylistMovingOnNamesTheEntryThatPlays() {
    const QString folder = DownloadFolder();
    QVERIFY(QDir().mkpath(folder));
    const QString a = folder + QStringLiteral("/a.flv");
    QVERIFY(QFile::copy(Media(QStringLiteral("uno.flv")), a));
    QVERIFY(Ffmpeg({"-f", "lavfi", "-i", "testsrc=size=96x64:rate=25:duration=1", "-c:v", "flv",
                    folder + QStringLiteral("/b.flv")}));
    player_->Load(a);
    player_->show();
    MediaComponent* movie = player_->Movie();
    PlaylistWindow& playlist_window = *player_->PlaylistView();
    playlist_window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&playlist_window));
    QTest::mouseClick(playlist_window.findChild<QPushButton*>(QStringLiteral("Command2")),
                      Qt::LeftButton);
    auto* list1 = playlist_window.findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(list1->count(), 2);
    QList<QSize> frames;
    QObject frames_context;  // the connection ends with the list
    connect(&movie->Engine(), &MediaEngine::FrameReady, &frames_context,
            [&frames](int, const QVideoFrame& frame) {
              // The empty frame that ends one file can come after the next file is chosen.
              if (frame.isValid()) frames.append(frame.size());
            });
    // A double-click as the system delivers it: a click, then the second press.
    const QPoint b_row = list1->visualItemRect(list1->item(1)).center();
    QTest::mouseClick(list1->viewport(), Qt::LeftButton, Qt::NoModifier, b_row);
    QTest::mouseDClick(list1->viewport(), Qt::LeftButton, Qt::NoModifier, b_row);
    QCOMPARE(player_->windowTitle(), QStringLiteral("b"));
    QTRY_VERIFY_WITH_TIMEOUT(frames.contains(QSize(96, 64)), 20000);
    QSignalSpy moved(movie, &MediaComponent::CurrentIndexChanged);
    QVERIFY(moved.wait(20000));
    QCOMPARE(moved.first().at(0).toInt(), 0);
    QCOMPARE(player_->windowTitle(), QStringLiteral("a"));
    QCOMPARE(playlist_window.windowTitle(), QStringLiteral("a"));
    QCOMPARE(list1->currentRow(), 0);
    frames.clear();
    QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 20000);
    QCOMPARE(frames.last(), QSize(160, 120));
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      QCOMPARE(Playerctl({"metadata", "title"}), QStringLiteral("a"));
    QVERIFY(QDir(folder).removeRecursively());
  }

  void SlideShowChangesPictures() {
    player_->Load(QString());
    PlaylistWindow& playlist_window = *player_->PlaylistView();
    playlist_window.ShowFolder(Media(QStringLiteral("fotos")), true);
    auto* list1 = playlist_window.findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(list1->count(), 2);
    player_->Session().SetPlaylistItem(1);
    player_->Play(player_->PlaylistEntries().File(), PlayKind::kPlaylist);
    MediaComponent* movie = player_->Movie();
    QCOMPARE(movie->CurrentIndex(), 1);
    QVERIFY(movie->ShowsPicture());
    QCOMPARE(player_->windowTitle(), QStringLiteral("b"));
    QSignalSpy moved(movie, &MediaComponent::CurrentIndexChanged);
    // Three seconds a picture, and the list starts over.
    QVERIFY(moved.wait(10000));
    QCOMPARE(moved.first().at(0).toInt(), 0);
  }

  void SizesFullScreenAndSkins() {
    player_->Load(QString());
    player_->show();
    player_->move(100, 120);
    const QPoint place = player_->pos();
    PlaylistWindow& playlist_window = *player_->PlaylistView();
    playlist_window.SizeStep(QStringLiteral("2x"));
    QCOMPARE(player_->OuterSize(), QSize(480, 390));
    player_->RequestFullScreen();
    QTRY_VERIFY(player_->FullScreenMark());
    QCOMPARE(player_->size(), player_->screen()->geometry().size());
    player_->LeaveFullScreen();
    QVERIFY(!player_->FullScreenMark());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QCOMPARE(player_->pos(), place);
    playlist_window.SizeStep(QStringLiteral("3x"));
    QCOMPARE(player_->OuterSize(), QSize(640, 520));
    auto* combo1 = playlist_window.findChild<QComboBox*>(QStringLiteral("Combo1"));
    QCOMPARE(combo1->itemText(0), QStringLiteral("Normal"));
    QVERIFY(combo1->findText(QStringLiteral("Mac")) > 0);
    playlist_window.ChooseSkin(QStringLiteral("Mac"));
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QVERIFY(player_->styleSheet().contains(u"#c0c0c0"));
    QVERIFY(playlist_window.styleSheet().contains(u"#c0c0c0"));
    playlist_window.ChooseSkin(QStringLiteral("Normal"));
    QVERIFY(player_->styleSheet().isEmpty());
    QVERIFY(playlist_window.styleSheet().isEmpty());
  }

  // A place remembered on another screen or at another scale is brought inside the free area
  // of the screen, moved as little as possible; a place inside it stays.
  void RememberedPlaceIsKeptOnTheScreen_data() {
    QTest::addColumn<QPoint>("remembered");
    QTest::addColumn<QPoint>("expected");  // (-1, -1): against the edges it was past
    QTest::newRow("inside") << QPoint(100, 120) << QPoint(100, 120);
    QTest::newRow("past the bottom right") << QPoint(5000, 4000) << QPoint(-1, -1);
    QTest::newRow("above and left") << QPoint(-3000, -2000) << QPoint(-1, -1);
    QTest::newRow("half off the right") << QPoint(700, 50) << QPoint(-1, 50);
  }
  void RememberedPlaceIsKeptOnTheScreen() {
    QFETCH(QPoint, remembered);
    QFETCH(QPoint, expected);
    const QString file = WritableFile(QStringLiteral("confPlayer.dat"));
    PlayerSettings settings;
    settings.player_left = static_cast<float>(remembered.x() * kTwipsPerPixel);
    settings.player_top = static_cast<float>(remembered.y() * kTwipsPerPixel);
    settings.playlist_left = settings.player_left;
    settings.playlist_top = settings.player_top;
    QVERIFY(SavePlayerSettings(file, settings));
    player_->Load(QString());
    player_->show();
    const QRect area = player_->screen()->availableGeometry();
    const QRect frame(player_->pos(), player_->FramedSize());
    QVERIFY2(area.contains(frame), qPrintable(QStringLiteral("%1,%2 %3x%4")
                                                  .arg(frame.x())
                                                  .arg(frame.y())
                                                  .arg(frame.width())
                                                  .arg(frame.height())));
    if (expected.x() >= 0) QCOMPARE(frame.x(), expected.x());
    if (expected.y() >= 0) QCOMPARE(frame.y(), expected.y());
    // Moved no further than it had to: against the edge it was past.
    if (remembered.x() > area.right()) QCOMPARE(frame.right(), area.right());
    if (remembered.y() < area.top()) QCOMPARE(frame.top(), area.top());
    PlaylistWindow& list = *player_->PlaylistView();
    QVERIFY(area.contains(QRect(list.pos(), list.size())));
    QVERIFY(QFile::remove(file));
  }

  // 3X from the bottom right corner grows back inside the screen.
  void ThreeTimesFromTheCornerStaysOnTheScreen() {
    player_->Load(QString());
    player_->show();
    QVERIFY(QTest::qWaitForWindowExposed(player_.get()));
    PlaylistWindow& playlist_window = *player_->PlaylistView();
    playlist_window.Corner(0);
    const QRect area = player_->screen()->availableGeometry();
    // Until the window manager reports the frame, the old frame is counted.
    QCOMPARE(QRect(player_->pos(), player_->FramedSize()).bottomRight(), area.bottomRight());
    playlist_window.SizeStep(QStringLiteral("3x"));
    QCOMPARE(player_->OuterSize(), QSize(640, 520));
    const QRect frame(player_->pos(), player_->FramedSize());
    QVERIFY(area.contains(frame));
    QCOMPARE(frame.bottomRight(), area.bottomRight());
  }

  void CloseSavesTheSettingsAndRemovesTheMovie() {
    player_->Load(QString());
    player_->show();
    player_->Session().SetPlayerSkin(QStringLiteral("Mac"));
    const QString movie = player_->Session().MoviePath();
    QVERIFY(QFile::exists(movie));
    player_->close();
    QVERIFY(!QFile::exists(movie));
    QFile settings(app_ + QStringLiteral("/confPlayer.dat"));
    QVERIFY(settings.open(QIODevice::ReadOnly));
    QVERIFY(settings.readAll().endsWith(QByteArray::fromHex("08000300") + "Mac"));
  }

  void NowPlayingShowsOnTheSessionBus() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      QSKIP("needs a session bus (the test runs under dbus-run-session)");
    QVERIFY(player_->Mpris()->Registered());
    player_->Load(Media(QStringLiteral("largo.flv")));
    QTRY_VERIFY_WITH_TIMEOUT(player_->Movie()->Position() > 0, 20000);
    QCOMPARE(Playerctl({"metadata", "title"}), QStringLiteral("largo"));
    QCOMPARE(Playerctl({"metadata", "artist"}), QStringLiteral("Kelvaro"));
    QCOMPARE(Playerctl({"metadata", "album"}), QStringLiteral("Kelvaro"));
    QCOMPARE(Playerctl({"status"}), QStringLiteral("Playing"));
    Playerctl({"pause"});
    QTRY_COMPARE(player_->Movie()->PlaybackStatus(), MediaComponent::Status::kPaused);
    QCOMPARE(Playerctl({"status"}), QStringLiteral("Paused"));
    Playerctl({"play-pause"});
    QTRY_COMPARE(player_->Movie()->PlaybackStatus(), MediaComponent::Status::kPlaying);
    Playerctl({"stop"});
    QTRY_COMPARE(Playerctl({"status"}), QStringLiteral("Stopped"));
    // The withdrawal empties the metadata.
    for (int tick = 0; tick <= 180; ++tick) player_->Session().Tick();
    QCOMPARE(Playerctl({"metadata", "title"}), QString());
    QCOMPARE(player_->windowTitle(), QStringLiteral("Kelvaro"));
  }

  // What the file says of itself, else the shown title and the now-playing's artist and
  // album; the length from the medium.
  void MediaControlsShowTheFileTags_data() {
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("tags") << QStringLiteral("con etiquetas.mp3")
                          << QStringList{"Canción del mar", "Ana Núñez", "Olas"};
    QTest::newRow("none") << QStringLiteral("largo.flv")
                          << QStringList{"largo", "Kelvaro", "Kelvaro"};
  }
  void MediaControlsShowTheFileTags() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      QSKIP("needs a session bus (the test runs under dbus-run-session)");
    QFETCH(QString, file);
    QFETCH(QStringList, expected);
    player_->Load(Media(file));
    MediaComponent* movie = player_->Movie();
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 0 && movie->Duration() > 0, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(Playerctl({"metadata", "title"}), expected[0], 10000);
    QCOMPARE(Playerctl({"metadata", "artist"}), expected[1]);
    QCOMPARE(Playerctl({"metadata", "album"}), expected[2]);
    const qint64 length_us = Playerctl({"metadata", "mpris:length"}).toLongLong();
    QVERIFY2(qAbs(length_us - 20'000'000) < 300'000, qPrintable(QString::number(length_us)));
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2", "Identity"), QStringLiteral("Flaviora"));
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2", "DesktopEntry"),
             QStringLiteral("io.dunmora.Flaviora"));
  }

  // A client reads the position, moves it to a place and by an offset, and sets the volume;
  // a change of the volume slider reaches a client that follows it.
  void MediaControlsSeekAndSetTheVolume() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      QSKIP("needs a session bus (the test runs under dbus-run-session)");
    player_->Load(Media(QStringLiteral("largo.flv")));
    MediaComponent* movie = player_->Movie();
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 500 && movie->CanSeek(), 20000);
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2.Player", "CanSeek"), QStringLiteral("true"));
    const double read = Playerctl({"position"}).toDouble();
    QVERIFY2(read > 0.4 && read < movie->Position() / 1000.0 + 0.1,
             qPrintable(QString::number(read)));
    QSignalSpy reported(&movie->Engine(), &MediaEngine::PositionChanged);
    auto reported_between = [&reported](qint64 low, qint64 high) {
      for (const QList<QVariant>& report : reported) {
        const qint64 ms = report.at(1).toLongLong();
        if (ms >= low && ms <= high) return true;
      }
      return false;
    };
    Playerctl({"position", "12"});
    QTRY_VERIFY_WITH_TIMEOUT(reported_between(12000, 13500), 10000);
    reported.clear();
    Playerctl({"position", "6-"});
    QTRY_VERIFY_WITH_TIMEOUT(reported_between(6000, 8000), 10000);

    Playerctl({"volume", "0.3"});
    auto* slider = movie->findChild<QSlider*>(QStringLiteral("volume"));
    QVERIFY(slider != nullptr);
    QTRY_COMPARE(slider->value(), 30);
    QCOMPARE(Playerctl({"volume"}).toDouble(), 0.3);
    QProcess follower;
    follower.start(QStringLiteral("playerctl"), {"-p", "flaviora", "--follow", "volume"});
    QVERIFY(follower.waitForStarted());
    // Its first line is the volume as it stands; the next comes from the announced change.
    QTRY_VERIFY_WITH_TIMEOUT(follower.canReadLine(), 10000);
    QCOMPARE(QString::fromUtf8(follower.readLine()).trimmed().toDouble(), 0.3);
    slider->setValue(55);
    QTRY_VERIFY_WITH_TIMEOUT(follower.canReadLine(), 10000);
    QCOMPARE(QString::fromUtf8(follower.readLine()).trimmed().toDouble(), 0.55);
    follower.kill();
    follower.waitForFinished();
  }

  // A single file has nowhere to go; a list moves on and back through its entries; Raise
  // brings back a minimised player.
  void MediaControlsMoveThroughThePlaylistAndRaise() {
    if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
      QSKIP("needs a session bus (the test runs under dbus-run-session)");
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    MediaComponent* movie = player_->Movie();
    QTRY_VERIFY_WITH_TIMEOUT(movie->Position() > 0, 20000);
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2.Player", "CanGoNext"), QStringLiteral("false"));
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2.Player", "CanGoPrevious"),
             QStringLiteral("false"));
    // Answered only once the call has been served, which stops nothing here.
    Playerctl({"next"});
    QCOMPARE(movie->PlaybackStatus(), MediaComponent::Status::kPlaying);
    QCOMPARE(movie->Items().size(), 1);

    player_->PlaylistView()->DropFiles(
        {Media(QStringLiteral("largo.flv")), Media(QStringLiteral("otro.flv"))});
    QCOMPARE(movie->Items().size(), 2);
    QTRY_COMPARE(BusProperty("org.mpris.MediaPlayer2.Player", "CanGoNext"), QStringLiteral("true"));
    QCOMPARE(BusProperty("org.mpris.MediaPlayer2.Player", "CanGoPrevious"), QStringLiteral("true"));
    const int first = movie->CurrentIndex();
    const QString first_title = first == 0 ? QStringLiteral("largo") : QStringLiteral("otro");
    const QString second_title = first == 0 ? QStringLiteral("otro") : QStringLiteral("largo");
    QTRY_COMPARE_WITH_TIMEOUT(Playerctl({"metadata", "title"}), first_title, 10000);
    Playerctl({"next"});
    QTRY_COMPARE(movie->CurrentIndex(), 1 - first);
    QTRY_COMPARE_WITH_TIMEOUT(Playerctl({"metadata", "title"}), second_title, 10000);
    Playerctl({"previous"});
    QTRY_COMPARE(movie->CurrentIndex(), first);
    QTRY_COMPARE_WITH_TIMEOUT(Playerctl({"metadata", "title"}), first_title, 10000);

    player_->showMinimized();
    QTRY_VERIFY(player_->isMinimized());
    QProcess raise;
    QSignalSpy raised(&raise, &QProcess::finished);
    raise.start(QStringLiteral("dbus-send"),
                {"--session", "--print-reply", "--dest=org.mpris.MediaPlayer2.flaviora",
                 "/org/mpris/MediaPlayer2", "org.mpris.MediaPlayer2.Raise"});
    QVERIFY(raised.wait(10000));
    QTRY_VERIFY(!player_->isMinimized());
    QVERIFY(player_->isVisible());
  }
};

QTEST_MAIN(PlayerWindowTest)
#include "test_player_window.moc"
