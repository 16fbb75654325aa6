/*
 * Builds the window that fills the playlist and steers the player window. Folder buttons and drops
 * change the playlist, which writes its file; the two list widgets are then rebuilt from its
 * entries, and a click or a drop has the session play that file. Corner and topmost changes act on
 * the player window directly, while sizes, skins and menu items leave as signals. Two hidden
 * buttons stand between the visible controls and their steps, so what such a step reads must be
 * set before the button is clicked.
 */
#include "player/playlist_window.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QPushButton>
#include <QScreen>

#include "common/file_dialog.h"
#include "common/paths.h"
#include "common/qt_user_prompts.h"
#include "common/window_placement.h"
#include "player/player_session.h"
#include "player/player_skins.h"
#include "player/playlist.h"

namespace {

// The old program's frame around the player window, in pixels.
constexpr QSize kOldFrame{9, 35};

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

// The player, session and playlist are held by reference and must outlive this window, which has
// no parent.
PlaylistWindow::PlaylistWindow(QWidget& player, PlayerSession& session, Playlist& playlist)
    : QWidget(nullptr), player_(player), session_(session), playlist_(playlist) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Lista de reproduccion"));
  setWindowIcon(player.windowIcon());
  // Off the task bar, no minimise or maximise box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  BuildControls();
  // The size hint comes from the layout, so the controls must exist by now. The window is at least
  // 300 by 360 and cannot be resized.
  setFixedSize(sizeHint().expandedTo(QSize(300, 360)));
}

