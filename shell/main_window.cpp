#include "shell/main_window.h"

#include <utility>

#include <QApplication>
#include <QCloseEvent>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolTip>

#include "appearance/main_window_skin.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/qt_user_prompts.h"
#include "common/user_prompts.h"
#include "common/window_placement.h"
#include "download/thumbnail_cache.h"
#include "download/thumbnails.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "menus/found_videos_window.h"
#include "queue/main_window_adapter.h"
#include "queue/queue_window.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"
#include "shell/address_arrivals.h"

namespace {

constexpr QSize kWindowSize(560, 230);

QPixmap DefaultBackground(QSize size) {
  QPixmap picture(size);
  QPainter painter(&picture);
  QLinearGradient gradient(0, 0, 0, size.height());
  gradient.setColorAt(0, QColor(0xE8, 0xEE, 0xF6));
  gradient.setColorAt(1, QColor(0xB8, 0xC8, 0xDE));
  painter.fillRect(picture.rect(), gradient);
  return picture;
}

QLabel* AddLabel(QWidget* parent, const char* name, QRect geometry) {
  auto* label = new QLabel(parent);
  label->setObjectName(QString::fromLatin1(name));
  label->setGeometry(geometry);
  return label;
}

QLineEdit* AddBox(QWidget* parent, const char* name, QRect geometry, const QString& text) {
  auto* box = new QLineEdit(text, parent);
  box->setObjectName(QString::fromLatin1(name));
  box->setGeometry(geometry);
  return box;
}

QLineEdit* AddHiddenBox(QWidget* parent, const char* name, const QString& text = QString()) {
  QLineEdit* box = AddBox(parent, name, QRect(), text);
  box->hide();
  return box;
}

QPushButton* AddButton(QWidget* parent, const char* name, QRect geometry) {
  auto* button = new QPushButton(parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(geometry);
  return button;
}

void SetColours(QWidget* widget, QColor text, QColor base = QColor()) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::Text, text);
  if (base.isValid()) palette.setColor(QPalette::Base, base);
  widget->setPalette(palette);
}

}  // namespace

