#include "menus/found_videos_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "appearance/appearance.h"
#include "common/user_prompts.h"
#include "i18n/apply_texts.h"
#include "queue/queue_window.h"

namespace {

constexpr int kAddressRole = Qt::UserRole;

}  // namespace

FoundVideosWindow::FoundVideosWindow(UserPrompts* prompts,
                                     std::function<void(const QString&)> download,
                                     QueueWindow* queue, QWidget* parent, Appearance* appearance)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      download_(std::move(download)),
      queue_(queue),
      appearance_(appearance),
      list1_(new QListWidget(this)),
      list2_(new QListWidget(this)) {
  setObjectName(QStringLiteral("Form4"));
  resize(420, 300);
  list1_->setObjectName(QStringLiteral("List1"));
  list2_->setObjectName(QStringLiteral("List2"));
  list2_->hide();
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), this);
  accept->setObjectName(QStringLiteral("Command1"));
  connect(accept, &QPushButton::clicked, this, &FoundVideosWindow::Accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list1_);
  layout->addWidget(accept, 0, Qt::AlignRight);
}

void FoundVideosWindow::Clear() {
  list1_->clear();
  list2_->clear();
}

void FoundVideosWindow::AddVideo(const QString& title, int index, const QString& watch_address) {
  auto* item = new QListWidgetItem(title, list1_);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  item->setData(kAddressRole, watch_address);
  list2_->addItem(QString::number(index));
}

void FoundVideosWindow::ShowWithCaption(const QString& caption) {
  ApplyWindowTexts(this);
  if (appearance_ != nullptr && appearance_->SkinChosen()) {
    // Under a skin the window is narrower (4100 twips) around a 3995-twip list.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setWindowTitle(windowTitle());
    layout()->setContentsMargins(3, 3, 3, 3);
    list1_->setFixedWidth(266);
    resize(273, height());
    appearance_->ApplySkinToWindow(this);
  }
  show();
  setWindowTitle(caption);
  raise();
}

void FoundVideosWindow::Accept() {
  QStringList ticked;
  for (int i = 0; i < list1_->count(); ++i) {
    const QListWidgetItem* item = list1_->item(i);
    if (item->checkState() == Qt::Checked) ticked << item->data(kAddressRole).toString();
  }
  // Every ticked video is queued; a single one is also fetched at once and stays waiting.
  for (const QString& address : ticked) queue_->AddThroughEntryBox(address);
  close();
  if (ticked.size() == 1) {
    download_(ticked.front());
  } else if (ticked.isEmpty()) {
    if (prompts_ != nullptr) prompts_->Message(QStringLiteral("No seleccionó ningun video"));
  } else {
    queue_->Open();
  }
}
