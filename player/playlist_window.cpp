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
#include "player/player_skins.h"
#include "player/player_window.h"

namespace {

QPushButton* AddButton(QWidget* parent, const char* name, const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  return button;
}

}  // namespace

PlaylistWindow::PlaylistWindow(PlayerWindow& player) : QWidget(nullptr), player_(player) {
  setObjectName(QStringLiteral("Form3"));
  setWindowTitle(QStringLiteral("Lista de reproduccion"));
  setWindowIcon(player.windowIcon());
  // Off the task bar, no minimise or maximise box.
  setWindowFlags(Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowCloseButtonHint);
  BuildControls();
  setFixedSize(sizeHint().expandedTo(QSize(300, 360)));
}

void PlaylistWindow::BuildControls() {
  auto* grid = new QGridLayout(this);
  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list1_->setAccessibleName(QStringLiteral("Lista de reproducción"));
  list1_->setAcceptDrops(true);
  list1_->viewport()->setAcceptDrops(true);
  list1_->viewport()->installEventFilter(this);
  list1_->setDragDropMode(QAbstractItemView::DropOnly);
  grid->addWidget(list1_, 0, 0, 1, 4);
  list2_ = new QListWidget(this);
  list2_->setObjectName(QStringLiteral("List2"));
  list2_->hide();
  text1_ = new QLineEdit(this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->hide();
  connect(list1_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
    player_.Session().SetPlaylistItem(list1_->row(item));
    player_.GotADrop(player_.PlaylistEntries().File(), QStringLiteral("0"));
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
    const QString folder =
        Buscar_Carpeta(QStringLiteral(" ... Seleccione carpeta (Audio y video)"));
    if (!folder.isEmpty()) ShowFolder(folder, false);
  });
  connect(command5, &QPushButton::clicked, this, [this] {
    const QString folder =
        Buscar_Carpeta(QStringLiteral(" ... Seleccione carpeta (Visor de Imagenes)"));
    if (!folder.isEmpty()) ShowFolder(folder, true);
  });
  connect(command1, &QPushButton::clicked, this, &PlaylistWindow::OpenFile);

  auto* sizes = new QHBoxLayout;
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
  command6_ = AddButton(this, "Command6", QStringLiteral("x"));
  command6_->hide();
  connect(command6_, &QPushButton::clicked, this, [this] { SizeStep(sizing_choice_); });
  sizes->addStretch(1);
  grid->addLayout(sizes, 3, 0, 1, 4);

  check1_ = new QCheckBox(QStringLiteral("Siempre arriba"), this);
  check1_->setObjectName(QStringLiteral("Check1"));
  command7_ = AddButton(this, "Command7", QStringLiteral("arriba"));
  command7_->hide();
  connect(command7_, &QPushButton::clicked, this, &PlaylistWindow::ApplyTopmost);
  connect(check1_, &QCheckBox::toggled, command7_, &QPushButton::click);
  grid->addWidget(check1_, 4, 0, 1, 2);
  auto* corners = new QHBoxLayout;
  const char* corner_texts[] = {"\u2198", "\u2199", "\u2197", "\u2196"};
  const char* corner_names[] = {"abajo a la derecha", "abajo a la izquierda", "arriba a la derecha",
                                "arriba a la izquierda"};
  for (int i = 0; i < 4; ++i) {
    QPushButton* corner = AddButton(this, "Command3", QString::fromUtf8(corner_texts[i]));
    corner->setProperty("index", i);
    corner->setFixedWidth(28);
    corner->setAccessibleName(QStringLiteral("Esquina ") + QString::fromUtf8(corner_names[i]));
    connect(corner, &QPushButton::clicked, this, [this, i] { Corner(i); });
    corners->addWidget(corner);
  }
  grid->addLayout(corners, 4, 2, 1, 2);

  combo1_ = new QComboBox(this);
  combo1_->setObjectName(QStringLiteral("Combo1"));
  combo1_->setAccessibleName(QStringLiteral("Skin"));
  combo1_->addItems(AvailableSkinNames(AppFolder()));
  connect(combo1_, &QComboBox::activated, this,
          [this](int index) { ChooseSkin(combo1_->itemText(index)); });
  auto* skin_label = new QLabel(QStringLiteral("Skin:"), this);
  skin_label->setBuddy(combo1_);
  grid->addWidget(skin_label, 5, 0);
  grid->addWidget(combo1_, 5, 1, 1, 3);

  menu_ = new QMenu(this);
  menu_->setObjectName(QStringLiteral("menu"));
  QAction* pantcomp = menu_->addAction(QStringLiteral("Pantalla Completa"));
  pantcomp->setObjectName(QStringLiteral("pantcomp"));
  QAction* listrepr = menu_->addAction(QStringLiteral("Lista de reproducción"));
  listrepr->setObjectName(QStringLiteral("listrepr"));
  menu2_ = new QMenu(this);
  menu2_->setObjectName(QStringLiteral("menu2"));
  QAction* restapant = menu2_->addAction(QStringLiteral("Restaurar Pantalla"));
  restapant->setObjectName(QStringLiteral("restapant"));
  connect(pantcomp, &QAction::triggered, &player_, &PlayerWindow::PantallaCompleta);
  connect(listrepr, &QAction::triggered, &player_, &PlayerWindow::ListaDeReproduccion);
  connect(restapant, &QAction::triggered, &player_, &PlayerWindow::RestaurarPantalla);
}