void PlaylistWindow::BuildControls() {
  auto* grid = new QGridLayout(this);
  names_list_ = new QListWidget(this);
  names_list_->setObjectName(QStringLiteral("List1"));
  names_list_->setAccessibleName(QStringLiteral("Lista de reproducción"));
  names_list_->setAcceptDrops(true);
  names_list_->viewport()->setAcceptDrops(true);
  // An item view gets its drag events at the viewport, so the filter sits there and sees them
  // before the list's own handling.
  names_list_->viewport()->installEventFilter(this);
  names_list_->setDragDropMode(QAbstractItemView::DropOnly);
  grid->addWidget(names_list_, 0, 0, 1, 4);
  paths_list_ = new QListWidget(this);
  paths_list_->setObjectName(QStringLiteral("List2"));
  paths_list_->hide();
  path_box_ = new QLineEdit(this);
  path_box_->setObjectName(QStringLiteral("Text1"));
  path_box_->hide();
  connect(names_list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    // RefreshLists adds the rows in the order of the entries, so the row is also the entry's
    // index.
    session_.SetPlaylistItem(names_list_->row(item));
    session_.Play(playlist_.File(), PlayKind::kPlaylist);
  });
  // The selection follows the entry that plays, while the list is the one it plays from.
  connect(&session_, &PlayerSession::EntryChanged, this, [this](int index, const QString& path) {
    const QList<Playlist::Entry>& entries = playlist_.Entries();
    // The list may have been replaced since playing began, so the path must match as well as the
    // index. Setting the row does not emit itemClicked, so following the entry does not start it
    // again.
    if (index < entries.size() && entries[index].path == path) names_list_->setCurrentRow(index);
  });

  QPushButton* command2 = AddButton(this, "Command2", QStringLiteral("Mis Videos"));
  QPushButton* command4 = AddButton(this, "Command4", QStringLiteral("Reproducir carpeta"));
  QPushButton* command5 = AddButton(this, "Command5", QStringLiteral("Visor de Imagenes"));
  QPushButton* command1 = AddButton(this, "Command1", QStringLiteral("Abrir Archivo"));
  grid->addWidget(command2, 1, 0, 1, 2);
  grid->addWidget(command4, 1, 2, 1, 2);
  grid->addWidget(command5, 2, 0, 1, 2);
  grid->addWidget(command1, 2, 2, 1, 2);
  connect(command2, &QPushButton::clicked, this, [this] { ShowFolder(DownloadFolder(), false); });
  connect(command4, &QPushButton::clicked, this, [this] {
    const QString folder = PickFolder(QStringLiteral(" ... Seleccione carpeta (Audio y video)"));
    // A cancelled dialog must stop here: passed on, the empty folder would clear the playlist and
    // its file.
    if (!folder.isEmpty()) ShowFolder(folder, false);
  });
  connect(command5, &QPushButton::clicked, this, [this] {
    const QString folder =
        PickFolder(QStringLiteral(" ... Seleccione carpeta (Visor de Imagenes)"));
    if (!folder.isEmpty()) ShowFolder(folder, true);
  });
  connect(command1, &QPushButton::clicked, this, &PlaylistWindow::OpenFile);

  auto* sizes = new QHBoxLayout;
  // The names run downwards while the sizes run upwards: index 0 is Text5 with "1X". eventFilter
  // works the choice out from this index, so the order of the boxes matters.
  const char* names[] = {"Text5", "Text4", "Text3"};
  const char* texts[] = {"1X", "2X", "3X"};
  for (int i = 0; i < 3; ++i) {
    auto* box = new QLineEdit(QString::fromLatin1(texts[i]), this);
    box->setObjectName(QString::fromLatin1(names[i]));
    box->setAlignment(Qt::AlignCenter);
    box->setFixedWidth(40);
    box->setAccessibleName(QStringLiteral("Tamaño ") + QString::fromLatin1(texts[i]));
    box->setReadOnly(i > 0);
    box->installEventFilter(this);
    size_boxes_[i] = box;
    sizes->addWidget(box);
  }
  size_button_ = AddButton(this, "Command6", QStringLiteral("x"));
  size_button_->hide();
  // The handler takes no size of its own; it reads sizing_choice_, which eventFilter sets just
  // before the click. A hidden button still answers click().
  connect(size_button_, &QPushButton::clicked, this, [this] { SizeStep(sizing_choice_); });
  sizes->addStretch(1);
  grid->addLayout(sizes, 3, 0, 1, 4);

  topmost_box_ = new QCheckBox(QStringLiteral("Siempre arriba"), this);
  topmost_box_->setObjectName(QStringLiteral("Check1"));
  topmost_button_ = AddButton(this, "Command7", QStringLiteral("arriba"));
  topmost_button_->hide();
  connect(topmost_button_, &QPushButton::clicked, this, &PlaylistWindow::ApplyTopmost);
  // toggled comes only when the tick really changes, whether by the user or by Corner; setting a
  // tick that is already there does not apply the flag again.
  connect(topmost_box_, &QCheckBox::toggled, topmost_button_, &QPushButton::click);
  grid->addWidget(topmost_box_, 4, 0, 1, 2);
  auto* corners = new QHBoxLayout;
  // The arrows stand in the order of the places in Corner: bottom right, bottom left, top right,
  // top left. Change one and the other must follow.
  const char* corner_texts[] = {"\u2198", "\u2199", "\u2197", "\u2196"};
  const char* corner_names[] = {"abajo a la derecha", "abajo a la izquierda", "arriba a la derecha",
                                "arriba a la izquierda"};
  for (int i = 0; i < 4; ++i) {
    QPushButton* corner = AddButton(this, "Command3", QString::fromUtf8(corner_texts[i]));
    // The four corner buttons share one object name, so this property tells them apart.
    corner->setProperty("index", i);
    corner->setFixedWidth(28);
    corner->setAccessibleName(QStringLiteral("Esquina ") + QString::fromUtf8(corner_names[i]));
    connect(corner, &QPushButton::clicked, this, [this, i] { Corner(i); });
    corners->addWidget(corner);
  }
  grid->addLayout(corners, 4, 2, 1, 2);

  skin_box_ = new QComboBox(this);
  skin_box_->setObjectName(QStringLiteral("Combo1"));
  skin_box_->setAccessibleName(QStringLiteral("Skin"));
  skin_box_->addItems(AvailableSkinNames(AppFolder()));
  // activated comes from the user's choice only, so filling the box or setting its index in code
  // does not emit SkinChosen.
  connect(skin_box_, &QComboBox::activated, this,
          [this](int index) { ChooseSkin(skin_box_->itemText(index)); });
  auto* skin_label = new QLabel(QStringLiteral("Skin:"), this);
  skin_label->setBuddy(skin_box_);
  grid->addWidget(skin_label, 5, 0);
  grid->addWidget(skin_box_, 5, 1, 1, 3);

  // Both menus are children of this window and go when it is destroyed; whoever gets them from the
  // getters does not own them.
  window_menu_ = new QMenu(this);
  window_menu_->setObjectName(QStringLiteral("menu"));
  QAction* pantcomp = window_menu_->addAction(QStringLiteral("Pantalla Completa"));
  pantcomp->setObjectName(QStringLiteral("pantcomp"));
  QAction* listrepr = window_menu_->addAction(QStringLiteral("Lista de reproducción"));
  listrepr->setObjectName(QStringLiteral("listrepr"));
  full_screen_menu_ = new QMenu(this);
  full_screen_menu_->setObjectName(QStringLiteral("menu2"));
  QAction* restapant = full_screen_menu_->addAction(QStringLiteral("Restaurar Pantalla"));
  restapant->setObjectName(QStringLiteral("restapant"));
  connect(pantcomp, &QAction::triggered, this, &PlaylistWindow::FullScreenRequested);
  connect(listrepr, &QAction::triggered, this, &PlaylistWindow::PlaylistWindowRequested);
  connect(restapant, &QAction::triggered, this, &PlaylistWindow::RestoreRequested);
}

// Rebuilds both lists so that row n in each is entry n of the playlist. Clearing also loses the
// current row, which a caller that needs it must save first.
void PlaylistWindow::RefreshLists() {
  names_list_->clear();
  paths_list_->clear();
  for (const Playlist::Entry& entry : playlist_.Entries()) {
    names_list_->addItem(entry.name);
    paths_list_->addItem(entry.path);
  }
}

