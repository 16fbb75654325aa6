#include "player/player_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>

#include "common/paths.h"
#include "common/safe_save.h"
#include "player/file_type_registration.h"
#include "player/media_component.h"
#include "player/mpris_service.h"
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

// extractress: the movie the player carries, written to `path`.
void extractress(int ress, const QString& path) {
  QFile resource(QStringLiteral(":/player/movie%1").arg(ress));
  if (!resource.open(QIODevice::ReadOnly)) return;
  SaveFileSafely(path, resource.readAll());
}

int Twips(int pixels) { return pixels * kTwipsPerPixel; }
int Pixels(float twips) { return static_cast<int>(twips) / kTwipsPerPixel; }

// The program's icon as PNG, where the desktop entry can name it.
QString IconPngFile() {
  const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
  QDir().mkpath(folder);
  const QString path = folder + QStringLiteral("/flaviora.png");
  if (!QFileInfo::exists(path)) {
    const QIcon icon(AppFile(QStringLiteral("icon.ico")));
    if (!icon.isNull()) icon.pixmap(48, 48).save(path, "PNG");
  }
  return QFileInfo::exists(path) ? path : QString();
}

}  // namespace

void PlayerSkinObject::LoadSkinFile(const QString& path) {
  style_sheet_.clear();
  if (path.isEmpty()) return;
  QFile file(path);
  if (file.open(QIODevice::ReadOnly)) style_sheet_ = QString::fromUtf8(file.readAll());
}

void PlayerSkinObject::ApplySkin(QWidget* window) const {
  if (window != nullptr) window->setStyleSheet(style_sheet_);
}

void PlayerSkinObject::RemoveSkin(QWidget* window) {
  if (window != nullptr) window->setStyleSheet(QString());
}

StartWindow::StartWindow(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("Form2"));
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint);
  resize(0, 0);
  txt_other_instance_ = new QLineEdit(this);
  txt_other_instance_->setObjectName(QStringLiteral("txtOtherInstance"));
  txt_other_instance_->hide();
  auto* text1 = new QLineEdit(this);
  text1->setObjectName(QStringLiteral("Text1"));
  text1->hide();
}

PlayerWindow::PlayerWindow(QWidget* parent)
    : QWidget(parent),
      movie_path_(MoviePathOfThisUser()),
      playlist_(WritableFile(QStringLiteral("efecto.xml")),
                WritableFile(QStringLiteral("imagen.jpg"))) {
  setObjectName(QStringLiteral("Form1"));
  setWindowTitle(QString::fromUtf16(PlayerSession::kIdleCaption));
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  session_ = new PlayerSession(movie_path_, playlist_, this);

  text1_ = new QLineEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->hide();
  fullscreen_ = new QPushButton(QStringLiteral("Pantalla Completa"), this);
  fullscreen_->setObjectName(QStringLiteral("fullscreen"));
  fullscreen_->hide();
  connect(fullscreen_, &QPushButton::clicked, this, &PlayerWindow::FullScreenStep);
  restaurar_ = new QPushButton(QStringLiteral("Restaurar"), this);
  restaurar_->setObjectName(QStringLiteral("restaurar"));
  restaurar_->hide();
  connect(restaurar_, &QPushButton::clicked, this, &PlayerWindow::RestoreStep);
  timer1_.setObjectName(QStringLiteral("Timer1"));
  timer1_.setInterval(kFullScreenDelayMs);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    timer1_.stop();
    fullscreen_->click();
  });

  form3_ = new PlaylistWindow(*this);

  // One component for the player's life: each play loads anew into it, so nothing of the last
  // one stays, and no pipeline is torn down on this thread.
  ctrl_ = new MediaComponent(this);
  connect(ctrl_, &MediaComponent::RightButtonReleased, this, &PlayerWindow::ShowRightButtonMenu);
  connect(ctrl_, &MediaComponent::PlaybackStatusChanged, this,
          [this](MediaComponent::Status status) {
            mpris_->SetPlaybackStatus(
                status == MediaComponent::Status::kPlaying  ? QStringLiteral("Playing")
                : status == MediaComponent::Status::kPaused ? QStringLiteral("Paused")
                                                            : QStringLiteral("Stopped"));
          });

  connect(session_, &PlayerSession::CaptionsChanged, this,
          [this](const QString& player, const QString& playlist) {
            text1_->setText(player);
            setWindowTitle(player);
            form3_->setWindowTitle(playlist);
          });
  connect(session_, &PlayerSession::MovieRequested, this,
          [this](const QString& address, const QString& flash_vars) {
            ctrl_->setGeometry(rect());
            ctrl_->SetFlashVars(flash_vars);
            ctrl_->LoadMovie(0, address);
            ctrl_->show();
          });
  connect(session_, &PlayerSession::NowPlaying, this,
          [this](const QString&, bool show, const QString& title, const QString& artist,
                 const QString& album) { mpris_->SetNowPlaying(show, title, artist, album); });
  connect(session_, &PlayerSession::BringToFront, this, [this] {
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
  });

  auto control = [this](void (MediaComponent::*step)()) {
    return [this, step] { (ctrl_->*step)(); };
  };
  mpris_ = new MprisService({[this] { Q_EMIT session_->BringToFront(); },
                             control(&MediaComponent::Play), control(&MediaComponent::Pause),
                             control(&MediaComponent::PlayPause), control(&MediaComponent::Stop),
                             control(&MediaComponent::Next), control(&MediaComponent::Previous)},
                            this);
}

