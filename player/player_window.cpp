/*
 * Builds the player window and wires session, media component, playlist window and MPRIS service
 * together. A play goes to the session, whose signals come back here to set captions, load the
 * component and update MPRIS; the component's own signals feed the session and MPRIS in turn. Full
 * screen runs from a maximise through changeEvent, a short timer and a hidden button to
 * FullScreenStep, and RestoreStep undoes it. The constructor must finish before Load, which reads
 * the settings, places the windows and starts the first play.
 */
#include "player/player_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include "common/paths.h"
#include "common/safe_save.h"
#include "common/skin_names.h"
#include "common/window_placement.h"
#include "player/file_type_registration.h"
#include "player/media_component.h"
#include "player/mpris_service.h"
#include "player/player_log.h"
#include "player/player_settings.h"
#include "player/player_skins.h"
#include "player/playlist_window.h"

namespace {

// The movie is written where only this user can reach it: a fixed name in the shared
// temporary folder could be another user's file or link.
QString MoviePathOfThisUser() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder + QStringLiteral("/flv_kelvaro");
}

// The movie the player carries (resource `number`), written to `path`.
void WriteMovie(int number, const QString& path) {
  // Number 101 reads ":/player/movie101". A failure is only logged, and the caller goes on without
  // the file.
  QFile resource(QStringLiteral(":/player/movie%1").arg(number));
  if (!resource.open(QIODevice::ReadOnly)) {
    qCDebug(lcPlayer) << "no movie resource" << number;
    return;
  }
  if (!SaveFileSafely(path, resource.readAll()))
    qCDebug(lcPlayer) << "movie not written, nothing will play:" << path;
}

int Twips(int pixels) { return pixels * kTwipsPerPixel; }
// The fraction is cut before the division, so 4814.6 twips become 4814 and then 320 pixels. Whole
// pixels survive the round trip: 123 is stored as 1845 and read back as 123.
int Pixels(float twips) { return static_cast<int>(twips) / kTwipsPerPixel; }

// The program's icon as PNG, where the desktop entry can name it.
QString IconPngFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/flaviora.png");
  // Made once and then reused: a later change of icon.ico does not reach a PNG that already
  // exists. The result is empty when the PNG could not be made.
  if (!QFileInfo::exists(path)) {
    const QIcon icon(AppFile(QStringLiteral("icon.ico")));
    if (!icon.isNull()) icon.pixmap(48, 48).save(path, "PNG");
  }
  return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

// Changes only the stored sheet; a window keeps its look until ApplySkin is called for it.
// Clearing first keeps the last skin from surviving a failed read.
void PlayerSkinObject::LoadSkinFile(const QString& path) {
  style_sheet_.clear();
  if (path.isEmpty()) return;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) style_sheet_ = QString::fromUtf8(file.readAll());
}

void PlayerSkinObject::ApplySkin(QWidget* window) const {
  if (window != nullptr) window->setStyleSheet(style_sheet_);
}

// Takes the sheet off the window but leaves the stored one alone, so a later ApplySkin can put the
// same skin back.
void PlayerSkinObject::RemoveSkin(QWidget* window) {
  if (window != nullptr) window->setStyleSheet(QString());
}

