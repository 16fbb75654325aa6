/*
 * Plays a movie's file or playlist, one entry at a time, as video, sound or still picture, with a
 * control bar under or over the view. LoadMovie fills items_, PlayItem picks the page and hands a
 * medium to engine_ through SetMedium, and the engine's signals come back to set status, time and
 * tags or to go on with Next. Engine signals carry the serial of their medium and are dropped
 * unless it equals serial_. An empty medium_ means that a picture or nothing is shown; status and
 * timing are then handled here, without the engine.
 */
#include "player/media_component.h"

#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QSlider>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QUrl>
#include <QVideoFrame>

#include "player/player_log.h"
#include "player/video_surface.h"

namespace {

// The playlist file is RSS; anything else is one media file.
bool IsPlaylistFile(const QString& file) {
  // Only the name counts, not the content: "lista.RSS" gives "rss" and is a playlist.
  const QString suffix = QFileInfo(file).suffix().toLower();
  return suffix == u"xml" || suffix == u"rss";
}

bool IsPictureFile(const QString& file) {
  const QString suffix = QFileInfo(file).suffix().toLower();
  return suffix == u"jpg" || suffix == u"jpeg" || suffix == u"png" || suffix == u"gif";
}

// A path of this machine's file system, and nothing else: no scheme, no relative path.
bool IsLocalFile(const QString& path) {
  return !path.isEmpty() && QDir::isAbsolutePath(path) && QFileInfo(path).isFile();
}

QString Clock(qint64 ms) {
  // Part seconds are dropped and minutes do not roll over into hours: 125900 ms gives "02:05",
  // 3725000 ms gives "62:05".
  const qint64 s = ms / 1000;
  return QStringLiteral("%1:%2").arg(s / 60, 2, 10, QChar(u'0')).arg(s % 60, 2, 10, QChar(u'0'));
}

// How long the bar over the picture stays after the mouse last moved, in ms.
constexpr int kBarShowsMs = 3000;

}  // namespace

MediaComponent::MediaComponent(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("flashplayer"));
  setAutoFillBackground(true);
  QPalette black = palette();
  black.setColor(QPalette::Window, Qt::black);
  setPalette(black);
  // The keys come here: the bar's controls never take the focus away.
  setFocusPolicy(Qt::StrongFocus);
  picture_timer_.setSingleShot(true);
  connect(&picture_timer_, &QTimer::timeout, this, &MediaComponent::Next);
  // Must come before the connections: video_ is used directly further down, and the handlers write
  // to the widgets made here.
  BuildControls();
  // Reports of a medium already replaced are dropped.
  connect(&engine_, &MediaEngine::MediaStatusChanged, this, &MediaComponent::OnMediaStatus);
  connect(&engine_, &MediaEngine::PlaybackStateChanged, this, &MediaComponent::OnPlaybackState);
  connect(&engine_, &MediaEngine::FrameReady, this,
          [this](int serial, const QVideoFrame& frame, const QImage& picture) {
            if (serial == serial_) video_->SetFrame(frame, picture);
          });
  video_->SetPictureSizeWish([this](QSize pixels) { engine_.SetPictureSize(pixels); });
  // Signals of a playing medium only: a paused player has no timer running.
  connect(&engine_, &MediaEngine::PositionChanged, this, [this](int serial, qint64 ms) {
    if (serial != serial_) return;
    position_ = ms;
    ShowTime();
  });
  connect(&engine_, &MediaEngine::DurationChanged, this, [this](int serial, qint64 ms) {
    if (serial != serial_) return;
    duration_ = ms;
    // The slider counts in milliseconds, so its value can go to SetPosition as it is.
    seek_->setRange(0, static_cast<int>(ms));
    ShowTime();
    Q_EMIT DurationChanged(ms);
  });
  connect(&engine_, &MediaEngine::TagsRead, this,
          [this](int serial, const QString& title, const QString& artist, const QString& album) {
            if (serial != serial_) return;
            const Tags tags{title, artist, album};
            if (tags == tags_) return;
            tags_ = tags;
            Q_EMIT TagsChanged();
          });
  connect(&engine_, &MediaEngine::ErrorOccurred, this, [this](int serial) {
    if (serial != serial_) return;
    qCDebug(lcPlayer) << "media error, not played:" << medium_.toLocalFile();
    // Handled like a medium that cannot be played, so a list goes on to its next entry instead of
    // stopping at the bad one.
    OnMediaStatus(serial, QMediaPlayer::InvalidMedia);
  });
}

