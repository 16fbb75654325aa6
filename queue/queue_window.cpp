/*
 * Shows a DownloadQueue as two parallel lists with an entry box and buttons, and turns clicks,
 * keys, drops and menu choices into calls on it. The queue holds the state: its signals come back
 * to ShowQueue for the run, the selection and the entry text, and to the row slots for the lists.
 * Those slots block the lists' signals while they change them, so that a redraw is not taken for
 * the user choosing a row. The queue is loaded when the window opens or an address arrives, and
 * unloaded when the window closes.
 */
#include "queue/queue_window.h"

#include <algorithm>

#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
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
#include "queue/arriving_address.h"

namespace {

// Compares with the stored status and returns the text in the user's language. While downloading,
// percent 42 adds " 42 %" and -1 adds nothing. An unknown status is shown as it stands.
QString StatusText(const QueueRow& row) {
  if (row.status == kQueueWaiting) return RuntimeText(RuntimeTextKey::kEsper);
  if (row.status == kQueueDownloading) {
    const QString text = RuntimeText(RuntimeTextKey::kDescar);
    return row.percent < 0 ? text
                           : text + u' ' + QString::number(row.percent) + QStringLiteral(" %");
  }
  if (row.status == kQueueDone) return RuntimeText(RuntimeTextKey::kDescargado);
  if (row.status == kQueueError) return RuntimeText(RuntimeTextKey::kErrorcola);
  return row.status;
}

// Writes only what differs, so a new percentage touches just the status text. An empty reason also
// clears the tooltip that an earlier failure left on both items.
void ShowRow(QListWidgetItem* address, QListWidgetItem* status, const QueueRow& row) {
  if (address->text() != row.address) address->setText(row.address);
  const QString text = StatusText(row);
  if (status->text() != text) status->setText(text);
  // Why it failed, where a pointer or a screen reader finds it.
  for (QListWidgetItem* item : {address, status}) {
    if (item->toolTip() != row.reason) item->setToolTip(row.reason);
  }
}

// Half the size of a thumbnail: the queue is a list of addresses first.
constexpr QSize kQueuePictureSize{kThumbnailBox.width() / 2, kThumbnailBox.height() / 2};
// Item data on the address list: the address whose picture the row shows now, unset while it shows
// none.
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
  setAcceptDrops(true);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  resize(560, 360);
  queue_->SetPrompts(&prompts_);
  // The controls read the entry text and connect to the queue, so queue_ must exist by now. The
  // slots connected further down use the lists and buttons, so they come after this call.
  BuildControls();
  CloseOnEscape(*this);
  OpenMenuOnKeys(*this, [this](QPoint at) { Q_EMIT QueueMenuRequested(at); });
  connect(queue_, &DownloadQueue::Changed, this, &QueueWindow::ShowQueue);
  connect(queue_, &DownloadQueue::RowsReset, this, &QueueWindow::ShowAllRows);
  connect(queue_, &DownloadQueue::RowsInserted, this, &QueueWindow::InsertRows);
  connect(queue_, &DownloadQueue::RowsRemoved, this, &QueueWindow::RemoveRows);
  connect(queue_, &DownloadQueue::RowChanged, this, &QueueWindow::ShowRowAt);
  // Connecting replays no earlier signal, so the queue's present state is shown by hand once.
  ShowAllRows();
  ShowQueue();
}