MainWindow::MainWindow(AppContext& context, PassTimings timings, Appearance* appearance,
                       QWidget* parent)
    : QWidget(parent),
      context_(context),
      appearance_(appearance),
      session_(context, timings),
      shell_(context, session_) {
  setObjectName(QStringLiteral("Form1"));
  // A child (a member, so it is gone before the children are deleted), so Inet1 ... Inet4 are
  // found by name like every other control.
  session_.setParent(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  caption_ = IdleCaption();
  setWindowTitle(caption_);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  setFixedSize(kWindowSize);
  BuildControls();
  // Over the octopus too: it draws on this window, whose controls keep the focus.
  OpenMenuOnKeys(*this, [this](QPoint at) { Q_EMIT MainMenuRequested(at); });
  if (appearance_ != nullptr) {
    skin_ = new MainWindowSkin(*appearance_, this);
    connect(skin_, &MainWindowSkin::MainMenuRequested, this, &MainWindow::MainMenuRequested);
  }

  tray_ = new QSystemTrayIcon(windowIcon(), this);
  tray_->setObjectName(QStringLiteral("TrayIcon"));
  tray_->setToolTip(shell_.TrayTip(ProgramName()));
  connect(tray_, &QSystemTrayIcon::activated, this,
          [this](QSystemTrayIcon::ActivationReason reason) { OnTrayActivated(reason); });
  ConnectSession();
  // A changed skin or background is applied by the options window itself, with its own rules
  // ("Pulpo" waits for the next load; a picture that cannot be loaded changes nothing), so the
  // window does not follow those settings here.
}

void MainWindow::ConnectSession() {
  session_.SetPageAddress(address_box_->text());
  connect(&session_, &DownloadSession::PassRunningChanged, this, &MainWindow::OnPassRunningChanged);
  connect(&session_, &DownloadSession::CaptionChanged, this, [this](const QString& caption) {
    caption_ = caption.isEmpty() ? IdleCaption() : caption;
    ShowProgress();
  });
  connect(&session_, &DownloadSession::DisplayChanged, this, &MainWindow::ShowDisplay);
  connect(&session_, &DownloadSession::PassEnded, this, [this](PassOutcome outcome) {
    if (!context_.show_notice) return;
    const auto notice = shell_.PassNotice(outcome, isVisible(), isMinimized(), isActiveWindow());
    if (notice) context_.show_notice(*notice);
  });
  connect(&session_, &DownloadSession::DisplayChanged, this,
          [this](DownloadDisplay display, const QString& text) {
            if (display != DownloadDisplay::kText4) return;
            shell_.PercentShown(text);
            ShowProgress();
          });
  if (skin_ != nullptr) {
    connect(&session_, &DownloadSession::DisplayChanged, skin_,
            [this](DownloadDisplay display) { skin_->TextChanged(displays_[int(display)]); });
  }
  connect(address_box_, &QLineEdit::textChanged, &session_, &DownloadSession::SetPageAddress);
  connect(&session_, &DownloadSession::PageAddressChanged, address_box_,
          [this](const QString& address) {
            if (address_box_->text() != address) address_box_->setText(address);
          });
  auto* text3 = findChild<QLineEdit*>(QStringLiteral("Text3"));
  connect(&session_, &DownloadSession::VideoAddressChanged, text3, &QLineEdit::setText);
  connect(download_button_, &QPushButton::clicked, &session_, &DownloadSession::RequestDownload);

  link_ = new MainWindowAdapter(address_box_, download_button_, session_, this);
  queue_ = new QueueWindow(*link_, context_.open_with_desktop, this, DownloadQueue::kPollMs,
                           appearance_);
  found_videos_ = new FoundVideosWindow(
      context_.prompts,
      [this](const QString& address) {
        session_.SetPageAddress(address);
        session_.RequestDownload();
      },
      queue_, this, appearance_);
  connect(&session_, &DownloadSession::FoundVideosCleared, found_videos_,
          &FoundVideosWindow::Clear);
  connect(&session_, &DownloadSession::FoundVideoAdded, found_videos_,
          &FoundVideosWindow::AddVideo);
  connect(&session_, &DownloadSession::FoundVideosReady, found_videos_,
          &FoundVideosWindow::ShowWithCaption);
  if (context_.network != nullptr) {
    auto* thumbnails =
        new ThumbnailCache(*context_.network, context_.host_setting, ThumbnailCacheFolder(), this);
    connect(&session_, &DownloadSession::ThumbnailKnown, thumbnails, &ThumbnailCache::Remember);
    found_videos_->SetThumbnails(thumbnails);
    queue_->SetThumbnails(thumbnails);
  }
  arrivals_ = new AddressArrivals(this, address_box_, queue_);
}

void MainWindow::ShowDisplay(DownloadDisplay display, const QString& text) {
  QWidget* control = displays_[static_cast<int>(display)];
  if (auto* box = qobject_cast<QLineEdit*>(control)) {
    box->setText(text);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(text);
  }
}

MainWindow::~MainWindow() = default;

QString MainWindow::IdleCaption() {
  return QStringLiteral("Brisol Q. T. N.") + QString(16, u' ') + QStringLiteral("Kelvaro");
}

void MainWindow::BuildControls() {
  background_ = AddLabel(this, "Image1", rect());
  background_->setPixmap(DefaultBackground(size()));
  background_->installEventFilter(this);

  AddLabel(this, "Label1", QRect(20, 22, 100, 22));
  address_box_ = AddBox(this, "Text1", QRect(120, 20, 300, 24), QStringLiteral("http://"));
  SetColours(address_box_, Qt::red);
  address_box_->installEventFilter(this);
  download_button_ = AddButton(this, "Command1", QRect(432, 19, 108, 26));
  connect(address_box_, &QLineEdit::returnPressed, this, [this] {
    if (!address_box_->text().isEmpty()) download_button_->click();
  });

  AddLabel(this, "Label2", QRect(20, 62, 100, 22));
  AddBox(this, "Text6", QRect(120, 60, 120, 24), QStringLiteral("0"))->setReadOnly(true);
  AddLabel(this, "Label3", QRect(20, 94, 100, 22));
  AddBox(this, "Text5", QRect(120, 92, 120, 24), QStringLiteral("0"))->setReadOnly(true);
  QLineEdit* text4 = AddBox(this, "Text4", QRect(262, 76, 90, 24), QStringLiteral("0 %"));
  text4->setReadOnly(true);
  text4->setAlignment(Qt::AlignCenter);
  SetColours(text4, Qt::yellow, Qt::black);
  AddLabel(this, "Label4", QRect(366, 78, 180, 22))->setText(QStringLiteral("0  kb/s     00:00"));

  AddLabel(this, "Label7", QRect(20, 134, 130, 22));
  AddLabel(this, "Label8", QRect(150, 134, 390, 22));
  // Looked up once: a transfer changes them many times a second.
  static constexpr const char* kDisplayNames[] = {"Text4", "Text5", "Text6", "Label4", "Label8"};
  for (std::size_t i = 0; i < displays_.size(); ++i) {
    displays_[i] = findChild<QWidget*>(QString::fromLatin1(kDisplayNames[i]));
    // Read, not edited: Tab passes them, a click still selects their text for copying.
    if (qobject_cast<QLineEdit*>(displays_[i]) != nullptr)
      displays_[i]->setFocusPolicy(Qt::ClickFocus);
  }
  AddButton(this, "Command3", QRect(20, 176, 170, 30));
  AddButton(this, "Command4", QRect(206, 176, 190, 30));

  // The design texts are the Spanish texts of the language table; the gallery button's
  // design caption lacks the accent its looked-up default carries.
  ApplyDesignTexts(this, WindowTexts(u"Form1"));
  findChild<QPushButton*>(QStringLiteral("Command4"))
      ->setText(QStringLiteral("Galeria de Imagenes"));

  // Each box is announced by the label before it; the percentage has none.
  const std::pair<const char*, const char*> buddies[] = {
      {"Label1", "Text1"}, {"Label2", "Text6"}, {"Label3", "Text5"}};
  for (const auto& [label, box] : buddies) {
    findChild<QLabel*>(QString::fromLatin1(label))
        ->setBuddy(findChild<QLineEdit*>(QString::fromLatin1(box)));
  }
  text4->setAccessibleName(RuntimeText(RuntimeTextKey::kPorcentaje));

  AddHiddenBox(this, "Text3", QStringLiteral("La dirreccion a descargar"));
  AddHiddenBox(this, "Text8");
  AddHiddenBox(this, "txtOtherInstance")->setEnabled(false);

  connect(findChild<QPushButton*>(QStringLiteral("Command3")), &QPushButton::clicked, this,
          &MainWindow::BrowserRequested);
  connect(findChild<QPushButton*>(QStringLiteral("Command4")), &QPushButton::clicked, this,
          &MainWindow::GalleryRequested);
}

void MainWindow::Load() {
  context_.settings->ApplyLanguageAtLoad([this] { ApplyMainWindowTexts(this); });
  LayOutBackground();
  shell_.CheckConnectionAtLoad();
}

void MainWindow::LayOutBackground() {
  if (skin_ != nullptr) skin_->LayOutBackground();
}

void MainWindow::ShowAtStart() {
  if (!shell_.StartsInTray()) {
    show();
    return;
  }
  CentreAtFirstShow(*this, centred_);
  if (shell_.HidesIntoTray()) {
    tray_->show();
  } else {
    showMinimized();
  }
}

void MainWindow::showEvent(QShowEvent* event) {
  CentreAtFirstShow(*this, centred_);
  QWidget::showEvent(event);
}

void MainWindow::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() != QEvent::WindowStateChange) return;
  if (isMinimized()) {
    // While a prompt is open no other window of the program takes a click, the tray icon of an
    // XEmbed tray neither: hidden, the window could not be brought back to answer it. It stays
    // minimised on the task bar, and its prompt comes back with it.
    if (!shell_.HidesIntoTray() || QApplication::activeModalWidget() != nullptr) return;
    tray_->show();
    MinimisePromptsOver(*this);
    // Hiding inside the state change itself confuses some window managers.
    QTimer::singleShot(0, this, [this] {
      if (isMinimized()) hide();
    });
  } else if (!(windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen))) {
    tray_->hide();
    // Once the window is mapped again, so the prompts land over it.
    QTimer::singleShot(0, this, [this] { RestorePromptsOver(*this); });
  }
}

