#include "queue/queue_window.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>

#include "appearance/appearance.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/window_placement.h"
#include "download/thumbnail_cache.h"
#include "download/thumbnails.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"

namespace {

QString StatusText(const QString& status) {
  if (status == kQueueWaiting) return RuntimeText(RuntimeTextKey::kEsper);
  if (status == kQueueDownloading) return RuntimeText(RuntimeTextKey::kDescar);
  if (status == kQueueDone) return RuntimeText(RuntimeTextKey::kDescargado);
  if (status == kQueueError) return RuntimeText(RuntimeTextKey::kErrorcola);
  return status;
}

// Rebuilds `list` only when its texts differ, so the selection and scroll position stay.
void ShowTexts(QListWidget* list, const QStringList& texts) {
  bool same = list->count() == texts.size();
  for (int i = 0; same && i < texts.size(); ++i) same = list->item(i)->text() == texts[i];
  if (same) return;
  const QSignalBlocker blocker(list);
  const int row = list->currentRow();
  list->clear();
  list->addItems(texts);
  if (row < list->count()) list->setCurrentRow(row);
}

// Half the size of a thumbnail: the queue is a list of addresses first.
constexpr QSize kQueuePictureSize{kThumbnailBox.width() / 2, kThumbnailBox.height() / 2};
constexpr int kPictureShownRole = Qt::UserRole + 1;

// A blank of the picture's height, so that every row of both lists is as tall and entry i
// stays beside its status.
QIcon BlankIcon(int width) {
  QPixmap blank(width, kQueuePictureSize.height());
  blank.fill(Qt::transparent);
  return QIcon(blank);
}

}  // namespace

QueueWindow::QueueWindow(MainWindowLink& main_window,
                         std::function<void(const QString&)> open_folder, QWidget* parent,
                         int poll_ms, Appearance* appearance)
    : QWidget(parent, Qt::Window),
      queue_(new DownloadQueue(main_window, WritableFile(QStringLiteral("descargas.txt")), poll_ms,
                               this)),
      open_folder_(std::move(open_folder)),
      appearance_(appearance) {
  setObjectName(QStringLiteral("Form14"));
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  resize(560, 360);
  queue_->SetPrompts(&prompts_);
  BuildControls();
  CloseOnEscape(*this);
  OpenMenuOnKeys(*this, [this](QPoint at) { Q_EMIT QueueMenuRequested(at); });
  connect(queue_, &DownloadQueue::Changed, this, &QueueWindow::ShowQueue);
  ShowQueue();
}

void QueueWindow::BuildControls() {
  background_ = new QLabel(this);
  background_->setObjectName(QStringLiteral("Image1"));
  background_->setScaledContents(true);
  background_->installEventFilter(this);

  entry_label_ = new QLabel(this);
  entry_label_->setObjectName(QStringLiteral("Label1"));
  entry_box_ = new QLineEdit(queue_->EntryText(), this);
  entry_box_->setObjectName(QStringLiteral("Text1"));
  entry_box_->installEventFilter(this);
  entry_label_->setBuddy(entry_box_);
  add_button_ = new QPushButton(this);
  add_button_->setObjectName(QStringLiteral("Command3"));

  address_list_ = new QListWidget(this);
  address_list_->setObjectName(QStringLiteral("List1"));
  status_list_ = new QListWidget(this);
  status_list_->setObjectName(QStringLiteral("List2"));
  for (QListWidget* list : {address_list_, status_list_}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::customContextMenuRequested, this, [this, list](QPoint at) {
      Q_EMIT QueueMenuRequested(list->viewport()->mapToGlobal(at));
    });
    connect(list, &QListWidget::currentRowChanged, queue_, &DownloadQueue::Select);
  }

  // Side by side, entry i beside its status: the two scroll as one, also while a list's
  // range is still being laid out.
  for (auto [from, to] :
       {std::pair{address_list_, status_list_}, std::pair{status_list_, address_list_}}) {
    QScrollBar* source = from->verticalScrollBar();
    QScrollBar* target = to->verticalScrollBar();
    connect(source, &QScrollBar::valueChanged, target, &QScrollBar::setValue);
    connect(target, &QScrollBar::rangeChanged, source,
            [source, target] { target->setValue(source->value()); });
  }

  download_button_ = new QPushButton(this);
  download_button_->setObjectName(QStringLiteral("Command1"));
  pause_button_ = new QPushButton(this);
  pause_button_->setObjectName(QStringLiteral("Command2"));

  auto* layout = new QGridLayout(this);
  auto* entry_row = new QHBoxLayout;
  entry_row->addWidget(entry_label_);
  entry_row->addWidget(entry_box_, 1);
  entry_row->addWidget(add_button_);
  layout->addLayout(entry_row, 0, 0, 1, 2);
  layout->addWidget(address_list_, 1, 0);
  layout->addWidget(status_list_, 1, 1);
  layout->setColumnStretch(0, 3);
  layout->setColumnStretch(1, 1);
  auto* button_row = new QHBoxLayout;
  button_row->addStretch(1);
  button_row->addWidget(download_button_);
  button_row->addWidget(pause_button_);
  layout->addLayout(button_row, 2, 0, 1, 2);
  background_->lower();

  ApplyDesignTexts(this, WindowTexts(u"Form14"));
  download_button_->setText(QStringLiteral("Descargar "));
  add_button_->setText(RuntimeText(RuntimeTextKey::kAgregar));
  address_list_->setAccessibleName(RuntimeText(RuntimeTextKey::kDirecciones));
  status_list_->setAccessibleName(RuntimeText(RuntimeTextKey::kEstados));

  connect(entry_box_, &QLineEdit::textChanged, queue_, &DownloadQueue::SetEntryText);
  connect(add_button_, &QPushButton::clicked, queue_, &DownloadQueue::Add);
  connect(download_button_, &QPushButton::clicked, queue_, &DownloadQueue::Step);
  connect(pause_button_, &QPushButton::clicked, queue_, &DownloadQueue::Pause);
}

