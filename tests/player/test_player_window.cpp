// The player's windows with real playback (Qt Multimedia over GStreamer), and its MPRIS
// service read back by playerctl on the private session bus the test runs under.
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSignalSpy>
#include <QtTest>

#include "common/paths.h"
#include "player/media_component.h"
#include "player/mpris_service.h"
#include "player/player_window.h"
#include "player/playlist_window.h"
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
    QVERIFY(MakeClip(Media(QStringLiteral("uno.flv")), 1));
    QVERIFY(MakeClip(Media(QStringLiteral("dos.flv")), 1));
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
    QVERIFY(player_->Playlist3()->isVisible());
    QVERIFY(player_->Movie()->Items().isEmpty());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QCOMPARE(player_->windowTitle(), QStringLiteral("Kelvaro"));
  }

  void StartWithFilePlaysItAtOnce() {
    player_->Load(Media(QStringLiteral("largo.flv")));
    player_->show();
    QVERIFY(!player_->Playlist3()->isVisible());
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
    PlaylistWindow& form3 = *player_->Playlist3();
    form3.DropFiles({Media(QStringLiteral("uno.flv")), Media(QStringLiteral("dos.flv")),
                     Media(QStringLiteral("fotos/a.png"))});
    QCOMPARE(player_->Session().PlaylistItem(), QStringLiteral("-1"));
    MediaComponent* movie = player_->Movie();
    QCOMPARE(movie->Items().size(), 2);
    QSignalSpy moved(movie, &MediaComponent::CurrentIndexChanged);
    QTRY_VERIFY_WITH_TIMEOUT(moved.size() >= 2, 20000);
    QCOMPARE(moved[0].at(0).toInt(), 1);
    QCOMPARE(moved[1].at(0).toInt(), 0);
  }

  void SlideShowChangesPictures() {
    player_->Load(QString());
    PlaylistWindow& form3 = *player_->Playlist3();
    form3.ShowFolder(Media(QStringLiteral("fotos")), true);
    auto* list1 = form3.findChild<QListWidget*>(QStringLiteral("List1"));
    QCOMPARE(list1->count(), 2);
    player_->Session().SetPlaylistItem(1);
    player_->GotADrop(player_->PlaylistEntries().File(), QStringLiteral("0"));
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
    PlaylistWindow& form3 = *player_->Playlist3();
    form3.SizeStep(QStringLiteral("2x"));
    QCOMPARE(player_->OuterSize(), QSize(480, 390));
    player_->PantallaCompleta();
    QTRY_VERIFY(player_->FullScreenMark());
    QCOMPARE(player_->size(), player_->screen()->geometry().size());
    player_->RestaurarPantalla();
    QVERIFY(!player_->FullScreenMark());
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QCOMPARE(player_->pos(), place);
    form3.SizeStep(QStringLiteral("3x"));
    QCOMPARE(player_->OuterSize(), QSize(640, 520));
    auto* combo1 = form3.findChild<QComboBox*>(QStringLiteral("Combo1"));
    QCOMPARE(combo1->itemText(0), QStringLiteral("Normal"));
    QVERIFY(combo1->findText(QStringLiteral("Mac")) > 0);
    form3.ChooseSkin(QStringLiteral("Mac"));
    QCOMPARE(player_->OuterSize(), QSize(320, 270));
    QVERIFY(player_->styleSheet().contains(u"#c0c0c0"));
    QVERIFY(form3.styleSheet().contains(u"#c0c0c0"));
    form3.ChooseSkin(QStringLiteral("Normal"));
    QVERIFY(player_->styleSheet().isEmpty());
    QVERIFY(form3.styleSheet().isEmpty());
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
};

QTEST_MAIN(PlayerWindowTest)
#include "test_player_window.moc"