StartWindow::StartWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  resize(0, 0);
  for (const char* name : {"txtOtherInstance", "Text1"}) {
    auto* box = new QLineEdit(this);
    box->setObjectName(QString::fromLatin1(name));
    box->hide();
  }
}

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent),
      movie_path_(MoviePathOfThisUser()),
      playlist_(WritableFile(QStringLiteral("efecto.xml")),
                WritableFile(QStringLiteral("imagen.jpg"))) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf16(PlayerSession::kIdleCaption));
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  // CustomizeWindowHint switches off the default title bar hints, so each button wanted has to be
  // named.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  // Made before the playlist window, which takes a reference to it.
  session_ = new PlayerSession(movie_path_, playlist_, this);

  title_box_ = new QLineEdit(this);
  title_box_->setObjectName(QStringLiteral("Text1"));
  title_box_->hide();
  // Never shown: the full screen timer clicks it, and the click runs FullScreenStep.
  full_screen_button_ = new QPushButton(QStringLiteral("Pantalla Completa"), this);
  full_screen_button_->setObjectName(QStringLiteral("fullscreen"));
  full_screen_button_->hide();
  connect(full_screen_button_, &QPushButton::clicked, this, &PlayerWindow::FullScreenStep);
  restore_button_ = new QPushButton(QStringLiteral("Restaurar"), this);
  restore_button_->setObjectName(QStringLiteral("restaurar"));
  restore_button_->hide();
  connect(restore_button_, &QPushButton::clicked, this, &PlayerWindow::RestoreStep);
  full_screen_delay_.setObjectName(QStringLiteral("Timer1"));
  full_screen_delay_.setInterval(kFullScreenDelayMs);
  // A QTimer repeats by default; stopping it here makes each start lead to one click.
  connect(&full_screen_delay_, &QTimer::timeout, this, [this] {
    full_screen_delay_.stop();
    full_screen_button_->click();
  });

  playlist_window_ = new PlaylistWindow(*this, *session_, playlist_);
  connect(playlist_window_, &PlaylistWindow::SizeChosen, this, &PlayerWindow::SizeStep);
  connect(playlist_window_, &PlaylistWindow::SkinChosen, this, &PlayerWindow::ChooseSkin);
  connect(playlist_window_, &PlaylistWindow::FullScreenRequested, this,
          &PlayerWindow::RequestFullScreen);
  connect(playlist_window_, &PlaylistWindow::PlaylistWindowRequested, this,
          &PlayerWindow::ShowPlaylistWindow);
  connect(playlist_window_, &PlaylistWindow::RestoreRequested, this,
          &PlayerWindow::LeaveFullScreen);

  // One component for the player's life: each play loads anew into it, so nothing of the last
  // one stays, and no pipeline is torn down on this thread.
  media_ = new MediaComponent(this);
  connect(media_, &MediaComponent::RightButtonReleased, this, &PlayerWindow::ShowRightButtonMenu);
  // A double click only leaves full screen; in the normal window it does nothing.
  connect(media_, &MediaComponent::PictureDoubleClicked, this, [this] {
    if (full_screen_) LeaveFullScreen();
  });
  // Focus given to the window goes on to the component.
  setFocusProxy(media_);
  connect(media_, &MediaComponent::CurrentIndexChanged, this,
          [this](int index) { session_->EntryStarted(index, media_->Items()[index].url); });
  // The lambdas here read mpris_ when they run, and it is created further down, so nothing may
  // play before the constructor has finished. Any status other than playing or paused is published
  // as "Stopped".
  connect(media_, &MediaComponent::PlaybackStatusChanged, this,
          [this](MediaComponent::Status status) {
            mpris_->SetPlaybackStatus(
                status == MediaComponent::Status::kPlaying  ? QStringLiteral("Playing")
                : status == MediaComponent::Status::kPaused ? QStringLiteral("Paused")
                                                            : QStringLiteral("Stopped"));
          });

  connect(session_, &PlayerSession::CaptionsChanged, this,
          [this](const QString& player, const QString& playlist) {
            title_box_->setText(player);
            setWindowTitle(player);
            playlist_window_->setWindowTitle(playlist);
          });
  // The component gets its size and its variables before the load.
  connect(session_, &PlayerSession::MovieRequested, this,
          [this](const QString& address, const QString& flash_vars) {
            media_->setGeometry(rect());
            media_->SetFlashVars(flash_vars);
            media_->LoadMovie(0, address);
            media_->show();
          });
  // The ready-made message text is dropped, since MPRIS takes the fields one by one.
  connect(session_, &PlayerSession::NowPlaying, this,
          [this](const QString&, bool show, const QString& title, const QString& artist,
                 const QString& album) { mpris_->SetNowPlaying(show, title, artist, album); });
  // Serves both a second start and the MPRIS raise request, which emits this same session signal.
  // showNormal is kept for a minimised window, as it would also end a full screen.
  connect(session_, &PlayerSession::BringToFront, this, [this] {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
  });

  // One lambda per control. With a lambda that made them from a member pointer, GCC 12 warned
  // of an uninitialized read and the built code read a stack frame that was gone (ASan).
  mpris_ =
      new MprisService({[this] { Q_EMIT session_->BringToFront(); }, [this] { media_->Play(); },
                        [this] { media_->Pause(); }, [this] { media_->PlayPause(); },
                        [this] { media_->Stop(); }, [this] { media_->Next(); },
                        [this] { media_->Previous(); }, [this](qint64 ms) { media_->SeekTo(ms); },
                        [this](double volume) { media_->SetVolume(qRound(volume * 100)); },
                        [this] { return media_->Position(); }},
                       this);
  // MPRIS counts volume from 0 to 1 and the component in percent, so 80 becomes 0.8. The way back
  // rounds, because 0.29 * 100 comes out just below 29 and would be cut to 28.
  mpris_->SetVolume(media_->Volume() / 100.0);
  ConnectMediaControls();
}