MediaComponent::~MediaComponent() = default;

// Makes the two pages of view_, video and still picture, and the bar as a sibling of view_ rather
// than its child, so that LayOut can put it either over or below the pages.
void MediaComponent::BuildControls() {
  view_ = new QStackedWidget(this);
  video_ = new VideoSurface(view_);
  video_->setObjectName(QStringLiteral("Video"));
  video_->setAccessibleName(QStringLiteral("Video"));
  picture_ = new QLabel(view_);
  picture_->setObjectName(QStringLiteral("Picture"));
  picture_->setAlignment(Qt::AlignCenter);
  picture_->setAccessibleName(QStringLiteral("Imagen"));
  view_->addWidget(video_);
  view_->addWidget(picture_);
  // Mouse moves without a button reach a widget only when it tracks them.
  for (QWidget* w : {static_cast<QWidget*>(this), static_cast<QWidget*>(view_),
                     static_cast<QWidget*>(video_), static_cast<QWidget*>(picture_)}) {
    // The component filters its own events too, so its bare areas and the pages share one set of
    // mouse rules in eventFilter.
    w->installEventFilter(this);
    w->setMouseTracking(true);
  }

  bar_ = new QWidget(this);
  bar_->setObjectName(QStringLiteral("controlbar"));
  bar_->setAutoFillBackground(true);
  QPalette bar_colours = bar_->palette();
  // See-through, so the picture shows under it.
  bar_colours.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30, 0xc0));
  bar_colours.setColor(QPalette::WindowText, Qt::white);
  bar_colours.setColor(QPalette::ButtonText, Qt::white);
  bar_->setPalette(bar_colours);
  play_button_ = new QToolButton(bar_);
  play_button_->setObjectName(QStringLiteral("playpause"));
  play_button_->setAccessibleName(QStringLiteral("Reproducir / Pausa"));
  play_button_->setIcon(style()->standardIcon(QStyle::SP_MediaPlay));
  play_button_->setAutoRaise(true);
  connect(play_button_, &QToolButton::clicked, this, &MediaComponent::PlayPause);
  seek_ = new QSlider(Qt::Horizontal, bar_);
  seek_->setObjectName(QStringLiteral("seek"));
  seek_->setAccessibleName(QStringLiteral("Posición"));
  // sliderMoved comes only from the user's dragging, not from the setValue in ShowTime; with
  // valueChanged each position report would cause a seek.
  connect(seek_, &QSlider::sliderMoved, this, [this](int ms) { engine_.SetPosition(ms); });
  time_ = new QLabel(QStringLiteral("00:00"), bar_);
  time_->setObjectName(QStringLiteral("time"));
  volume_ = new QSlider(Qt::Horizontal, bar_);
  volume_->setObjectName(QStringLiteral("volume"));
  volume_->setAccessibleName(QStringLiteral("Volumen"));
  volume_->setRange(0, 100);
  volume_->setValue(80);
  volume_->setFixedWidth(50);
  connect(volume_, &QSlider::valueChanged, this, [this](int value) {
    // The engine takes 0.0 to 1.0: a slider value of 80 becomes 0.8.
    engine_.SetVolume(static_cast<float>(value) / 100.0f);
    Q_EMIT VolumeChanged(value);
  });
  auto* row = new QHBoxLayout(bar_);
  row->setContentsMargins(2, 0, 2, 0);
  row->setSpacing(3);
  row->addWidget(play_button_);
  row->addWidget(seek_, 1);
  row->addWidget(time_);
  row->addWidget(volume_);
  for (QWidget* control : {static_cast<QWidget*>(play_button_), static_cast<QWidget*>(seek_),
                           static_cast<QWidget*>(volume_)})
    control->setFocusPolicy(Qt::NoFocus);

  bar_->setMouseTracking(true);
  bar_->installEventFilter(this);
  bar_timer_.setSingleShot(true);
  bar_timer_.setInterval(kBarShowsMs);
  connect(&bar_timer_, &QTimer::timeout, this, &MediaComponent::HideBarWhenIdle);
  LayOut();
}

void MediaComponent::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // No layout manager holds view_ and bar_, so they have to be placed again at each new size.
  LayOut();
}