void QueueWindow::Open() {
  EnsureLoaded();
  // Left to the window manager it opened partly off the screen.
  CentreAtFirstShow(*this, centred_);
  show();
  raise();
  activateWindow();
}

void QueueWindow::EnsureLoaded() {
  if (!queue_->Loaded()) Load();
}

void QueueWindow::Load() {
  LoadBackground();
  ApplyWindowTexts(this);
  queue_->Load();
  ApplySkin();
}

void QueueWindow::ApplySkin() {
  if (appearance_ == nullptr || !appearance_->SkinChosen()) return;
  appearance_->ApplySkinToWindow(this);
  if (skin_label_ == nullptr) {
    skin_label_ = new QLabel(this);
    skin_label_->setObjectName(QStringLiteral("SkinLabel1"));
    skin_label_->setBuddy(entry_box_);
    // The layout gives back the item that held the label, and no longer owns it.
    delete layout()->replaceWidget(entry_label_, skin_label_);
    entry_label_->hide();
  }
  skin_label_->setText(entry_label_->text());
}

void QueueWindow::LoadBackground() {
  // The picture chosen in the options; without one the window keeps its plain background.
  const QPixmap picture(WritableFile(QStringLiteral("imagen.jpg")));
  background_->setPixmap(picture);
}

void QueueWindow::AddThroughEntryBox(const QString& address) {
  EnsureLoaded();
  entry_box_->setText(address);
  add_button_->click();
}

void QueueWindow::AddFromOutside(const QString& address) {
  EnsureLoaded();
  queue_->AddExternal(address);
}

void QueueWindow::SetThumbnails(ThumbnailCache* thumbnails) {
  thumbnails_ = thumbnails;
  for (QListWidget* list : {address_list_, status_list_}) list->setIconSize(kQueuePictureSize);
  connect(thumbnails_, &ThumbnailCache::Ready, this,
          [this](const QString& page_address) { ShowPictures(page_address); });
  ShowPictures();
}

void QueueWindow::ShowPictures(const QString& page_address) {
  if (thumbnails_ == nullptr) return;
  for (int i = 0; i < status_list_->count(); ++i) {
    QListWidgetItem* status = status_list_->item(i);
    if (status->icon().isNull()) status->setIcon(BlankIcon(1));
  }
  for (int i = 0; i < address_list_->count(); ++i) {
    QListWidgetItem* item = address_list_->item(i);
    if (item->data(kPictureShownRole).toBool()) continue;
    if (!page_address.isEmpty() && item->text() != page_address) continue;
    const QImage picture = thumbnails_->Picture(item->text());
    if (picture.isNull()) {
      if (item->icon().isNull()) item->setIcon(BlankIcon(kQueuePictureSize.width()));
      continue;
    }
    item->setIcon(QIcon(QPixmap::fromImage(picture)));
    item->setData(kPictureShownRole, true);
  }
}

void QueueWindow::ClearLists() { queue_->ClearLists(); }

void QueueWindow::OpenDownloadFolder() {
  if (open_folder_) open_folder_(DownloadFolder());
}

void QueueWindow::ShowQueue() {
  if (entry_box_->text() != queue_->EntryText()) entry_box_->setText(queue_->EntryText());
  ShowTexts(address_list_, queue_->Addresses());
  ShowStatuses();
  ShowPictures();
  const int selected = queue_->Selected();
  for (QListWidget* list : {address_list_, status_list_}) {
    if (list->currentRow() == selected) continue;
    const QSignalBlocker blocker(list);
    list->setCurrentRow(selected);
  }
  download_button_->setEnabled(queue_->StepEnabled());
  pause_button_->setVisible(queue_->PauseVisible());
  pause_button_->setText(
      RuntimeText(queue_->Paused() ? RuntimeTextKey::kReiniciar : RuntimeTextKey::kPausar));
}

void QueueWindow::ShowStatuses() {
  QStringList texts;
  for (const QString& status : queue_->Statuses()) texts << StatusText(status);
  ShowTexts(status_list_, texts);
}

void QueueWindow::closeEvent(QCloseEvent* event) {
  queue_->Unload();
  QWidget::closeEvent(event);
}

bool QueueWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == entry_box_) {
    if (event->type() == QEvent::FocusIn) {
      // Selecting at once would be undone by the click that gave the focus.
      QTimer::singleShot(0, entry_box_, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Swallowed only when it added; in an empty box it goes on as usual.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && queue_->Add()) return true;
    }
  } else if (watched == background_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) {
      Q_EMIT QueueMenuRequested(press->globalPosition().toPoint());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QueueWindow::resizeEvent(QResizeEvent* event) {
  background_->setGeometry(rect());
  QWidget::resizeEvent(event);
}