// Keeps the MPRIS properties in step with the component. Needs media_ and mpris_ to exist, so the
// constructor calls it last. What can be skipped or sought may change with the entry, the status
// or the length, so each of these signals sends the abilities again.
void PlayerWindow::ConnectMediaControls() {
  const auto abilities = [this] {
    mpris_->SetCanGo(media_->CanGoNext(), media_->CanGoPrevious());
    mpris_->SetCanSeek(media_->CanSeek());
  };
  connect(media_, &MediaComponent::CurrentIndexChanged, this, abilities);
  connect(media_, &MediaComponent::PlaybackStatusChanged, this, abilities);
  connect(media_, &MediaComponent::DurationChanged, this, [this, abilities](qint64 ms) {
    mpris_->SetLength(ms);
    abilities();
  });
  connect(media_, &MediaComponent::TagsChanged, this, [this] {
    const MediaComponent::Tags& tags = media_->MediumTags();
    mpris_->SetTags(tags.title, tags.artist, tags.album);
  });
  connect(media_, &MediaComponent::VolumeChanged, this,
          [this](int percent) { mpris_->SetVolume(percent / 100.0); });
  connect(media_, &MediaComponent::Seeked, mpris_, &MprisService::Seeked);
}

// The playlist window is deleted by hand, before the members and child objects it refers to go
// away.
PlayerWindow::~PlayerWindow() { delete playlist_window_; }

void PlayerWindow::SetOuterSize(QSize size) {
  // The frame is taken off first: 320 x 270 outside leaves a fixed inside of 311 x 235.
  setFixedSize(size - kFrame);
  media_->setGeometry(rect());
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // media_ is null until the constructor has made the component.
  if (media_ != nullptr) media_->setGeometry(rect());
}

// The order matters: the settings place the windows, the size is set before the clamping that
// measures it, and the movie file is written before it is loaded. A command line then replaces
// that movie with its own play. The skin, so far only read into skin_, is put on both windows
// last.
void PlayerWindow::Load(const QString& command_line) {
  LoadPlayerSettings();
  RegisterFileTypeStep();
  SetOuterSize(kNormalSize);
  // A place remembered on a larger screen, or at another scale, would leave the window out of
  // reach.
  ClampToAvailableScreen(*this, FramedSize());
  ClampToAvailableScreen(*playlist_window_, playlist_window_->size() + kFrame);
  WriteMovie(101, movie_path_);
  media_->LoadMovie(0, movie_path_);
  if (command_line.isEmpty()) {
    playlist_window_->show();
  } else {
    Play(command_line, PlayKind::kSingleFile);
  }
  skin_.ApplySkin(this);
  skin_.ApplySkin(playlist_window_);
}

void PlayerWindow::RegisterFileTypeStep() {
  // The package's entry starts the installed program only, through the launcher in its path.
  if (IsInstalledAppFolder() && !PackagedDesktopEntry().isEmpty()) {
    // The icon argument stays empty and the package's desktop id is passed instead, so no PNG is
    // made on this path.
    RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"),
                     ProgramPath(QStringLiteral("flaviora")), QString(),
                     QString::fromLatin1(kPackagedDesktopId));
    return;
  }
  RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"),
                   ProgramPath(QStringLiteral("flaviora")), IconPngFile());
}