PlayerWindow::~PlayerWindow() { delete form3_; }

void PlayerWindow::SetOuterSize(QSize size) {
  setFixedSize(size - kFrame);
  ctrl_->setGeometry(rect());
}

void PlayerWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  if (ctrl_ != nullptr) ctrl_->setGeometry(rect());
}

void PlayerWindow::Load(const QString& command_line) {
  LoadPlayerSettings();
  RegisterFileTypeStep();
  SetOuterSize(kNormalSize);
  extractress(101, movie_path_);
  ctrl_->LoadMovie(0, movie_path_);
  if (command_line.isEmpty()) {
    form3_->show();
  } else {
    GotADrop(command_line, QStringLiteral("1"));
  }
  skin1_.ApplySkin(this);
  skin1_.ApplySkin(form3_);
}

void PlayerWindow::RegisterFileTypeStep() {
  RegisterFileType(QStringLiteral(".flv"), QStringLiteral("image"),
                   ProgramPath(QStringLiteral("flaviora")), IconPngFile());
}

void PlayerWindow::LoadPlayerSettings() {
  const QString path = WritableFile(QStringLiteral("confPlayer.dat"));
  const bool first_run = QFileInfo(path).size() == 0;
  const PlayerSettings settings = ::LoadPlayerSettings(path);
  if (first_run) {
    // Nothing stored yet: both windows at 0,0 would hide the list under the player.
    form3_->move(pos().x() + kNormalSize.width() + 10, pos().y());
  } else {
    if (!settings.form1_minimised) move(Pixels(settings.form1_left), Pixels(settings.form1_top));
    form3_->move(Pixels(settings.form3_left), Pixels(settings.form3_top));
  }
  session_->SetPlayerSkin(settings.skin);
  skinfm(settings.skin);
}

void PlayerWindow::SavePlayerSettings() {
  PlayerSettings settings;
  settings.form1_minimised = isMinimized();
  settings.form1_top = static_cast<float>(Twips(y()));
  settings.form1_left = static_cast<float>(Twips(x()));
  settings.form3_top = static_cast<float>(Twips(form3_->y()));
  settings.form3_left = static_cast<float>(Twips(form3_->x()));
  settings.skin = session_->PlayerSkin();
  ::SavePlayerSettings(WritableFile(QStringLiteral("confPlayer.dat")), settings);
}

void PlayerWindow::GotADrop(const QString& flvfile, const QString& tiposa) {
  session_->GotADrop(flvfile, tiposa);
}

void PlayerWindow::skinfm(const QString& dats) {
  if (dats == u"Normal") {
    PlayerSkinObject::RemoveSkin(this);
    PlayerSkinObject::RemoveSkin(form3_);
  }
  skin1_.LoadSkinFile(SkinFileOf(AppFolder(), dats));
}

void PlayerWindow::ReceiveSecondStart(const QString& text) { session_->ReceiveSecondStart(text); }

void PlayerWindow::ShowRightButtonMenu(QPoint position) {
  QMenu* menu = full_screen_ ? form3_->Menu2() : form3_->Menu();
  menu->popup(position);
}

void PlayerWindow::PantallaCompleta() { setWindowState(windowState() | Qt::WindowMaximized); }

void PlayerWindow::ListaDeReproduccion() {
  form3_->show();
  form3_->raise();
}

void PlayerWindow::RestaurarPantalla() { restaurar_->click(); }

void PlayerWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (windowState() & Qt::WindowMaximized) {
    PlayerSkinObject::RemoveSkin(this);
    setWindowState(windowState() & ~Qt::WindowMaximized);
    timer1_.start();
    return;
  }
  if (playlist_hidden_) {
    if (!isMinimized()) form3_->show();
    playlist_hidden_ = false;
  }
  if (form3_->isVisible() && isMinimized()) {
    form3_->hide();
    playlist_hidden_ = true;
  }
}

void PlayerWindow::FullScreenStep() {
  kept_position_ = pos();
  const QScreen* screen =
      this->screen() != nullptr ? this->screen() : QGuiApplication::primaryScreen();
  const QRect whole = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
  setWindowFlag(Qt::FramelessWindowHint, true);
  setFixedSize(whole.size());
  move(whole.topLeft());
  // Told to the window manager too: some keep a frame on a borderless window, which would push
  // the foot of the picture, and the bar over it, off the screen.
  setWindowState(windowState() | Qt::WindowFullScreen);
  show();
  ctrl_->setGeometry(rect());
  full_screen_ = true;
}

void PlayerWindow::RestoreStep() {
  setWindowState(windowState() & ~Qt::WindowFullScreen);
  setWindowFlag(Qt::FramelessWindowHint, false);
  move(kept_position_);
  SetOuterSize(kNormalSize);
  show();
  skin1_.ApplySkin(this);
  full_screen_ = false;
}

void PlayerWindow::closeEvent(QCloseEvent* event) {
  SavePlayerSettings();
  session_->Close();
  ctrl_->Stop();
  QFile::remove(movie_path_);
  event->accept();
  QCoreApplication::quit();
}

void PlayerWindow::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

void PlayerWindow::dropEvent(QDropEvent* event) {
  const QList<QUrl> urls = event->mimeData()->urls();
  // Only the first dropped file counts, and only as a file of this machine.
  if (urls.isEmpty() || !urls.first().isLocalFile()) return;
  GotADrop(urls.first().toLocalFile(), QStringLiteral("1"));
  event->acceptProposedAction();
}
