/*
 * Builds the browser window and ties its widgets, the web view and the session rules together.
 * Buttons, the address box, favourites and site shortcuts reach the view through Navigate(), apart
 * from back, forward, reload and stop, which call the view directly. View events go to the
 * session, whose signals then update the title, status label, address list and button states.
 * Controls must exist before the signals are connected, and the first layout waits for the resize
 * event. Closing hands the last address and the address box's text to the run object, which
 * outlasts the window.
 */
#include "browser/browser_window.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QComboBox>
#include <QCompleter>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QStringListModel>
#include <QStyle>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "appearance/appearance.h"
#include "browser/browser_log.h"
#include "browser/browser_run.h"
#include "browser/favourites.h"
#include "browser/web_engine_setup.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/qt_user_prompts.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"

namespace {

// Positions are kept in twips, as the window was drawn; 15 twips make a pixel.
constexpr int Px(int twips) { return twips / 15; }
// Reverses Px() only for multiples of 15, because Px() drops the remainder: 7160 twips give 477
// pixels.
constexpr int Twips(int px) { return px * 15; }

// The resize rule was written for the outer size of the old window, caption and borders
// included: these stand for them.
constexpr int kFrameWidthTwips = 120;
// A client area of 800 by 600 pixels counts as 12000 + 120 = 12120 by 9000 + 510 = 9510 twips in
// LayOut().
constexpr int kFrameHeightTwips = 510;
constexpr int kBrowserLeftTwips = 105;
// 1140 twips are 76 pixels, just below the last row of buttons, which LayOut() ends at 56 + 19 =
// 75. A taller row needs a larger value here.
constexpr int kBrowserTopTwips = 1140;
constexpr int kListWidthTwips = 3600;

// Qt names an editable combo for screen readers on Linux by its text, here an address that
// changes with every page: the address box keeps its own name, and its address is its value.
class AddressBoxAccessible : public QAccessibleWidget {
 public:
  explicit AddressBoxAccessible(QComboBox* box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text which) const override {
    if (which == QAccessible::Value) return Box()->currentText();
    return QAccessibleWidget::text(which);
  }
  QStringList actionNames() const override {
    return QAccessibleWidget::actionNames() << showMenuAction();
  }
  // Handles the one action added in actionNames(); the two must change together, or a screen
  // reader is offered an action that does nothing.
  void doAction(const QString& name) override {
    if (name == showMenuAction()) {
      Box()->showPopup();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  // The cast holds because the factory creates this class only for an object reported as a
  // QComboBox.
  QComboBox* Box() const { return static_cast<QComboBox*>(widget()); }
};

constexpr char kAddressBoxName[] = "CboDir";

// Qt asks the factory about objects of many classes; a null result leaves the object to Qt's other
// factories. The match depends on the object name, so the box must be named before its accessible
// interface is first requested. Qt's accessibility cache owns the returned object.
QAccessibleInterface* AddressBoxAccessibleFactory(const QString& class_name, QObject* object) {
  if (class_name != u"QComboBox" || object->objectName() != QLatin1String(kAddressBoxName)) {
    return nullptr;
  }
  return new AddressBoxAccessible(static_cast<QComboBox*>(object));
}

// The values index buttons_, and LayOut() loops from kBack to kStop, so those five must stay
// together and in their order on screen.
enum Button { kBack, kForward, kHome, kRefresh, kStop, kDownload, kGo, kFavourites, kAddFavourite };

}  // namespace

BrowserWindow::BrowserWindow(BrowserRun& run, BrowserWindowServices services, QWidget* parent)
    : QWidget(parent, Qt::Window), run_(run), services_(std::move(services)) {
  setObjectName(QStringLiteral("Form6"));
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(AppFile(QStringLiteral("icon.ico"))));
  setWindowTitle(QStringLiteral("You Tube"));
  // Resizing a window that is not yet shown only stores the size; Qt delivers the resize event
  // before showing it. LayOut() therefore first runs when the controls exist.
  resize(800, 600);
  // The session comes first because BuildControls() asks it for the address box's first text. Its
  // callback uses view_, which is not set yet, but it runs only on a timer tick or a finished
  // load, both after construction.
  session_ = new BrowserSession(
      run_.HostSettings(),
      [this] {
        return ShownPage{view_->url().toString(), view_->title()};
      },
      this);
  BuildControls();
  ConnectView();
  OpenMenuOnKeys(*this, [this](QPoint at) { Q_EMIT BrowserMenuRequested(at); });
  ApplyWindowTexts(this);
  if (services_.appearance != nullptr) services_.appearance->ApplySkinAtLoad(this);
}

BrowserWindow::~BrowserWindow() {
  // The page goes before the view, which the profile outlives.
  delete view_->page();
}

void BrowserWindow::BuildControls() {
  // Creates a button owned by the window and records it in buttons_, where ConnectView() and
  // LayOut() find it.
  const auto add_button = [this](Button which, const char* name, const QString& text) {
    auto* button = new QPushButton(text, this);
    button->setObjectName(QString::fromLatin1(name));
    buttons_[which] = button;
    return button;
  };
  const struct {
    Button which;
    const char* name;
    QStyle::StandardPixmap icon;
    RuntimeTextKey text;
  } kPictureButtons[] = {
      {kBack, "Command1", QStyle::SP_ArrowBack, RuntimeTextKey::kAtras},
      {kForward, "Command2", QStyle::SP_ArrowForward, RuntimeTextKey::kAdelante},
      {kHome, "Command3", QStyle::SP_DirHomeIcon, RuntimeTextKey::kInicio},
      {kRefresh, "Command4", QStyle::SP_BrowserReload, RuntimeTextKey::kActualizar},
      {kStop, "Command5", QStyle::SP_BrowserStop, RuntimeTextKey::kDetener},
  };
  for (const auto& picture : kPictureButtons) {
    QPushButton* button = add_button(picture.which, picture.name, QString());
    button->setIcon(style()->standardIcon(picture.icon));
    button->setToolTip(RuntimeText(picture.text));
    // These buttons show only an icon, so the translated text has to serve as both tooltip and
    // accessible name.
    button->setAccessibleName(RuntimeText(picture.text));
  }
  // Starts disabled to agree with the session's initial download_allowed_ of false. The session
  // signals changes only, so a different start here would stay wrong until the first change.
  add_button(kDownload, "Command6", QStringLiteral("Descargar Video"))->setEnabled(false);

  // The factory list belongs to the whole process. The static initializer runs once, so opening
  // further windows does not install the factory again.
  static const bool factory_installed = [] {
    QAccessible::installFactory(AddressBoxAccessibleFactory);
    return true;
  }();
  static_cast<void>(factory_installed);
  address_box_ = new QComboBox(this);
  address_box_->setObjectName(QLatin1String(kAddressBoxName));
  address_box_->setEditable(true);
  // Stops the combo from adding typed text by itself on Enter; entries come from the
  // NavigationAdded handler, with the address the view reports.
  address_box_->setInsertPolicy(QComboBox::NoInsert);
  address_box_->setEditText(session_->InitialAddressBoxText());
  address_box_->setAccessibleName(RuntimeText(RuntimeTextKey::kDireccion));
  // The combo holds the focus for its line edit and hands keys on to it directly, past any
  // filter on the line edit: Enter is caught on the combo.
  address_box_->installEventFilter(this);
  // The completion offers the addresses of this and earlier runs.
  auto* completer = new QCompleter(new QStringListModel(run_.History().Addresses(), this), this);
  completer->setObjectName(QStringLiteral("AddressCompleter"));
  completer->setCaseSensitivity(Qt::CaseInsensitive);
  completer->setFilterMode(Qt::MatchContains);
  address_box_->setCompleter(completer);
  // While the completion list is open it takes the keys; installed after the completer's own
  // filter, this one sees Enter first.
  completer->popup()->installEventFilter(this);

  add_button(kGo, "Command7", RuntimeText(RuntimeTextKey::kIr));
  const QString favourites = RuntimeText(RuntimeTextKey::kFavoritostit);
  const QString add_favourite = RuntimeText(RuntimeTextKey::kAgregarfav);
  add_button(kFavourites, "Command8", favourites)->setToolTip(favourites);
  add_button(kAddFavourite, "Command9", add_favourite)->setToolTip(add_favourite);

  current_address_box_ = new QLineEdit(this);
  current_address_box_->setObjectName(QStringLiteral("Text1"));
  current_address_box_->hide();

  view_ = new QWebEngineView(this);
  view_->setObjectName(QStringLiteral("WebBrowser1"));
  view_->setAccessibleName(RuntimeText(RuntimeTextKey::kPaginaweb));
  // The page is a child of the view, yet the destructor deletes it explicitly to fix the order.
  view_->setPage(new GuardedWebPage(services_.profile, services_.open_outside, view_));
  // With this policy the view emits customContextMenuRequested, which ShowPageMenu() answers, in
  // place of opening its standard menu.
  view_->setContextMenuPolicy(Qt::CustomContextMenu);

  favourites_list_ = new QListWidget(this);
  favourites_list_->setObjectName(QStringLiteral("List1"));
  favourites_list_->setAccessibleName(favourites);
  favourites_list_->hide();

  status_label_ = new QLabel(this);
  status_label_->setObjectName(QStringLiteral("Label1"));

  QWidget::setTabOrder(address_box_, buttons_[kGo]);
}

// Wires three stages: user input to the window or view, view events to the session, and session
// signals back to the widgets. It needs the pointers that BuildControls() sets.
void BrowserWindow::ConnectView() {
  connect(buttons_[kBack], &QPushButton::clicked, view_, &QWebEngineView::back);
  connect(buttons_[kForward], &QPushButton::clicked, view_, &QWebEngineView::forward);
  connect(buttons_[kHome], &QPushButton::clicked, this, [this] {
    Navigate(run_.HostSettings()(QStringLiteral("hosts"), QStringLiteral("YoutubeHost")));
  });
  connect(buttons_[kRefresh], &QPushButton::clicked, view_, &QWebEngineView::reload);
  connect(buttons_[kStop], &QPushButton::clicked, view_, &QWebEngineView::stop);
  connect(buttons_[kDownload], &QPushButton::clicked, this, &BrowserWindow::DownloadVideo);
  connect(buttons_[kGo], &QPushButton::clicked, this, &BrowserWindow::Go);
  connect(buttons_[kFavourites], &QPushButton::clicked, this, &BrowserWindow::ShowFavourites);
  connect(buttons_[kAddFavourite], &QPushButton::clicked, this, &BrowserWindow::SaveFavouritePage);
  // Only a choice from the list arrives here: Enter is taken by the event filter.
  connect(address_box_, &QComboBox::activated, this,
          [this] { Navigate(address_box_->currentText()); });
  connect(favourites_list_, &QListWidget::itemClicked, favourites_list_,
          [this](QListWidgetItem* item) { favourites_list_->setToolTip(item->text()); });
  // A double click opens by row number, so the list must keep the order in which FavouriteNames()
  // returned the entries. A single click only shows the full name as a tooltip.
  connect(favourites_list_, &QListWidget::itemDoubleClicked, this,
          [this](QListWidgetItem* item) { OpenFavourite(favourites_list_->row(item)); });

  connect(view_, &QWidget::customContextMenuRequested, this, &BrowserWindow::ShowPageMenu);
  connect(view_, &QWebEngineView::loadStarted, session_, &BrowserSession::LoadStarted);
  connect(view_, &QWebEngineView::loadFinished, session_, &BrowserSession::LoadFinished);
  connect(view_, &QWebEngineView::urlChanged, session_, [this](const QUrl& url) {
    // An empty URL is dropped, so no blank entry gets into the address list or the history.
    if (!url.isEmpty()) session_->NavigationCompleted(url.toString());
  });

  connect(session_, &BrowserSession::StatusChanged, status_label_, &QLabel::setText);
  connect(session_, &BrowserSession::CaptionChanged, this, &QWidget::setWindowTitle);
  connect(session_, &BrowserSession::CurrentAddressChanged, current_address_box_,
          &QLineEdit::setText);
  connect(session_, &BrowserSession::DownloadAllowedChanged, buttons_[kDownload],
          &QPushButton::setEnabled);
  connect(session_, &BrowserSession::QueueAllowedChanged, this,
          &BrowserWindow::QueueItemEnabledChanged);
  // Adding the item and setting the text do not emit QComboBox::activated, which reports user
  // choices only; otherwise each navigation would start another one. The combo list takes repeated
  // addresses as they come, so going back to a page adds its address again.
  connect(session_, &BrowserSession::NavigationAdded, this, [this](const QString& location) {
    address_box_->addItem(location);
    address_box_->setEditText(location);
    run_.History().Add(location);
    if (auto* model = qobject_cast<QStringListModel*>(address_box_->completer()->model())) {
      // Refills the existing model in place, so the completer and its popup, with the event filter
      // installed on it, stay the same objects.
      model->setStringList(run_.History().Addresses());
    }
  });
}

// Returns true once the view has been given the address, which says nothing about whether the page
// loads. Text that NavigableAddress() turns down leaves the current page as it is.
bool BrowserWindow::Navigate(const QString& address) {
  const QUrl url = NavigableAddress(address);
  if (url.isEmpty()) {
    // The address itself stays out of the log: it may carry a user name and password.
    qCDebug(lcBrowser) << "not an http or https address; nothing opened";
    return false;
  }
  view_->setUrl(url);
  return true;
}

void BrowserWindow::ShowPageMenu(const QPoint& position) {
  QMenu* menu = view_->createStandardContextMenu();
  // Every download a page starts is refused and no page source opens inside the program: these
  // would do nothing.
  for (const QWebEnginePage::WebAction left_out :
       {QWebEnginePage::SavePage, QWebEnginePage::ViewSource, QWebEnginePage::DownloadLinkToDisk,
        QWebEnginePage::DownloadImageToDisk, QWebEnginePage::DownloadMediaToDisk}) {
    // QWidget::removeAction() only takes the action out of this menu. The action still belongs to
    // the page, and one that the menu does not contain is ignored.
    menu->removeAction(view_->pageAction(left_out));
  }
  menu->setObjectName(QStringLiteral("PageMenu"));
  // The caller owns the menu, and popup() returns at once while it is still open, so the menu has
  // to delete itself when it closes.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(view_->mapToGlobal(position));
}

void BrowserWindow::Go() {
  const QString typed = address_box_->currentText().trimmed();
  // Only accepted text enters the history, in the form it was typed. The address the view then
  // reports is added separately through NavigationAdded, so typing "example.com" can add both that
  // and its full URL.
  if (Navigate(typed)) run_.History().Add(typed);
}

void BrowserWindow::DownloadVideo() {
  // Passes the session's copy of the page address, not the address box, whose text the user may
  // have edited since the page loaded.
  if (services_.download) services_.download(session_->CurrentAddress());
}

// Prefers the prompts supplied by the services. Otherwise one Qt set is created at the first need
// and kept for the window's life, so the returned reference stays valid between calls.
UserPrompts& BrowserWindow::Prompts() {
  if (services_.prompts != nullptr) return *services_.prompts;
  if (!own_prompts_) own_prompts_ = std::make_unique<QtUserPrompts>(this);
  return *own_prompts_;
}

void BrowserWindow::SaveFavouritePage() {
  const QString name =
      FavouriteName(Prompts().Input(AddFavouritePrompt(), AddFavouriteTitle(), view_->title()));
  // An empty name ends the action before anything is written.
  if (name.isEmpty()) return;
  // Fully encoded, the address keeps every character through the Windows-1252 file.
  const QUrl address(session_->CurrentAddress());
  // An address that QUrl cannot parse, an empty one included, is passed on as it stands instead of
  // being encoded.
  if (!AddFavourite(
          services_.favourites_path,
          address.isValid() ? address.toString(QUrl::FullyEncoded) : session_->CurrentAddress(),
          name, &Prompts())) {
    qCDebug(lcBrowser) << "favourite not saved to" << services_.favourites_path;
  }
}

// Reads the file anew at each showing, so changes made since the last time appear. The list
// overlaps the left part of the view and must be raised to be seen.
void BrowserWindow::ShowFavourites() {
  favourites_list_->clear();
  favourites_list_->addItems(FavouriteNames(services_.favourites_path));
  favourites_list_->show();
  favourites_list_->raise();
}

// The row is looked up in the file again, not in the list on screen. The stored address then
// passes the same http and https test as typed text, and the list is hidden whether or not the
// entry was found.
void BrowserWindow::OpenFavourite(int index) {
  if (const auto address = FavouriteAddress(services_.favourites_path, index)) {
    Navigate(*address);
  } else {
    qCDebug(lcBrowser) << "no favourite" << index << "in" << services_.favourites_path;
  }
  favourites_list_->hide();
}

void BrowserWindow::QueueAddress() {
  // The permission is tested here as well, so a call that does not come from the enabled menu item
  // queues nothing. What is queued is the text in the address box.
  if (session_->QueueAllowed() && services_.queue) services_.queue(address_box_->currentText());
}

void BrowserWindow::OpenQueue() {
  if (services_.open_queue) services_.open_queue();
}

void BrowserWindow::DeleteAllFavourites() {
  // Any answer other than kYes leaves the favourites alone.
  if (Prompts().Question(RuntimeText(RuntimeTextKey::kSino)) == UserPrompts::Answer::kYes) {
    if (!ClearFavourites(services_.favourites_path))
      qCDebug(lcBrowser) << "favourites not cleared:" << services_.favourites_path;
  }
}

void BrowserWindow::ToggleRestorePage() { run_.ToggleRestoreMark(); }

void BrowserWindow::OpenSiteShortcut(const QString& item_name) {
  for (const SiteShortcut& shortcut : SiteShortcuts(run_.HostSettings())) {
    // Separators have an empty name, so the first test keeps an empty item_name from matching one.
    // A name not in the list does nothing.
    if (!shortcut.name.isEmpty() && shortcut.name == item_name) Navigate(shortcut.address);
  }
}

// Catches Enter from the address box and from its completion popup, and lets other events pass.
// Returning true consumes the key, so neither the combo nor the completer acts on it a second
// time.
bool BrowserWindow::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::KeyPress) return QWidget::eventFilter(watched, event);
  const int key = static_cast<QKeyEvent*>(event)->key();
  if (key != Qt::Key_Return && key != Qt::Key_Enter) return QWidget::eventFilter(watched, event);
  QAbstractItemView* completions = address_box_->completer()->popup();
  if (watched == completions && completions->isVisible()) {
    // Enter on a highlighted completion goes there; otherwise to what was typed.
    const QModelIndex chosen = completions->currentIndex();
    completions->hide();
    // Go() reads the address box, so the highlighted completion must be copied there first. With
    // nothing highlighted the typed text stays.
    if (chosen.isValid()) address_box_->setEditText(chosen.data().toString());
    Go();
    return true;
  }
  if (watched == address_box_) {
    Go();
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

// Receives the presses that no child widget has taken, such as those on the bare window. A left
// press dismisses the favourites list; a right press asks for the browser menu at screen
// coordinates.
void BrowserWindow::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) favourites_list_->hide();
  if (event->button() == Qt::RightButton) {
    Q_EMIT BrowserMenuRequested(event->globalPosition().toPoint());
  }
  QWidget::mousePressEvent(event);
}