void PlayerWindow::LoadPlayerSettings() {
  const QString path = WritableFile(QStringLiteral("confPlayer.dat"));
  // A missing file and an empty one both have size 0, so the empty file that loading creates still
  // counts as a first run until a close has stored the values.
  const bool first_run = QFileInfo(path).size() == 0;
  const PlayerSettings settings = ::LoadPlayerSettings(path);
  if (first_run) {
    // Nothing stored yet: both windows at 0,0 would hide the list under the player.
    playlist_window_->move(pos().x() + kNormalSize.width() + 10, pos().y());
  } else {
    // After a minimised close the stored top and left are only zeros, and moving there would put
    // the window in the corner.
    if (!settings.player_minimised) move(Pixels(settings.player_left), Pixels(settings.player_top));
    playlist_window_->move(Pixels(settings.playlist_left), Pixels(settings.playlist_top));
  }
  session_->SetPlayerSkin(settings.skin);
  LoadPlayerSkin(settings.skin);
}

void PlayerWindow::SavePlayerSettings() {
  PlayerSettings settings;
  settings.player_minimised = isMinimized();
  // x() and y() include the window frame, and move() takes the same kind of position, so a stored
  // place does not drift from run to run. For a minimised window the encoder writes "min" in place
  // of this top.
  settings.player_top = static_cast<float>(Twips(y()));
  settings.player_left = static_cast<float>(Twips(x()));
  settings.playlist_top = static_cast<float>(Twips(playlist_window_->y()));
  settings.playlist_left = static_cast<float>(Twips(playlist_window_->x()));
  settings.skin = session_->PlayerSkin();
  ::SavePlayerSettings(WritableFile(QStringLiteral("confPlayer.dat")), settings);
}

void PlayerWindow::Play(const QString& path, PlayKind kind) { session_->Play(path, kind); }

void PlayerWindow::LoadPlayerSkin(const QString& name) {
  // Only this case touches the windows. For any other name the caller must follow with ApplySkin,
  // or the new sheet stays unseen.
  if (SkinChoiceOf(name) == SkinChoice::kNoSkin) {
    PlayerSkinObject::RemoveSkin(this);
    PlayerSkinObject::RemoveSkin(playlist_window_);
  }
  skin_.LoadSkinFile(SkinFileOf(AppFolder(), name));
}

void PlayerWindow::SizeStep(const QString& choice) {
  // Any text but "2x" and "3x" gives the normal size. These are outer sizes, so "2x" leaves 471 x
  // 355 for the picture.
  const QSize size = choice == u"2x"   ? QSize(480, 390)
                     : choice == u"3x" ? QSize(640, 520)
                                       : kNormalSize;
  // The window stays hidden while skin, size and place change. The skin comes off before the
  // resize and goes back on from skin_ afterwards.
  hide();
  PlayerSkinObject::RemoveSkin(this);
  SetOuterSize(size);
  // Grown from a corner, it would reach past the screen's edge.
  ClampToAvailableScreen(*this, FramedSize());
  skin_.ApplySkin(this);
  show();
}

// The new sheet is loaded first, as the ApplySkin calls below use whatever skin_ holds. The name
// goes to the session because the close saves it from there. A window at "2x" or "3x" falls back
// to the normal size.
void PlayerWindow::ChooseSkin(const QString& name) {
  LoadPlayerSkin(name);
  session_->SetPlayerSkin(name);
  SetOuterSize(kNormalSize);
  skin_.ApplySkin(this);
  skin_.ApplySkin(playlist_window_);
}

void PlayerWindow::ReceiveSecondStart(const QString& text) { session_->ReceiveSecondStart(text); }

void PlayerWindow::ShowRightButtonMenu(QPoint position) {
  // popup takes a global position and returns at once, without waiting for a choice.
  QMenu* menu = full_screen_ ? playlist_window_->FullScreenMenu() : playlist_window_->WindowMenu();
  menu->popup(position);
}

