#include "menus/found_videos_window.h"

#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include "i18n/apply_texts.h"
#include "menus/found_videos.h"

namespace {

constexpr int kAddressRole = Qt::UserRole;

}  // namespace

FoundVideosWindow::FoundVideosWindow(UserPrompts* prompts,
                                     std::function<void(const QString&)> download, QWidget* parent,
                                     std::function<void(const QString&)> add_to_queue)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      download_(std::move(download)),
      add_to_queue_(std::move(add_to_queue)),
      titles_(new QListWidget(this)),
      places_(new QListWidget(this)) {
  setObjectName(QStringLiteral("Form4"));
  resize(420, 300);
  titles_->setObjectName(QStringLiteral("List1"));
  places_->setObjectName(QStringLiteral("List2"));
  places_->hide();
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), this);
  accept->setObjectName(QStringLiteral("Command1"));
  connect(accept, &QPushButton::clicked, this, &FoundVideosWindow::Accept);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titles_);
  layout->addWidget(accept, 0, Qt::AlignRight);
}

void FoundVideosWindow::Clear() {
  titles_->clear();
  places_->clear();
}

void FoundVideosWindow::AddVideo(const QString& title, int index, const QString& watch_address) {
  auto* item = new QListWidgetItem(title, titles_);
  item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
  item->setCheckState(Qt::Unchecked);
  item->setData(kAddressRole, watch_address);
  places_->addItem(QString::number(index));
}

void FoundVideosWindow::ShowWithCaption(const QString& caption) {
  ApplyWindowTexts(this);
  show();
  setWindowTitle(caption);
  raise();
}

void FoundVideosWindow::Accept() {
  QStringList ticked;
  for (int i = 0; i < titles_->count(); ++i) {
    const QListWidgetItem* item = titles_->item(i);
    if (item->checkState() == Qt::Checked) ticked << item->data(kAddressRole).toString();
  }
  close();
  AcceptFoundVideos(ticked, prompts_, download_, add_to_queue_);
}