// `controlbar=over`: the bar lies over the foot of the picture; otherwise it takes a strip
// under it.
void MediaComponent::LayOut() {
  const int bar_height = bar_->sizeHint().height();
  const bool over = variables_.controlbar_over;
  // With a height of 400 and a bar of 24, the view gets 400 when the bar lies over it, else 376.
  // qMax keeps the height from going negative in a widget lower than the bar.
  view_->setGeometry(0, 0, width(), over ? height() : qMax(0, height() - bar_height));
  bar_->setGeometry(0, height() - bar_height, width(), bar_height);
  bar_->raise();
}

void MediaComponent::ShowBar() {
  // With a bar in its own strip and no file there is nothing to control, so the bar stays as
  // LoadMovie left it, hidden.
  if (!variables_.controlbar_over && variables_.file.isEmpty()) return;
  bar_->show();
  // Starting a running timer begins its time anew, so the bar stays until the full time has passed
  // without a move.
  bar_timer_.start();
}

void MediaComponent::HideBarWhenIdle() {
  if (!variables_.controlbar_over) return;
  // Kept while it is in use.
  if (bar_->underMouse() || seek_->isSliderDown()) {
    bar_timer_.start();
    return;
  }
  // Kept while nothing plays, with no timer running; the next play starts it again.
  if (status_ == Status::kPlaying) bar_->hide();
}

// Takes everything of the previous movie down before reading the new variables, so each early
// return below leaves a stopped, empty player.
void MediaComponent::LoadMovie(int layer, const QString& address) {
  Q_UNUSED(layer);
  picture_timer_.stop();
  SetMedium(QUrl(), MediaEngine::Action::kStop);
  items_.clear();
  index_ = -1;
  picture_pixmap_ = QPixmap();
  picture_->clear();
  view_->setCurrentWidget(video_);
  SetStatus(Status::kStopped);
  variables_ = ReadMovieVariables(address, flash_vars_);
  bar_->setVisible(variables_.controlbar_over || !variables_.file.isEmpty());
  LayOut();
  if (bar_->isVisible() && variables_.controlbar_over) bar_timer_.start();
  // A movie that could not be written leaves an empty window.
  if (!QFileInfo::exists(variables_.movie)) {
    qCDebug(lcPlayer) << "no movie, nothing plays:" << variables_.movie;
    return;
  }
  if (!IsLocalFile(variables_.file)) {
    if (!variables_.file.isEmpty()) qCDebug(lcPlayer) << "missing file:" << variables_.file;
    return;
  }
  if (IsPlaylistFile(variables_.file)) {
    QFile file(variables_.file);
    if (file.open(QIODevice::ReadOnly)) {
      items_ = ReadPlaylistFile(file.readAll());
    } else {
      qCDebug(lcPlayer) << "unreadable playlist:" << variables_.file << file.errorString();
    }
    if (items_.isEmpty()) qCDebug(lcPlayer) << "playlist without entries:" << variables_.file;
  } else {
    // A single file becomes a list of one entry, so it takes the same path through PlayItem as a
    // playlist does.
    items_.append({variables_.file, 0, QString()});
  }
  if (items_.isEmpty()) return;
  // An item number outside the list falls back to the first entry: 5 in a list of 3 starts at 0.
  const int start = variables_.item >= 0 && variables_.item < items_.size() ? variables_.item : 0;
  if (variables_.autostart) {
    PlayItem(start);
  } else {
    // Nothing is loaded yet. The status is still stopped, so the first Play starts this entry.
    index_ = start;
  }
}

// Also true while a medium with a thumbnail plays, because PlayItem leaves the thumbnail in front.
bool MediaComponent::ShowsPicture() const { return view_->currentWidget() == picture_; }

void MediaComponent::ShowPicture(const QString& file) {
  // The picture is kept at its full size, so that each later fit scales from the original and not
  // from an already reduced copy. A file that is not local gives an empty page.
  picture_pixmap_ = IsLocalFile(file) ? QPixmap(file) : QPixmap();
  FitPicture();
  view_->setCurrentWidget(picture_);
}

void MediaComponent::FitPicture() {
  picture_->setPixmap(picture_pixmap_.isNull()
                          ? QPixmap()
                          : picture_pixmap_.scaled(picture_->size(), Qt::KeepAspectRatio,
                                                   Qt::SmoothTransformation));
}