// Only sets the state; changeEvent does the rest, so a click on the title bar's maximise button
// takes the same path.
void PlayerWindow::RequestFullScreen() { setWindowState(windowState() | Qt::WindowMaximized); }

void PlayerWindow::ShowPlaylistWindow() {
  playlist_window_->show();
  playlist_window_->raise();
}

// click() runs RestoreStep before it returns, so full_screen_ is already false for the caller.
void PlayerWindow::LeaveFullScreen() { restore_button_->click(); }

void PlayerWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  // A maximise is never kept: the flag comes off again and the timer leads on to FullScreenStep.
  // Clearing the flag sends another state change into this method while the first is still
  // running; that one fails this test and goes on to the playlist part below.
  if (windowState() & Qt::WindowMaximized) {
    PlayerSkinObject::RemoveSkin(this);
    setWindowState(windowState() & ~Qt::WindowMaximized);
    full_screen_delay_.start();
    return;
  }
  // Brings back a playlist window hidden by a minimise. The mark is tested before the block below
  // may set it, so one event does not both hide the list and use up its mark.
  if (playlist_hidden_) {
    if (!isMinimized()) playlist_window_->show();
    playlist_hidden_ = false;
  }
  // Only a visible list is hidden and marked, so one the user had closed stays closed after the
  // restore.
  if (playlist_window_->isVisible() && isMinimized()) {
    playlist_window_->hide();
    playlist_hidden_ = true;
  }
}

void PlayerWindow::FullScreenStep() {
  // Kept before the frame and the place change, since RestoreStep moves the window back here.
  kept_position_ = pos();
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect whole = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
  // Changing a window flag hides the window, hence the show() further down.
  setWindowFlag(Qt::FramelessWindowHint, true);
  // The window is held at a fixed size, so a new fixed size is what lets it fill the screen.
  setFixedSize(whole.size());
  move(whole.topLeft());
  // Told to the window manager too: some keep a frame on a borderless window, which would push
  // the foot of the picture, and the bar over it, off the screen.
  setWindowState(windowState() | Qt::WindowFullScreen);
  show();
  media_->setGeometry(rect());
  // A change of the frame hides the window, which loses the focus: the keys go to the picture
  // again.
  activateWindow();
  media_->setFocus();
  // From here on the right button opens the full screen menu, and Escape and a double click lead
  // back.
  full_screen_ = true;
}

// Undoes FullScreenStep: the state goes first, then the frame comes back, which hides the window
// until show(). The size is always the normal one, so a window that was at "3x" returns at 320 x
// 270.
void PlayerWindow::RestoreStep() {
  setWindowState(windowState() & ~Qt::WindowFullScreen);
  setWindowFlag(Qt::FramelessWindowHint, false);
  move(kept_position_);
  SetOuterSize(kNormalSize);
  show();
  activateWindow();
  media_->setFocus();
  // changeEvent took the skin off on the way into full screen; skin_ still holds it.
  skin_.ApplySkin(this);
  full_screen_ = false;
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
  // Saved first, while both windows still have their places.
  SavePlayerSettings();
  // Stops the caption timer and withdraws the now-playing entry through the NowPlaying signal, so
  // mpris_ must still be there.
  session_->Close();
  media_->Stop();
  QFile::remove(movie_path_);
  event->accept();
  // Ends the program even when the playlist window is still open, which would otherwise keep it
  // running.
  QCoreApplication::quit();
}

void PlayerWindow::keyPressEvent(QKeyEvent* event) {
  // Escape counts only in full screen; every other key press goes to the base class.
  if (event->key() == Qt::Key_Escape && full_screen_) {
    LeaveFullScreen();
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event) {
  // Any list of URLs is let in here; whether the first one is a local file is checked at the drop.
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event) {
  // The list can be empty, so it is tested before first() is called. A refused drop leaves the
  // current play as it is.
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first dropped file counts, and only as a file of this machine.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  Play(urls.first().toLocalFile(), PlayKind::kSingleFile);
  event->acceptProposedAction();
}