void BrowserWindow::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayOut();
}

// Computes positions from the outer size in twips. For 800 by 600 pixels the view gets (12120 -
// 345) / 15 = 785 by (9510 - 2350) / 15 = 477 pixels, and the status label sits at (9510 - 1200) /
// 15 = 554, one pixel below the view's end at 76 + 477 = 553.
void BrowserWindow::LayOut() {
  const int width_twips = Twips(width()) + kFrameWidthTwips;
  const int height_twips = Twips(height()) + kFrameHeightTwips;
  const int left = Px(kBrowserLeftTwips);
  const int top = Px(kBrowserTopTwips);
  const int browser_width = std::max(0, Px(width_twips - 345));
  // A low window would give a negative height: at 100 pixels, 1500 + 510 - 2350 = -340 twips. The
  // lower bound turns that into 0.
  const int browser_height = std::max(0, Px(height_twips - 2350));
  view_->setGeometry(left, top, browser_width, browser_height);
  // Shares the view's corner and height and is 3600 / 15 = 240 pixels wide, or as wide as the view
  // when that is narrower.
  favourites_list_->setGeometry(left, top, std::min(Px(kListWidthTwips), browser_width),
                                browser_height);
  status_label_->setGeometry(left, std::max(top, Px(height_twips - 1200)), browser_width, 20);

  // The rows above the view: the buttons, the address box with "Ir", the favourites buttons.
  int x = left;
  // Steps of 36 pixels for buttons 34 wide leave gaps of 2: the buttons start at 7, 43, 79, 115
  // and 151.
  for (int i = kBack; i <= kStop; ++i) {
    buttons_[i]->setGeometry(x, 4, 34, 24);
    x += 36;
  }
  // The size hint lets a longer caption widen the button, while 140 is the least width.
  const int download_width = std::max(140, buttons_[kDownload]->sizeHint().width());
  buttons_[kDownload]->setGeometry(x + 8, 4, download_width, 24);
  const int go_width = std::max(50, buttons_[kGo]->sizeHint().width());
  // Works back from the view's right edge. With a view 785 wide and a button 50 wide, box_right is
  // 7 + 785 - 50 - 4 = 738, and the button spans 742 to 792, flush with the view.
  const int box_right = left + browser_width - go_width - 4;
  address_box_->setGeometry(left, 31, std::max(100, box_right - left), 23);
  buttons_[kGo]->setGeometry(box_right + 4, 31, go_width, 23);
  const int favourites_width = std::max(90, buttons_[kFavourites]->sizeHint().width());
  buttons_[kFavourites]->setGeometry(left, 56, favourites_width, 19);
  buttons_[kAddFavourite]->setGeometry(left + favourites_width + 4, 56,
                                       std::max(150, buttons_[kAddFavourite]->sizeHint().width()),
                                       19);
}

void BrowserWindow::closeEvent(QCloseEvent* event) {
  // A window can get more than one close event; the flag keeps the closing values from being
  // recorded and Closing from being emitted twice. Recording comes first, so whoever handles
  // Closing finds BrowserHome and RestorePage already updated.
  if (!closed_) {
    closed_ = true;
    run_.RecordClose(session_->CurrentAddress(), address_box_->currentText());
    Q_EMIT Closing();
  }
  // Accepting the event lets the close go on, and WA_DeleteOnClose then deletes the window.
  event->accept();
}
