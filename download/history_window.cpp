#include "download/history_window.h"

#include <QHBoxLayout>
#include <QListWidget>
#include <QLocale>

#include "appearance/appearance.h"
#include "download/saved_files.h"

HistoryWindow::HistoryWindow(std::function<void(const QString&)> put_address, QWidget* parent,
                             Appearance* appearance)
    : QWidget(parent, Qt::Tool | Qt::MSWindowsFixedSizeDialogHint),
      put_address_(std::move(put_address)),
      appearance_(appearance),
      list1_(new QListWidget(this)),
      list2_(new QListWidget(this)) {
  setObjectName(QStringLiteral("Form11"));
  setWindowTitle(QStringLiteral("Historial de videos descargados"));
  setAttribute(Qt::WA_DeleteOnClose);
  setFixedSize(640, 320);
  list1_->setObjectName(QStringLiteral("List1"));
  list2_->setObjectName(QStringLiteral("List2"));
  auto* layout = new QHBoxLayout(this);
  layout->addWidget(list1_, 3);
  layout->addWidget(list2_, 1);

  // Row i of one list belongs to row i of the other.
  connect(list1_, &QListWidget::currentRowChanged, list2_,
          [this](int row) { list2_->setCurrentRow(row); });
  connect(list2_, &QListWidget::currentRowChanged, list1_,
          [this](int row) { list1_->setCurrentRow(row); });
  connect(list1_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    if (put_address_) put_address_(item->text());
    close();
  });

  list2_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(list2_, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    Q_EMIT HistoryMenuRequested(list2_->viewport()->mapToGlobal(at));
  });
}

void HistoryWindow::Load() {
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(this);
  list1_->clear();
  list2_->clear();
  const QLocale locale;
  for (const HistoryEntry& entry : ReadHistory()) {
    list1_->addItem(entry.page_address);
    list2_->addItem(locale.toString(entry.started, QLocale::ShortFormat));
  }
}

void HistoryWindow::ClearHistoryAndLists() {
  ClearHistory();
  list1_->clear();
  list2_->clear();
}