void MainWindow::OnTrayActivated(int reason) {
  if (tray_busy_) return;
  tray_busy_ = true;
  // StatusNotifier hosts send a single activation for a click; an XEmbed tray sends it at the
  // first press of a double click too, which then finds the window out already.
  if (reason == QSystemTrayIcon::DoubleClick || reason == QSystemTrayIcon::Trigger) {
    RestoreFromTray();
  } else if (reason == QSystemTrayIcon::Context && tray_->contextMenu() == nullptr) {
    // An attached menu is opened by the tray itself.
    Q_EMIT MainMenuRequested(QCursor::pos());
  }
  tray_busy_ = false;
}

void MainWindow::ShowProgress() {
  setWindowTitle(shell_.WindowTitle(caption_));
  tray_->setToolTip(shell_.TrayTip(ProgramName()));
}

void MainWindow::RestoreFromTray() {
  showNormal();
  raise();
  activateWindow();
  tray_->hide();
  if (shell_.LeaveTray()) LayOutBackground();
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  if (watched == address_box_ && event->type() == QEvent::FocusIn) {
    // Selecting at once would be undone by the click that gave the focus.
    QTimer::singleShot(0, address_box_, &QLineEdit::selectAll);
  } else if (watched == address_box_ && event->type() == QEvent::ToolTip) {
    // A plain tip is one line however long; as rich text it wraps. The blanks stay as written.
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(),
                       QStringLiteral("<p style=\"white-space:pre-wrap\">%1</p>")
                           .arg(address_box_->toolTip().toHtmlEscaped()),
                       address_box_);
    return true;
  } else if (watched == background_ && event->type() == QEvent::MouseButtonPress) {
    const auto* press = static_cast<QMouseEvent*>(event);
    if (press->button() == Qt::RightButton)
      Q_EMIT MainMenuRequested(press->globalPosition().toPoint());
  }
  return QWidget::eventFilter(watched, event);
}

void MainWindow::OnPassRunningChanged(bool running) {
  shell_.PassRunningChanged();
  ShowProgress();
  address_box_->setEnabled(!running);
  download_button_->setEnabled(!running);
  if (running) return;
  // The next address is pasted over the old one and sent with Enter.
  address_box_->setFocus(Qt::OtherFocusReason);
  address_box_->selectAll();
}

void MainWindow::closeEvent(QCloseEvent* event) {
  switch (shell_.CloseRequested()) {
    case ShellSession::CloseAnswer::kStay:
      event->ignore();
      return;
    case ShellSession::CloseAnswer::kShowUpload:
      event->ignore();
      showMinimized();
      if (show_upload_progress_) show_upload_progress_();
      return;
    case ShellSession::CloseAnswer::kUnload:
      // The tray icon goes before the program ends.
      tray_->hide();
      event->accept();
      shell_.Unload();
      return;
  }
}

void MainWindow::SetShowUploadProgress(std::function<void()> show_upload_progress) {
  show_upload_progress_ = std::move(show_upload_progress);
}