void PlaylistWindow::ShowFolder(const QString& folder, bool pictures) {
  playlist_.ShowFolder(folder, pictures);
  RefreshLists();
}

void PlaylistWindow::DropFiles(const QStringList& paths) {
  // Read before the lists are rebuilt. Dropped files go after the existing entries, so the row
  // still means the same one: with 3 entries, row 1 selected and 2 files added, row 1 is selected
  // again among 5. With no selection this is -1, and the session is given that.
  const int selected = names_list_->currentRow();
  playlist_.AddDropped(paths);
  RefreshLists();
  if (selected >= 0) names_list_->setCurrentRow(selected);
  session_.SetPlaylistItem(selected);
  session_.Play(playlist_.File(), PlayKind::kPlaylist);
}

QString PlaylistWindow::PickFolder(const QString& title, const QString& start_folder) {
  return QFileDialog::getExistingDirectory(nullptr, title, start_folder);
}

void PlaylistWindow::OpenFile() {
  QString path = ShowOpenFileDialog(
      this,
      QStringLiteral("Todos los Archivos multimedia|*.mp3;*.mp4;*.aac;*.gif;*.flv|Todos los "
                     "archivos(*.*)|*.*"),
      QStringLiteral("Select File"), QStringLiteral("C:/"), false);
  // With this result nothing is played and the path box keeps its text.
  if (path == u"?") return;
  path.remove(QChar(0));
  path_box_->setText(path);
  session_.Play(path, PlayKind::kSingleFile);
}

void PlaylistWindow::SizeStep(const QString& choice) { Q_EMIT SizeChosen(choice); }

void PlaylistWindow::ApplyTopmost() {
  // The tick is kept for a desktop that honours it.
  if (!WindowsArePlacedByProgram()) return;
  // Place and visibility are read before the flag changes, since the change itself hides the
  // window. A player that was hidden stays hidden.
  const QPoint place = player_.pos();
  const bool shown = player_.isVisible();
  player_.setWindowFlag(Qt::WindowStaysOnTopHint, topmost_box_->isChecked());
  // Changing a window flag hides the window; it comes back where it was.
  player_.move(place);
  if (shown) player_.show();
}

// The index must be 0 to 3; it is used on the table of places as it comes.
void PlaylistWindow::Corner(int index) {
  const QScreen* screen =
      player_.screen() != nullptr ? player_.screen() : QGuiApplication::primaryScreen();
  if (!WindowsArePlacedByProgram()) {
    // The compositor keeps the window where it put it.
  } else if (screen == nullptr) {
    QMessageBox::information(this, ProgramTitle(),
                             QStringLiteral("Call to SystemParametersInfo failed."));
  } else {
    const QRect area = screen->availableGeometry();
    // A frame the window manager has not reported counts as the old frame, so the window's
    // foot never ends below the screen.
    const QSize outer = player_.frameGeometry().size().expandedTo(player_.size() + kOldFrame);
    // Worked out as start plus width, because QRect::right() is one pixel less. With an area of
    // 1920 by 1040 at 0,0 and a 640 by 480 player whose frame is not reported, the outer size is
    // 649 by 515, so right is 1271 and bottom 525.
    const int right = area.x() + area.width() - outer.width();
    const int bottom = area.y() + area.height() - outer.height();
    const QPoint places[] = {
        {right, bottom}, {area.x(), bottom}, {right, area.y()}, {area.x(), area.y()}};
    player_.move(places[index]);
  }
  // A new tick runs ApplyTopmost through the hidden button. It comes after the move, so the place
  // saved and restored there is the corner.
  topmost_box_->setChecked(true);
}

void PlaylistWindow::ChooseSkin(const QString& name) { Q_EMIT SkinChosen(name); }

void PlaylistWindow::closeEvent(QCloseEvent* event) {
  // An ignored close leaves the window alive and on screen, so it is hidden by hand; its lists and
  // menus stay usable.
  event->ignore();
  hide();
}

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == names_list_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      // Drag enter and drag move events both derive from QDropEvent, so one cast serves both.
      // Drags without URLs fall through to the list's own handling.
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls()) {
        // Web addresses and other URLs that name no local file are left out.
        if (url.isLocalFile()) paths.append(url.toLocalFile());
      }
      DropFiles(paths);
      // Nothing was moved or copied.
      drop->setDropAction(Qt::IgnoreAction);
      drop->accept();
      return true;
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (watched == size_boxes_[i] && event->type() == QEvent::MouseButtonRelease) {
      // Set before the click, whose handler reads it: box 0 gives "1x", box 2 "3x". The release is
      // not consumed, so the box still gets it.
      sizing_choice_ = QStringLiteral("%1x").arg(i + 1);
      size_button_->click();
    }
  }
  return QWidget::eventFilter(watched, event);
}