void PlaylistWindow::RefreshLists() {
  list1_->clear();
  list2_->clear();
  for (const Playlist::Entry& entry : player_.PlaylistEntries().Entries()) {
    list1_->addItem(entry.name);
    list2_->addItem(entry.path);
  }
}

void PlaylistWindow::ShowFolder(const QString& folder, bool pictures) {
  player_.PlaylistEntries().ShowFolder(folder, pictures);
  RefreshLists();
}

void PlaylistWindow::DropFiles(const QStringList& paths) {
  const int selected = list1_->currentRow();
  player_.PlaylistEntries().AddDropped(paths);
  RefreshLists();
  if (selected >= 0) list1_->setCurrentRow(selected);
  player_.Session().SetPlaylistItem(selected);
  player_.GotADrop(player_.PlaylistEntries().File(), QStringLiteral("0"));
}

QString PlaylistWindow::Buscar_Carpeta(const QString& titulo, const QString& path_inicial) {
  return QFileDialog::getExistingDirectory(nullptr, titulo, path_inicial);
}

void PlaylistWindow::OpenFile() {
  QString path = ShowOpenFileDialog(
      this,
      QStringLiteral("Todos los Archivos multimedia|*.mp3;*.mp4;*.aac;*.gif;*.flv|Todos los "
                     "archivos(*.*)|*.*"),
      QStringLiteral("Select File"), QStringLiteral("C:/"), false);
  if (path == u"?") return;
  path.remove(QChar(0));
  text1_->setText(path);
  player_.GotADrop(path, QStringLiteral("1"));
}

void PlaylistWindow::SizeStep(const QString& choice) {
  const QSize size = choice == u"2x"   ? QSize(480, 390)
                     : choice == u"3x" ? QSize(640, 520)
                                       : PlayerWindow::kNormalSize;
  player_.hide();
  PlayerSkinObject::RemoveSkin(&player_);
  player_.SetOuterSize(size);
  player_.Skin1().ApplySkin(&player_);
  player_.show();
}

void PlaylistWindow::ApplyTopmost() {
  const QPoint place = player_.pos();
  const bool shown = player_.isVisible();
  player_.setWindowFlag(Qt::WindowStaysOnTopHint, check1_->isChecked());
  // Changing a window flag hides the window; it comes back where it was.
  player_.move(place);
  if (shown) player_.show();
}

void PlaylistWindow::Corner(int index) {
  const QScreen* screen =
      player_.screen() != nullptr ? player_.screen() : QGuiApplication::primaryScreen();
  if (screen == nullptr) {
    QMessageBox::information(this, QString(),
                             QStringLiteral("Call to SystemParametersInfo failed."));
  } else {
    const QRect area = screen->availableGeometry();
    const QSize outer = player_.frameGeometry().size();
    const int right = area.x() + area.width() - outer.width();
    const int bottom = area.y() + area.height() - outer.height();
    const QPoint places[] = {
        {right, bottom}, {area.x(), bottom}, {right, area.y()}, {area.x(), area.y()}};
    player_.move(places[index]);
  }
  check1_->setChecked(true);
}

void PlaylistWindow::ChooseSkin(const QString& name) {
  player_.skinfm(name);
  player_.Session().SetPlayerSkin(name);
  player_.SetOuterSize(PlayerWindow::kNormalSize);
  player_.Skin1().ApplySkin(&player_);
  player_.Skin1().ApplySkin(this);
}

void PlaylistWindow::closeEvent(QCloseEvent* event) {
  event->ignore();
  hide();
}

bool PlaylistWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == list1_->viewport()) {
    if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
      auto* drag = static_cast<QDropEvent*>(event);
      if (drag->mimeData()->hasUrls()) {
        drag->acceptProposedAction();
        return true;
      }
    } else if (event->type() == QEvent::Drop) {
      auto* drop = static_cast<QDropEvent*>(event);
      QStringList paths;
      for (const QUrl& url : drop->mimeData()->urls()) {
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
      sizing_choice_ = QStringLiteral("%1x").arg(i + 1);
      command6_->click();
    }
  }
  return QWidget::eventFilter(watched, event);
}
