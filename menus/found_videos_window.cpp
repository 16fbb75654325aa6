/*
 * Lists the videos a search found and hands the ticked ones to AcceptFoundVideos. Rows come in
 * through AddVideo, each carrying its watch address as item data, and ShowWithCaption then lays
 * out and shows the window. Pictures are optional: after SetThumbnails, scrolling, range changes,
 * new rows and the cache's Ready signal all lead to ShowPicture, which finds the picture by that
 * same address.
 */
#include "menus/found_videos_window.h"

#include <algorithm>

#include <QIcon>
#include <QListWidget>
#include <QPushButton>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

#include "appearance/appearance.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "download/thumbnail_cache.h"
#include "download/thumbnails.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "menus/found_videos.h"
#include "queue/queue_window.h"

namespace {

constexpr int kAddressRole = Qt::UserRole;
// More rows than a screen shows even without pictures.
constexpr int kMaxRowsInView = 64;

}  // namespace

FoundVideosWindow::FoundVideosWindow(UserPrompts* prompts,
                                     std::function<void(const QString&)> download,
                                     QueueWindow* queue, QWidget* parent, Appearance* appearance)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      download_(std::move(download)),
      queue_(queue),
      appearance_(appearance),
      titles_(new QListWidget(this)),
      places_(new QListWidget(this)) {
  setObjectName(QStringLiteral("Form4"));
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  resize(420, 300);
  titles_->setObjectName(QStringLiteral("List1"));
  places_->setObjectName(QStringLiteral("List2"));
  places_->hide();
  titles_->setAccessibleName(RuntimeText(RuntimeTextKey::kVideosencontrados));
  auto* accept = new QPushButton(QStringLiteral("Aceptar"), this);
  accept->setObjectName(QStringLiteral("Command1"));
  connect(accept, &QPushButton::clicked, this, &FoundVideosWindow::Accept);
  CloseOnEscape(*this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(titles_);
  layout->addWidget(accept, 0, Qt::AlignRight);
}

// Needs a cache that is not null, and one call only: a second would connect the scroll bar's
// signals twice.
void FoundVideosWindow::SetThumbnails(ThumbnailCache* thumbnails) {
  thumbnails_ = thumbnails;
  titles_->setIconSize(kThumbnailBox);
  connect(titles_->verticalScrollBar(), &QScrollBar::valueChanged, this,
          &FoundVideosWindow::ShowVisiblePictures);
  connect(titles_->verticalScrollBar(), &QScrollBar::rangeChanged, this,
          &FoundVideosWindow::ShowVisiblePictures);
  // Looks through all rows and does not stop at a match, so a video listed twice gets its picture
  // in both.
  connect(thumbnails_, &ThumbnailCache::Ready, this, [this](const QString& page_address) {
    for (int i = 0; i < titles_->count(); ++i) {
      QListWidgetItem* item = titles_->item(i);
      if (item->data(kAddressRole).toString() == page_address) ShowPicture(item);
    }
  });
}

void FoundVideosWindow::ShowPicture(QListWidgetItem* item) {
  const QImage picture = thumbnails_->Picture(item->data(kAddressRole).toString());
  // A null picture means the cache has none yet; the row keeps no icon and is tried again at the
  // next scroll or Ready.
  if (!picture.isNull()) item->setIcon(QIcon(QPixmap::fromImage(picture)));
}

void FoundVideosWindow::ShowVisiblePictures() {
  if (thumbnails_ == nullptr || !isVisible() || titles_->count() == 0) return;
  const QRect view = titles_->viewport()->rect();
  // indexAt gives row -1 where there is no item, so the first row is held at 0 or above.
  const int first = std::max(0, titles_->indexAt(view.topLeft()).row());
  int last = titles_->indexAt(QPoint(view.left(), view.bottom())).row();
  // Below the last row, or before the list is laid out: never more than a screenful.
  if (last < 0) last = std::min(titles_->count(), first + kMaxRowsInView) - 1;
  // With first at 10, no last row found and 200 videos, rows 10 to 73 are asked for, 64 in all;
  // with 5 videos and first at 0, rows 0 to 4. Rows that already have an icon are passed over.
  for (int row = first; row <= last; ++row) {
    QListWidgetItem* item = titles_->item(row);
    if (item->icon().isNull()) ShowPicture(item);
  }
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
  if (isVisible()) ShowVisiblePictures();
}

void FoundVideosWindow::ShowWithCaption(const QString& caption) {
  ApplyWindowTexts(this);
  // setWindowFlags hides a window that is showing, so the flags are changed before show() below.
  if (appearance_ != nullptr && appearance_->SkinChosen()) {
    // Under a skin the window is narrower (4100 twips) around a 3995-twip list.
    setWindowFlags((windowFlags() & ~Qt::WindowType_Mask) | Qt::Dialog);
    setWindowTitle(windowTitle());
    layout()->setContentsMargins(3, 3, 3, 3);
    // At 96 dots an inch a pixel is 15 twips: 3995 / 15 gives the 266 here, and 4100 / 15 the 273
    // of the window.
    titles_->setFixedWidth(266);
    // Half-size pictures leave the titles room in the narrow list.
    if (thumbnails_ != nullptr) titles_->setIconSize(kThumbnailBox / 2);
    resize(273, height());
    appearance_->ApplySkinToWindow(this);
  }
  // Over the main window, which started the search, rather than where the desktop puts it.
  if (parentWidget() != nullptr) {
    const QRect over = parentWidget()->window()->geometry();
    // Runs after any resize, since it uses the final size: a window of 273 by 300 over a centre at
    // (500, 400) goes to (364, 250).
    move(over.center() - QPoint(width() / 2, height() / 2));
  }
  show();
  // Set after the texts and the skin, so that neither can replace the caption.
  setWindowTitle(caption);
  raise();
  // Once the list is laid out for its new size.
  QTimer::singleShot(0, this, &FoundVideosWindow::ShowVisiblePictures);
}

void FoundVideosWindow::Accept() {
  QStringList ticked;
  for (int i = 0; i < titles_->count(); ++i) {
    const QListWidgetItem* item = titles_->item(i);
    if (item->checkState() == Qt::Checked) ticked << item->data(kAddressRole).toString();
  }
  close();
  // The empty function tells AcceptFoundVideos that there is no queue, so several ticked titles
  // bring a message instead of being queued.
  if (queue_ == nullptr) {
    AcceptFoundVideos(ticked, prompts_, download_, {});
    return;
  }
  AcceptFoundVideos(
      ticked, prompts_, download_,
      [this](const QString& address) { queue_->AddThroughEntryBox(address); },
      [this] { queue_->Open(); });
}
