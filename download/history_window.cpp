/*
 * Shows the history as two lists over one HistoryModel, addresses in the first and start times in
 * the second, with their current rows kept equal. The constructor leaves the lists empty; Load()
 * fills them. Double-clicking an address hands it to put_address_ and closes the window, while
 * menu requests go out as HistoryMenuRequested.
 */
#include "download/history_window.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QItemSelectionModel>
#include <QListView>

#include "appearance/appearance.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "download/history_model.h"
#include "download/saved_files.h"
#include "i18n/apply_texts.h"

namespace {

// A history of 1,000,000 rows is laid out in ten batches.
constexpr int kLayoutBatchRows = 100'000;

}  // namespace

HistoryWindow::HistoryWindow(std::function<void(const QString&)> put_address, QWidget* parent,
                             Appearance* appearance)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      put_address_(std::move(put_address)),
      appearance_(appearance),
      model_(new HistoryModel(this)),
      list1_(new QListView(this)),
      list2_(new QListView(this)) {
  setObjectName(QStringLiteral("Form11"));
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  // Closing also destroys the model, whose destructor stops a reader still at work.
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(640, 320);
  list1_->setObjectName(QStringLiteral("List1"));
  list2_->setObjectName(QStringLiteral("List2"));
  for (QListView* list : {list1_, list2_}) {
    list->setModel(model_);
    // Rows of one height let a list of a million records lay out without measuring each.
    list->setUniformItemSizes(true);
    // A long history is laid out a batch per turn of the event loop (a few ms each), never
    // all at once.
    list->setLayoutMode(QListView::Batched);
    list->setBatchSize(kLayoutBatchRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
  }
  // A QListView shows column 0 by default, so only this list needs one set.
  list2_->setModelColumn(1);
  list1_->setAccessibleName(RuntimeText(RuntimeTextKey::kDirecciones));
  list2_->setAccessibleName(RuntimeText(RuntimeTextKey::kFechas));
  ApplyWindowTexts(this);
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list1_, 3);
  layout->addWidget(list2_, 1);

  // Row i of one list belongs to row i of the other.
  const auto follow = [this](QListView* other) {
    // Setting the other list's current index makes it call back for this one; the comparison ends
    // that exchange. An invalid current index has row -1 and gives an invalid one for the other
    // list too.
    return [this, other](const QModelIndex& current) {
      const QModelIndex row = model_->index(current.row(), other->modelColumn());
      if (other->currentIndex() != row) other->setCurrentIndex(row);
    };
  };
  connect(list1_->selectionModel(), &QItemSelectionModel::currentChanged, list2_, follow(list2_));
  connect(list2_->selectionModel(), &QItemSelectionModel::currentChanged, list1_, follow(list1_));
  connect(list1_, &QListView::doubleClicked, this, [this](const QModelIndex& index) {
    // A line that can no longer be read is handed on as an empty address.
    if (put_address_) put_address_(model_->PageAddress(index.row()));
    close();
  });

  list2_->setContextMenuPolicy(Qt::CustomContextMenu);
  // For a scroll area such as QListView the position is relative to the viewport, so the viewport
  // does the mapping.
  connect(list2_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    Q_EMIT HistoryMenuRequested(list2_->viewport()->mapToGlobal(at));
  });
  CloseOnEscape(*this);
  OpenMenuOnKeys(*this, [this](QPoint at) { Q_EMIT HistoryMenuRequested(at); });
}

void HistoryWindow::Load() {
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(this);
  model_->Load();
}

void HistoryWindow::ClearHistoryAndLists() {
  ClearHistory();
  // The rows are offsets into the file as it was loaded, so they are dropped together with the
  // history.
  model_->Clear();
}
