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
#include "common/paths.h"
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
  BuildControls();
  connect(queue_, &DownloadQueue::Changed, this, &QueueWindow::ShowQueue);
  ShowQueue();
}

void QueueWindow::BuildControls() {
  image1_ = new QLabel(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setScaledContents(true);
  image1_->installEventFilter(this);

  label1_ = new QLabel(this);
  label1_->setObjectName(QStringLiteral("Label1"));
  text1_ = new QLineEdit(queue_->EntryText(), this);
  text1_->setObjectName(QStringLiteral("Text1"));
  text1_->installEventFilter(this);
  label1_->setBuddy(text1_);
  command3_ = new QPushButton(this);
  command3_->setObjectName(QStringLiteral("Command3"));

  list1_ = new QListWidget(this);
  list1_->setObjectName(QStringLiteral("List1"));
  list2_ = new QListWidget(this);
  list2_->setObjectName(QStringLiteral("List2"));
  for (QListWidget* list : {list1_, list2_}) {
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(list, &QListWidget::customContextMenuRequested, this, [this, list](QPoint at) {
      Q_EMIT QueueMenuRequested(list->viewport()->mapToGlobal(at));
    });
    connect(list, &QListWidget::currentRowChanged, queue_, &DownloadQueue::Select);
  }

  // Side by side, entry i beside its status: the two scroll as one, also while a list's
  // range is still being laid out.
  for (auto [from, to] : {std::pair{list1_, list2_}, std::pair{list2_, list1_}}) {
    QScrollBar* source = from->verticalScrollBar();
    QScrollBar* target = to->verticalScrollBar();
    connect(source, &QScrollBar::valueChanged, target, &QScrollBar::setValue);
    connect(target, &QScrollBar::rangeChanged, source,
            [source, target] { target->setValue(source->value()); });
  }

  command1_ = new QPushButton(this);
  command1_->setObjectName(QStringLiteral("Command1"));
  command2_ = new QPushButton(this);
  command2_->setObjectName(QStringLiteral("Command2"));

  auto* layout = new QGridLayout(this);
  auto* entry_row = new QHBoxLayout;
  entry_row->addWidget(label1_);
  entry_row->addWidget(text1_, 1);
  entry_row->addWidget(command3_);
  layout->addLayout(entry_row, 0, 0, 1, 2);
  layout->addWidget(list1_, 1, 0);
  layout->addWidget(list2_, 1, 1);
  layout->setColumnStretch(0, 3);
  layout->setColumnStretch(1, 1);
  auto* button_row = new QHBoxLayout;
  button_row->addStretch(1);
  button_row->addWidget(command1_);
  button_row->addWidget(command2_);
  layout->addLayout(button_row, 2, 0, 1, 2);
  image1_->lower();

  ApplyDesignTexts(this, WindowTexts(u"Form14"));
  command1_->setText(QStringLiteral("Descargar "));
  command3_->setText(RuntimeText(RuntimeTextKey::kAgregar));
  list1_->setAccessibleName(RuntimeText(RuntimeTextKey::kDirecciones));
  list2_->setAccessibleName(RuntimeText(RuntimeTextKey::kEstados));

  connect(text1_, &QLineEdit::textChanged, queue_, &DownloadQueue::SetEntryText);
  connect(command3_, &QPushButton::clicked, queue_, &DownloadQueue::Add);
  connect(command1_, &QPushButton::clicked, queue_, &DownloadQueue::Step);
  connect(command2_, &QPushButton::clicked, queue_, &DownloadQueue::Pause);
}

void QueueWindow::Open() {
  EnsureLoaded();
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
    skin_label_->setBuddy(text1_);
    layout()->replaceWidget(label1_, skin_label_);
    label1_->hide();
  }
  skin_label_->setText(label1_->text());
}

void QueueWindow::LoadBackground() {
  // The picture chosen in the options; without one the window keeps its plain background.
  const QPixmap picture(WritableFile(QStringLiteral("imagen.jpg")));
  image1_->setPixmap(picture);
}

void QueueWindow::AddThroughEntryBox(const QString& address) {
  EnsureLoaded();
  text1_->setText(address);
  command3_->click();
}

void QueueWindow::AddFromOutside(const QString& address) {
  EnsureLoaded();
  queue_->AddExternal(address);
}

void QueueWindow::BorrarListas() { queue_->ClearLists(); }

void QueueWindow::AbrirCarpeta() {
  if (open_folder_) open_folder_(DownloadFolder());
}

void QueueWindow::ShowQueue() {
  if (text1_->text() != queue_->EntryText()) text1_->setText(queue_->EntryText());
  ShowTexts(list1_, queue_->Addresses());
  ShowStatuses();
  const int selected = queue_->Selected();
  for (QListWidget* list : {list1_, list2_}) {
    if (list->currentRow() == selected) continue;
    const QSignalBlocker blocker(list);
    list->setCurrentRow(selected);
  }
  command1_->setEnabled(queue_->StepEnabled());
  command2_->setVisible(queue_->PauseVisible());
  command2_->setText(
      RuntimeText(queue_->Paused() ? RuntimeTextKey::kReiniciar : RuntimeTextKey::kPausar));
}

void QueueWindow::ShowStatuses() {
  QStringList texts;
  for (const QString& status : queue_->Statuses()) texts << StatusText(status);
  ShowTexts(list2_, texts);
}

void QueueWindow::closeEvent(QCloseEvent* event) {
  queue_->Unload();
  QWidget::closeEvent(event);
}

bool QueueWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == text1_) {
    if (event->type() == QEvent::FocusIn) {
      // Selecting at once would be undone by the click that gave the focus.
      QTimer::singleShot(0, text1_, &QLineEdit::selectAll);
    } else if (event->type() == QEvent::KeyPress) {
      const int key = static_cast<QKeyEvent*>(event)->key();
      // Swallowed only when it added; in an empty box it goes on as usual.
      if ((key == Qt::Key_Return || key == Qt::Key_Enter) && queue_->Add()) return true;
    }
  } else if (watched == image1_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton) {
      Q_EMIT QueueMenuRequested(press->globalPosition().toPoint());
    }
  }
  return QWidget::eventFilter(watched, event);
}

void QueueWindow::resizeEvent(QResizeEvent* event) {
  image1_->setGeometry(rect());
  QWidget::resizeEvent(event);
}