void QueueWindow::BuildControls() {
  background_ = new QLabel(this);
  background_->setObjectName(QStringLiteral("Image1"));
  background_->setScaledContents(true);
  // The label covers the window's free area and gets the mouse presses there; the filter turns a
  // right press on it into the menu request.
  background_->installEventFilter(this);

  entry_label_ = new QLabel(this);
  entry_label_->setObjectName(QStringLiteral("Label1"));
  entry_box_ = new QLineEdit(queue_->EntryText(), this);
  entry_box_->setObjectName(QStringLiteral("Text1"));
  entry_box_->installEventFilter(this);
  // A dropped address goes onto the queue, checked, rather than into the box's text.
  entry_box_->setAcceptDrops(false);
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
    // Either list reports its current row to the queue; ShowQueue then moves the other list to the
    // same row.
    connect(list, &QListWidget::currentRowChanged, queue_, &DownloadQueue::Select);
    list->installEventFilter(this);
    // One line each: a long queue is laid out without measuring every row.
    list->setUniformItemSizes(true);
  }
  // Several entries are chosen in the address list; the status list follows its current row.
  address_list_->setSelectionMode(QAbstractItemView::ExtendedSelection);

  // Side by side, entry i beside its status: the two scroll as one, also while a list's
  // range is still being laid out.
  for (auto [from, to] :
       {std::pair{address_list_, status_list_}, std::pair{status_list_, address_list_}}) {
    QScrollBar* source = from->verticalScrollBar();
    QScrollBar* target = to->verticalScrollBar();
    // The two bars drive each other without looping, because setValue emits valueChanged only when
    // the value really changes.
    connect(source, &QScrollBar::valueChanged, target, &QScrollBar::setValue);
    // A target whose range is still 0 to 0 clamps a value of 40 to 0. Once its range grows, this
    // reads the source again and sets the 40.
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
  // The picture is in no layout: it lies beneath the other controls, and resizeEvent gives it its
  // size.
  background_->lower();

  ApplyDesignTexts(this, WindowTexts(u"Form14"));
  // Set after the design texts, so these captions are the ones that stay.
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

// ApplySkin goes last because it copies the text of entry_label_, which has to be in its final
// language by then.
void QueueWindow::Load() {
  LoadBackground();
  ApplyWindowTexts(this);
  queue_->Load();
  ApplySkin();
}

// Does nothing without an appearance or while no skin is chosen. The label is swapped only the
// first time; later calls just renew the skin and the text.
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

// Setting the text replaces whatever the user had typed and reaches the queue through textChanged,
// so the queue already holds the address when the click calls Add.
void QueueWindow::AddThroughEntryBox(const QString& address) {
  EnsureLoaded();
  entry_box_->setText(address);
  add_button_->click();
}

// Goes straight to the queue, without passing through the entry box as AddThroughEntryBox does.
void QueueWindow::AddFromOutside(const QString& address) {
  EnsureLoaded();
  queue_->AddExternal(address);
}

void QueueWindow::SetThumbnails(ThumbnailCache* thumbnails) {
  thumbnails_ = thumbnails;
  // Both lists get the same icon size, or the blanks that keep their rows equally tall would be
  // scaled differently.
  for (QListWidget* list : {address_list_, status_list_}) list->setIconSize(kQueuePictureSize);
  // A picture may arrive long after its row was drawn; Ready names the page whose rows are then
  // drawn again.
  connect(thumbnails_, &ThumbnailCache::Ready, this,
          [this](const QString& page_address) { ShowPictures(page_address); });
  ShowPictures();
}

// An empty address means every row. Otherwise the loop goes on past the first match, because the
// same address can stand in the queue more than once.
void QueueWindow::ShowPictures(const QString& page_address) {
  for (int row = 0; row < address_list_->count(); ++row) {
    if (page_address.isEmpty() || address_list_->item(row)->text() == page_address) {
      ShowPictureAt(row);
    }
  }
}

void QueueWindow::ShowPictureAt(int row) {
  QListWidgetItem* item = address_list_->item(row);
  QListWidgetItem* status = status_list_->item(row);
  if (thumbnails_ == nullptr || item == nullptr || status == nullptr) return;
  // Rows are re-used when entries move: the role holds the address whose picture is shown.
  if (item->data(kPictureShownRole).toString() == item->text()) return;
  const QImage picture = thumbnails_->Picture(item->text());
  if (picture.isNull()) {
    // Until a first picture comes the rows stay plain; after it, a blank as large as a picture
    // keeps each address in line and each status level with its address.
    item->setIcon(pictures_seen_ ? BlankIcon(kQueuePictureSize.width()) : QIcon());
    status->setIcon(pictures_seen_ ? BlankIcon(1) : QIcon());
    // With the role unset, the next call tries this row again instead of taking it as done.
    item->setData(kPictureShownRole, QVariant());
    return;
  }
  item->setIcon(QIcon(QPixmap::fromImage(picture)));
  status->setIcon(BlankIcon(1));
  item->setData(kPictureShownRole, item->text());
  if (!pictures_seen_) {
    // Set before the call below, which gives the rows drawn plain so far their blanks. That inner
    // pass finds the flag already set and so starts no further one.
    pictures_seen_ = true;
    ShowPictures();
  }
}

void QueueWindow::ClearLists() { queue_->ClearLists(); }

void QueueWindow::OpenDownloadFolder() {
  if (open_folder_) open_folder_(DownloadFolder());
}

void QueueWindow::ShowQueue() {
  // Writing only a different text ends the circle of textChanged, SetEntryText and Changed. It
  // also leaves the cursor where the user is typing, which setText would move to the end.
  if (entry_box_->text() != queue_->EntryText()) entry_box_->setText(queue_->EntryText());
  const int selected = queue_->Selected();
  for (QListWidget* list : {address_list_, status_list_}) {
    // A list already on the row is left alone: ClearAndSelect would reduce several chosen rows to
    // this one.
    if (list->currentRow() == selected) continue;
    // Unblocked, currentRowChanged would send the queue's own selection back to Select.
    const QSignalBlocker blocker(list);
    list->setCurrentRow(selected, QItemSelectionModel::ClearAndSelect);
  }
  download_button_->setEnabled(queue_->StepEnabled());
  pause_button_->setVisible(queue_->PauseVisible());
  pause_button_->setText(
      RuntimeText(queue_->Paused() ? RuntimeTextKey::kReiniciar : RuntimeTextKey::kPausar));
}

void QueueWindow::ShowAllRows() {
  for (QListWidget* list : {address_list_, status_list_}) {
    // Clearing drops the current row, which the queue would otherwise receive as a selection of
    // -1.
    const QSignalBlocker blocker(list);
    list->clear();
  }
  InsertRows(0, static_cast<int>(queue_->Entries().size()));
}

// The blank items go into both lists before any row is filled, because ShowRowAt needs the pair.
// Rising order keeps the numbers right: first 3 and count 2 make rows 3 and 4. A count of 0 adds
// nothing.
void QueueWindow::InsertRows(int first, int count) {
  for (QListWidget* list : {address_list_, status_list_}) {
    const QSignalBlocker blocker(list);
    for (int row = first; row < first + count; ++row) list->insertItem(row, QString());
  }
  for (int row = first; row < first + count; ++row) ShowRowAt(row);
}

void QueueWindow::RemoveRows(int first, int count) {
  for (QListWidget* list : {address_list_, status_list_}) {
    const QSignalBlocker blocker(list);
    // The rows below move up after each removal, so the same index is taken every time: first 2
    // and count 3 remove the old rows 2, 3 and 4. takeItem hands over ownership, hence the delete.
    for (int i = 0; i < count; ++i) delete list->takeItem(first);
  }
}

void QueueWindow::ShowRowAt(int row) {
  const QList<QueueRow>& rows = queue_->Entries();
  QListWidgetItem* address = address_list_->item(row);
  QListWidgetItem* status = status_list_->item(row);
  // item() gives null for a row a list does not have, so a row missing on either side is skipped
  // before rows is indexed.
  if (row < 0 || row >= rows.size() || address == nullptr || status == nullptr) return;
  ShowRow(address, status, rows[row]);
  // After ShowRow, since the picture is looked up by the address text that it has just written.
  ShowPictureAt(row);
}

// The rows a menu item or the Delete key acts on, in rising order; the selection model gives them
// in no promised order. With nothing selected in the address list, the queue's selected row stands
// in, and without that the list is empty.
QList<int> QueueWindow::ChosenRows() const {
  QList<int> rows;
  for (const QModelIndex& index : address_list_->selectionModel()->selectedRows()) {
    rows << index.row();
  }
  if (rows.isEmpty() && queue_->Selected() >= 0) rows << queue_->Selected();
  std::sort(rows.begin(), rows.end());
  return rows;
}

void QueueWindow::RemoveChosen() { queue_->Remove(ChosenRows()); }

// Retrying is for exactly one chosen row; with none or several it is refused.
bool QueueWindow::CanRetryChosen() const {
  const QList<int> rows = ChosenRows();
  return rows.size() == 1 && queue_->CanRetry(rows.first());
}

void QueueWindow::RetryChosen() {
  if (CanRetryChosen()) queue_->Retry(ChosenRows().first());
}

// One chosen row only, and its target must lie inside the queue: of 5 entries, row 4 moved by 1
// would land on 5 and row 0 moved by -1 on -1, so both are refused.
bool QueueWindow::CanMoveChosen(int by) const {
  const QList<int> rows = ChosenRows();
  if (rows.size() != 1) return false;
  const int to = rows.first() + by;
  return to >= 0 && to < queue_->Entries().size();
}

// `by` must be -1 or 1: the queue is told only the direction and moves one step, while the
// selection goes to row + by.
void QueueWindow::MoveChosen(int by) {
  if (!CanMoveChosen(by)) return;
  // Taken before the move, because the queue's signals may change the selection while it runs.
  const int row = ChosenRows().first();
  if (by < 0) {
    queue_->MoveUp(row);
  } else {
    queue_->MoveDown(row);
  }
  // The selection follows the moved entry, so pressing again carries the same one further.
  // Blocked, this does not report to the queue as a choice by the user.
  const QSignalBlocker blocker(address_list_);
  address_list_->setCurrentRow(row + by, QItemSelectionModel::ClearAndSelect);
}

void QueueWindow::closeEvent(QCloseEvent* event) {
  // A close unloads the queue; merely hiding the window sends no close event and leaves the run
  // going.
  queue_->Unload();
  QWidget::closeEvent(event);
}

// Returns true only for a key it has used up; every other event goes on to the base class and the
// widget itself.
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
  } else if ((watched == address_list_ || watched == status_list_) &&
             event->type() == QEvent::KeyPress &&
             static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
    // Delete in the status list acts on the address list's selection too, as ChosenRows reads that
    // one. The key is swallowed even when nothing is chosen.
    RemoveChosen();
    return true;
  } else if (watched == background_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) {
      Q_EMIT QueueMenuRequested(press->globalPosition().toPoint());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QueueWindow::dragEnterEvent(QDragEnterEvent* event) {
  // A drag that carries no address is not accepted, so Qt delivers no drop for it.
  if (!ArrivingAddresses(event->mimeData()->urls(), event->mimeData()->text()).isEmpty()) {
    event->acceptProposedAction();
  }
}

void QueueWindow::dropEvent(QDropEvent* event) {
  const QStringList addresses =
      ArrivingAddresses(event->mimeData()->urls(), event->mimeData()->text());
  if (addresses.isEmpty()) return;
  event->acceptProposedAction();
  // Loaded once before the loop; the addresses then join the queue in the order the drop gave
  // them.
  EnsureLoaded();
  for (const QString& address : addresses) queue_->AddExternal(address);
}

void QueueWindow::resizeEvent(QResizeEvent* event) {
  // Follows the whole window by hand, and setScaledContents stretches the picture to fit.
  background_->setGeometry(rect());
  QWidget::resizeEvent(event);
}