// `index` must lie within items_; it is not checked here, the callers do that.
void MediaComponent::PlayItem(int index) {
  picture_timer_.stop();
  index_ = index;
  Q_EMIT CurrentIndexChanged(index);
  // A reference into items_: nothing called before its last use, slots of the emitted signals
  // included, may change the list.
  const PlaylistItem& item = items_[index];
  // A duration makes any entry a timed picture, whatever its suffix. With a duration of 5 the
  // timer calls Next after 5000 ms.
  if (item.duration_s > 0 || IsPictureFile(item.url)) {
    SetMedium(QUrl(), MediaEngine::Action::kStop);
    ShowPicture(item.url);
    seek_->setRange(0, 0);
    time_->setText(Clock(0));
    // A picture without a duration in a single play stays.
    if (item.duration_s > 0) picture_timer_.start(item.duration_s * 1000);
    // No medium is loaded, so no engine report will set the status; a picture on show counts as
    // playing.
    SetStatus(Status::kPlaying);
    return;
  }
  if (item.thumbnail.isEmpty()) {
    view_->setCurrentWidget(video_);
  } else {
    ShowPicture(item.thumbnail);
  }
  if (!IsLocalFile(item.url)) {
    qCDebug(lcPlayer) << "missing playlist entry:" << item.url;
    SetMedium(QUrl(), MediaEngine::Action::kStop);
    // A missing entry ends playback instead of being skipped. index_ stays on it, so Next and
    // Previous go on from there.
    SetStatus(Status::kStopped);
    return;
  }
  // The status is not set here; it follows when the engine reports its playback state.
  SetMedium(QUrl::fromLocalFile(item.url), MediaEngine::Action::kPlay);
}

void MediaComponent::SetMedium(const QUrl& url, MediaEngine::Action action) {
  // Nothing to take down: the engine is told only when something changes.
  if (url.isEmpty() && medium_.isEmpty()) return;
  medium_ = url;
  // From here on only reports bearing this number are accepted; those still under way for the
  // previous medium no longer match.
  serial_ = engine_.Load(url, action);
  position_ = 0;
  if (tags_ != Tags()) {
    tags_ = Tags();
    Q_EMIT TagsChanged();
  }
  // The old length is withdrawn at once, and 0 stands for unknown until the engine reports the new
  // one.
  if (duration_ != 0) {
    duration_ = 0;
    Q_EMIT DurationChanged(0);
  }
  video_->SetFrame(QVideoFrame());
}

void MediaComponent::OnPlaybackState(int serial, QMediaPlayer::PlaybackState state) {
  // The empty-medium test matters for pictures: a stop report after the medium was taken down
  // would otherwise turn a picture on show to stopped.
  if (serial != serial_ || medium_.isEmpty()) return;
  SetStatus(state == QMediaPlayer::PlayingState  ? Status::kPlaying
            : state == QMediaPlayer::PausedState ? Status::kPaused
                                                 : Status::kStopped);
}

void MediaComponent::OnMediaStatus(int serial, QMediaPlayer::MediaStatus status) {
  if (serial != serial_ || medium_.isEmpty()) return;
  if (status == QMediaPlayer::EndOfMedia || status == QMediaPlayer::InvalidMedia) {
    // A lone file without repeat just stays at its end. With repeat, Next wraps round to the same
    // entry and plays it again.
    if (items_.size() > 1 || variables_.repeat_list) Next();
  }
}

void MediaComponent::Next() {
  if (items_.isEmpty()) return;
  // In a list of 3 at index 2, repeat goes on with 0. Without repeat it stops and index_ stays 2,
  // so Play starts the last entry again.
  int next = index_ + 1;
  if (next >= items_.size()) {
    if (!variables_.repeat_list) {
      Stop();
      return;
    }
    next = 0;
  }
  PlayItem(next);
}

void MediaComponent::Previous() {
  if (items_.isEmpty()) return;
  int previous = index_ - 1;
  // Before the first entry, repeat wraps to the last one; without it the first entry starts over.
  if (previous < 0) previous = variables_.repeat_list ? static_cast<int>(items_.size()) - 1 : 0;
  PlayItem(previous);
}

void MediaComponent::Play() {
  if (items_.isEmpty()) return;
  if (status_ == Status::kStopped) {
    // After a stop the entry is loaded anew and begins at its start; only a paused medium
    // continues where it was.
    PlayItem(index_ < 0 ? 0 : index_);
  } else if (!medium_.isEmpty()) {
    engine_.Apply(MediaEngine::Action::kPlay);
  } else {
    // A picture: its time starts again.
    const int duration = items_[index_].duration_s;
    if (duration > 0) picture_timer_.start(duration * 1000);
    SetStatus(Status::kPlaying);
  }
}

void MediaComponent::Pause() {
  if (status_ != Status::kPlaying) return;
  if (!medium_.isEmpty()) {
    // The status changes when the engine reports the pause, whereas a picture has to set it
    // itself.
    engine_.Apply(MediaEngine::Action::kPause);
  } else {
    picture_timer_.stop();
    SetStatus(Status::kPaused);
  }
}

void MediaComponent::PlayPause() {
  if (status_ == Status::kPlaying) {
    Pause();
  } else {
    Play();
  }
}

void MediaComponent::Stop() {
  picture_timer_.stop();
  if (!medium_.isEmpty()) engine_.Apply(MediaEngine::Action::kStop);
  // Set without waiting for the engine; its own stop report then finds the status unchanged and
  // SetStatus signals nothing more.
  SetStatus(Status::kStopped);
}

void MediaComponent::SeekBy(qint64 delta_ms) { SeekTo(position_ + delta_ms); }

void MediaComponent::SeekTo(qint64 ms) {
  // Pictures have no position, and a stopped medium starts from the beginning on the next Play.
  if (medium_.isEmpty() || status_ == Status::kStopped) return;
  qint64 target = qMax<qint64>(0, ms);
  // Without a known length only the lower bound holds. With a length of 60000, a request for 65000
  // goes to 60000.
  if (duration_ > 0) target = qMin(target, duration_);
  engine_.SetPosition(target);
  // Taken over before the engine reports it, so that quick repeated SeekBy calls add up instead of
  // starting from an old position.
  position_ = target;
  ShowTime();
  Q_EMIT Seeked(target);
}

bool MediaComponent::CanGoNext() const {
  // False for a single entry even with repeat, though Next would then start it over.
  return items_.size() > 1 && (variables_.repeat_list || index_ + 1 < items_.size());
}

bool MediaComponent::CanGoPrevious() const {
  return items_.size() > 1 && (variables_.repeat_list || index_ > 0);
}

int MediaComponent::Volume() const { return volume_->value(); }

// The slider holds the volume, and its valueChanged passes a change on to the engine and the
// listeners. 120 becomes 100, and setting the present value signals nothing.
void MediaComponent::SetVolume(int percent) { volume_->setValue(qBound(0, percent, 100)); }

void MediaComponent::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      SeekBy(-kSeekStepMs);
      break;
    case Qt::Key_Right:
      SeekBy(kSeekStepMs);
      break;
    case Qt::Key_Space:
      PlayPause();
      break;
    default:
      // Escape and the rest are the window's.
      QWidget::keyPressEvent(event);
      return;
  }
  ShowBar();
  event->accept();
}

void MediaComponent::SetStatus(Status status) {
  play_button_->setIcon(style()->standardIcon(status == Status::kPlaying ? QStyle::SP_MediaPause
                                                                         : QStyle::SP_MediaPlay));
  // Listeners hear of real changes only, so callers may set the same status repeatedly.
  if (status == status_) return;
  status_ = status;
  if (bar_->isVisible()) {
    // Start of play begins the countdown to hide the bar; a hidden bar comes back below when play
    // pauses or stops.
    if (status == Status::kPlaying) bar_timer_.start();
  } else if (status != Status::kPlaying) {
    ShowBar();
  }
  Q_EMIT PlaybackStatusChanged(status);
}

void MediaComponent::ShowTime() {
  const qint64 position = position_;
  // During a drag the handle belongs to the user, and position reports change only the text.
  if (!seek_->isSliderDown()) seek_->setValue(static_cast<int>(position));
  time_->setText(Clock(position));
}

// Returning true keeps an event from the watched widget. Moves only wake the bar and go on to it.
bool MediaComponent::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseMove) {
    ShowBar();
  } else if (event->type() == QEvent::MouseButtonDblClick && watched != bar_) {
    if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
      Q_EMIT PictureDoubleClicked();
      return true;
    }
  } else if (event->type() == QEvent::MouseButtonPress) {
    // The press of the right button is swallowed; its release opens the menu.
    if (static_cast<QMouseEvent*>(event)->button() == Qt::RightButton) return true;
  } else if (event->type() == QEvent::MouseButtonRelease) {
    const auto* release = static_cast<QMouseEvent*>(event);
    if (release->button() == Qt::RightButton) {
      Q_EMIT RightButtonReleased(release->globalPosition().toPoint());
      return true;
    }
  } else if (event->type() == QEvent::Resize && watched == picture_ && !picture_pixmap_.isNull()) {
    // Scaled anew from the kept original, as the page's size has changed since the last fit.
    FitPicture();
  }
  return QWidget::eventFilter(watched, event);
}
