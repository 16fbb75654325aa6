/*
 * Builds the main, browser, queue and history menus and opens the windows behind their items. The
 * menus are made once, in the constructor, and their items are later found again by object name.
 * Work that needs no window goes to actions_; queue, upload and browser items go through links_,
 * and without its target such an item does nothing or tells the user. Converter, about, feedback
 * and history windows are created when their pointer is null and otherwise raised again, while the
 * options window is made anew at each opening.
 */
#include "menus/menu_window.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSystemTrayIcon>

#include "appearance/appearance.h"
#include "appearance/options_window.h"
#include "common/desktop_notice.h"
#include "common/user_prompts.h"
#include "common/window_placement.h"
#include "converter/conversion_notice.h"
#include "converter/converter_window.h"
#include "download/history_window.h"
#include "download/saved_files.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "menus/about_window.h"
#include "menus/feedback_window.h"
#include "menus/menus_log.h"
#include "queue/queue_window.h"
#include "settings/app_context.h"
#include "settings/settings_store.h"
#include "upload/upload_flow.h"

using namespace Qt::StringLiterals;

// The menus are built before the connections are made, because the tray icon is given main_menu_
// itself and the handlers look up items by name.
MenuWindow::MenuWindow(AppContext& context, MenuLinks links, QWidget* parent)
    : QWidget(parent), context_(context), links_(std::move(links)), actions_(context) {
  setObjectName(u"Form8"_s);
  setWindowTitle(u"Form8"_s);

  // Both "Abrir carpeta" items click this button instead of calling actions_ themselves, so
  // opening the folder hangs on this one connection.
  open_folder_button_ = new QPushButton(u"abrir carpeta"_s, this);
  open_folder_button_->setObjectName(u"Command1"_s);
  connect(open_folder_button_, &QPushButton::clicked, &actions_, &MenuActions::OpenDownloadFolder);

  BuildMainMenu();
  BuildBrowserMenu();
  BuildQueueMenu();
  BuildHistoryMenu();

  connect(&actions_, &MenuActions::QualityChosen, this,
          [this](const QString&, const QString& code) {
            ShowQualityMarks();
            Q_EMIT YouTubeQualityChosen(code);
          });
  if (context_.settings != nullptr) {
    // Covers changes of the setting made outside this menu. The result of Item is used untested,
    // so "repvideo" has to stay the name BuildMainMenu gives that action.
    connect(context_.settings, &SettingsStore::Changed, this, [this](SettingsStore::Key key) {
      if (key == SettingsStore::Key::kPlayWhileLoading)
        Item(u"repvideo")->setChecked(actions_.PlayWhileLoading());
    });
  }
  if (links_.queue != nullptr) {
    connect(links_.queue, &QueueWindow::QueueMenuRequested, this, &MenuWindow::PopupQueueMenu);
  }
  // Attached, the main menu is the tray icon's own: StatusNotifier hosts show it as a native
  // menu, and an XEmbed tray pops it up at the right button.
  if (links_.main_window != nullptr) {
    // The icon is found by its object name at this moment only: one created after this window
    // would not get the menu.
    if (auto* tray = links_.main_window->findChild<QSystemTrayIcon*>(u"TrayIcon"_s))
      tray->setContextMenu(main_menu_);
  }
}

MenuWindow::~MenuWindow() = default;

QAction* MenuWindow::AddItem(QMenu* menu, const char* name, const QString& caption,
                             std::function<void()> act) {
  QAction* item = menu->addAction(caption);
  // The name is the key Item searches by. findChild returns the first match, so two items with one
  // name would leave the second out of reach.
  item->setObjectName(QString::fromLatin1(name));
  // An item without `act` has no handler at all and simply carries its state, as "restaurarpagina"
  // does with its mark.
  if (act) connect(item, &QAction::triggered, this, std::move(act));
  return item;
}

QMenu* MenuWindow::AddSubMenu(QMenu* menu, const char* name, const QString& caption) {
  // The parent menu owns the submenu, which also keeps its items within reach of the search in
  // Item.
  auto* sub = new QMenu(caption, menu);
  sub->setObjectName(QString::fromLatin1(name));
  menu->addMenu(sub);
  return sub;
}

void MenuWindow::BuildMainMenu() {
  main_menu_ = new QMenu(u"&menu"_s, this);
  main_menu_->setObjectName(u"menumat"_s);

  QMenu* quality = AddSubMenu(main_menu_, "qualitiy", u"Calidad del video Youtube"_s);
  // In the order of QualityItems(), which the loop below walks with the same index; there must be
  // a caption for each entry.
  const QString quality_captions[] = {u"Normal"_s, u"Calidad  HQ"_s, u"Calidad HD"_s,
                                      u"Calidad 3gp (Movil)"_s};
  for (std::size_t i = 0; i < QualityItems().size(); ++i) {
    // The Latin-1 bytes made from the name below are temporary. They live until AddItem returns,
    // which is enough, as it copies them into a QString.
    const QualityItem& entry = QualityItems()[i];
    const QString name = entry.name.toString();
    QAction* item =
        AddItem(quality, name.toLatin1().constData(), quality_captions[i], [this, name] {
          // A click flips the mark; the choice decides where it stays.
          actions_.ChooseQuality(name);
          // A successful choice has already redrawn the marks through QualityChosen, but a refused
          // one emits nothing and needs this call to undo the flipped mark.
          ShowQualityMarks();
        });
    item->setCheckable(true);
    item->setEnabled(entry.choosable);
  }
  ShowQualityMarks();
  main_menu_->addSeparator();

  AddItem(main_menu_, "convervideo", u"Convertidor videos"_s, [this] { OpenConverter(); });
  AddItem(main_menu_, "abrelistsa", u"Abrir Lista de espera"_s, [this] { OpenQueue(); });
  main_menu_->addSeparator();
  AddItem(main_menu_, "subirvideo", u"Subir Video"_s, [this] { OpenUpload(); });
  main_menu_->addSeparator();
  AddItem(main_menu_, "abrir_carpeta", u"Abrir carpeta"_s,
          [this] { open_folder_button_->click(); });
  main_menu_->addSeparator();
  // A click runs two handlers. AddItem connects the toggle first and Qt calls slots in the order
  // of connection, so the second one below reads the setting after it has flipped. Without a
  // settings store the mark drops back to off.
  QAction* play = AddItem(main_menu_, "repvideo", u"Reproducir Video"_s,
                          [this] { actions_.TogglePlayWhileLoading(); });
  play->setCheckable(true);
  play->setChecked(actions_.PlayWhileLoading());
  // The mark follows the setting, whatever the click did to it.
  connect(play, &QAction::triggered, this,
          [this, play] { play->setChecked(actions_.PlayWhileLoading()); });
  main_menu_->addSeparator();
  AddItem(main_menu_, "opcionesmon", u"Opciones"_s, [this] { OpenOptions(); });
  main_menu_->addSeparator();
  AddItem(main_menu_, "ayuda", u"Ay&uda"_s, [this] { actions_.ShowHelp(); });
  AddItem(main_menu_, "acercade", u"&Acerca de"_s, [this] { OpenAbout(); });
  AddItem(main_menu_, "donation", u"Gracias por su donación al programa"_s,
          [this] { actions_.OpenDonationPage(); });
  AddItem(main_menu_, "envcoment", u"Enviar &comentarios"_s, [this] { OpenFeedback(); });
  main_menu_->addSeparator();
  QMenu* pages = AddSubMenu(main_menu_, "pagweb", u"Mis Paginas Web..."_s);
  // The first of each pair is both the object name and the argument of OpenMakerPage, so it has to
  // match a name that MakerPageSetting knows.
  const std::pair<const char*, QString> page_items[] = {
      {"paginainicio", u"Kelvaro"_s},
      {"perfyoutube", u"Youtube - Kelvaro"_s},
      {"hi5", u"Hi5 - Kelvaro"_s},
  };
  for (const auto& [name, caption] : page_items) {
    const QString item = QString::fromLatin1(name);
    AddItem(pages, name, caption, [this, item] { actions_.OpenMakerPage(item); });
  }
  main_menu_->addSeparator();
  AddItem(main_menu_, "historia", u"Historial de videos descargados"_s, [this] { OpenHistory(); });
  main_menu_->addSeparator();
  AddItem(main_menu_, "salirmat", u"&Salir"_s, [this] {
    if (links_.main_window != nullptr) links_.main_window->close();
  });
}

void MenuWindow::BuildBrowserMenu() {
  browser_menu_ = new QMenu(this);
  browser_menu_->setObjectName(u"menu2"_s);
  // Makes a handler that passes its own item name to the browser hook. The hook is read at the
  // click, not when the menu is built, so one set later through SetBrowserItemHook still works.
  const auto browser = [this](const char* name) {
    return [this, item = QString::fromLatin1(name)] {
      if (links_.browser_item) links_.browser_item(item);
    };
  };
  AddItem(browser_menu_, "guardapagfavoritos", u"Guardar pagina en Favoritos"_s,
          browser("guardapagfavoritos"));
  AddItem(browser_menu_, "favoritos", u"Favoritos"_s, browser("favoritos"));
  browser_menu_->addSeparator();
  AddItem(browser_menu_, "desclistespera", u"Descargar en Lista de espera..."_s,
          browser("desclistespera"))
      ->setEnabled(false);
  AddItem(browser_menu_, "avrirlist", u"Abrir Lista de espera"_s, [this] { OpenQueue(); });
  browser_menu_->addSeparator();
  AddItem(browser_menu_, "borrarfavoritos", u"Borrar todos los Favoritos"_s,
          browser("borrarfavoritos"));
  browser_menu_->addSeparator();
  // The site shortcuts; the browser fills it.
  AddSubMenu(browser_menu_, "webs", u"Paginas Web"_s);
  browser_menu_->addSeparator();
  // The restore flag: the mark is the state, the browser reads it.
  AddItem(browser_menu_, "restaurarpagina", u"Restaurar pagina que se abrio ultima vez"_s)
      ->setCheckable(true);
}

void MenuWindow::BuildQueueMenu() {
  queue_menu_ = new QMenu(this);
  queue_menu_->setObjectName(u"menu4"_s);
  // Each for the entries chosen in the queue's lists.
  const auto chosen = [this](void (QueueWindow::*act)()) {
    // Wraps a QueueWindow method as a menu handler. The queue is tested at each click, and without
    // one the click does nothing.
    return [this, act] {
      if (links_.queue != nullptr) (links_.queue->*act)();
    };
  };
  QAction* remove = AddItem(queue_menu_, "colaquitar", RuntimeText(RuntimeTextKey::kColaquitar),
                            chosen(&QueueWindow::RemoveChosen));
  QAction* retry =
      AddItem(queue_menu_, "colareintentar", RuntimeText(RuntimeTextKey::kColareintentar),
              chosen(&QueueWindow::RetryChosen));
  QAction* up = AddItem(queue_menu_, "colasubir", RuntimeText(RuntimeTextKey::kColasubir),
                        chosen(&QueueWindow::MoveChosenUp));
  QAction* down = AddItem(queue_menu_, "colabajar", RuntimeText(RuntimeTextKey::kColabajar),
                          chosen(&QueueWindow::MoveChosenDown));
  connect(queue_menu_, &QMenu::aboutToShow, this, [this, remove, retry, up, down] {
    // In the language chosen since the menu was built.
    remove->setText(RuntimeText(RuntimeTextKey::kColaquitar));
    retry->setText(RuntimeText(RuntimeTextKey::kColareintentar));
    up->setText(RuntimeText(RuntimeTextKey::kColasubir));
    down->setText(RuntimeText(RuntimeTextKey::kColabajar));
    // Worked out at each opening, because the chosen rows may have changed since the last. The -1
    // asks whether they can move up, the 1 whether they can move down. Without a queue all four
    // items are greyed.
    const QueueWindow* queue = links_.queue;
    remove->setEnabled(queue != nullptr && !queue->ChosenRows().isEmpty());
    retry->setEnabled(queue != nullptr && queue->CanRetryChosen());
    up->setEnabled(queue != nullptr && queue->CanMoveChosen(-1));
    down->setEnabled(queue != nullptr && queue->CanMoveChosen(1));
  });
  queue_menu_->addSeparator();
  AddItem(queue_menu_, "borrarlista", u"Borrar listas"_s, [this] {
    if (links_.queue != nullptr) links_.queue->ClearLists();
  });
  queue_menu_->addSeparator();
  AddItem(queue_menu_, "folderopen", u"Abrir carpeta"_s, [this] { open_folder_button_->click(); });
}

void MenuWindow::BuildHistoryMenu() {
  history_menu_ = new QMenu(this);
  history_menu_->setObjectName(u"menu5"_s);
  AddItem(history_menu_, "borrahisto", u"Borrar Historial"_s, [this] {
    // An existing history window does the clearing itself, so that its lists are emptied too;
    // without one ClearHistory is enough.
    if (history_ != nullptr) {
      history_->ClearHistoryAndLists();
    } else {
      ClearHistory();
    }
  });
}

// Ticks the chosen item and unticks the others, so one mark shows at a time. setChecked does not
// emit triggered, so the click handlers are not run again from here.
void MenuWindow::ShowQualityMarks() {
  for (const QualityItem& entry : QualityItems()) {
    if (QAction* item = Item(entry.name)) {
      item->setChecked(entry.name == actions_.ChosenQuality());
    }
  }
}

QMenu* MenuWindow::Menu(QStringView name) const {
  // Covers the top-level menus only: the name of a submenu, such as "webs", gives null.
  for (QMenu* menu : {main_menu_, browser_menu_, queue_menu_, history_menu_}) {
    if (menu->objectName() == name) return menu;
  }
  return nullptr;
}

// findChild searches through all levels, so items inside submenus, such as the quality entries,
// are found as well. An unknown name gives null.
QAction* MenuWindow::Item(QStringView name) const { return findChild<QAction*>(name.toString()); }

void MenuWindow::Load() { ApplyStartupTexts(nullptr, this); }

void MenuWindow::SetBrowserItemHook(std::function<void(const QString& item)> hook) {
  // Replaces any earlier hook; an empty one makes the browser items do nothing.
  links_.browser_item = std::move(hook);
}

QWidget* MenuWindow::Converter() const { return converter_; }
FeedbackWindow* MenuWindow::Feedback() const { return feedback_; }
AboutWindow* MenuWindow::About() const { return about_; }
HistoryWindow* MenuWindow::History() const { return history_; }

void MenuWindow::PopupMainMenu(QPoint global_position) {
  PopUpMenu(*main_menu_, global_position, links_.main_window);
}
void MenuWindow::PopupBrowserMenu(QPoint global_position) {
  PopUpMenu(*browser_menu_, global_position);
}
void MenuWindow::PopupQueueMenu(QPoint global_position) {
  PopUpMenu(*queue_menu_, global_position, links_.queue);
}
void MenuWindow::PopupHistoryMenu(QPoint global_position) {
  PopUpMenu(*history_menu_, global_position, history_);
}

// The parent of the options, about, feedback and history windows, which Qt deletes along with it.
// The converter, which hides the main window, is given this window as its parent instead.
QWidget* MenuWindow::Owner() { return links_.main_window != nullptr ? links_.main_window : this; }

// Serves new windows and open ones alike: show() alone would not bring forward a window that lies
// behind others.
void MenuWindow::RaiseOrOpen(QWidget* window) {
  window->show();
  window->raise();
  window->activateWindow();
}

void MenuWindow::ShowNotAvailable() {
  qCDebug(lcMenus) << "menu item not available here";
  if (context_.prompts != nullptr)
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kNodisponible));
}

void MenuWindow::OpenConverter() {
  if (converter_ == nullptr) {
    // A QPointer turns null when the main window is destroyed, so the callback, which runs later,
    // can test it before use.
    QPointer<QWidget> main_window = links_.main_window;
    // A fresh window at each opening: it is deleted once it has closed.
    converter_ = new ConverterWindow(
        context_,
        [main_window] {
          if (main_window != nullptr) main_window->show();
        },
        links_.appearance, this);
    // With a parent and without this flag the converter would be drawn inside this window instead
    // of standing on its own.
    converter_->setWindowFlag(Qt::Window);
    converter_->setAttribute(Qt::WA_DeleteOnClose);
    converter_->setWindowTitle(RuntimeText(RuntimeTextKey::kMenuvideo));
    // With converter_ as the context object the connection ends when the converter is deleted, so
    // the captured `window` is valid whenever the handler runs.
    connect(&converter_->Session(), &ConverterSession::BatchEnded, converter_,
            [this, window = converter_](int converted, const QString& output, int failed,
                                        const QString& error) {
              // The hook and the settings store are tested before NoticeDue, which needs the
              // stored wish along with the state of the converter window.
              if (context_.show_notice && context_.settings != nullptr &&
                  NoticeDue(context_.settings->NoticesWanted(), window->isVisible(),
                            window->isMinimized(), window->isActiveWindow())) {
                context_.show_notice(ConversionNotice(converted, output, failed, error));
              }
            });
  }
  // The converter is shown before the main window is hidden, so one of them is on screen
  // throughout. The callback handed over above brings the main window back.
  RaiseOrOpen(converter_);
  if (links_.main_window != nullptr) links_.main_window->hide();
}

void MenuWindow::OpenUpload() {
  if (links_.upload == nullptr) {
    ShowNotAvailable();
    return;
  }
  links_.upload->Open();
}

void MenuWindow::OpenQueue() {
  if (links_.queue == nullptr) {
    ShowNotAvailable();
    return;
  }
  links_.queue->Open();
}

void MenuWindow::OpenOptions() {
  if (links_.appearance == nullptr) {
    ShowNotAvailable();
    return;
  }
  // Application-modal, deleted when it closes.
  auto* options = new OptionsWindow(*links_.appearance, {}, Owner());
  options->Load();
  options->show();
}

void MenuWindow::OpenAbout() {
  // No Load step follows here, unlike for the feedback and history windows.
  if (about_ == nullptr) about_ = new AboutWindow(Owner());
  RaiseOrOpen(about_);
}

void MenuWindow::OpenFeedback() {
  // While a form is open a further click only raises it, and what was typed stays. The host is
  // looked up for a new window only, so an open one keeps the host it was made with.
  if (feedback_ == nullptr) {
    const QString host =
        LookUpHostSetting(context_.host_setting, u"hosts"_s, u"FeedbackSiteHost"_s);
    // The network is passed by reference, so context_.network must be set before this item is
    // used.
    feedback_ =
        new FeedbackWindow(context_.prompts, *context_.network, host, links_.appearance, Owner());
    feedback_->Load();
  }
  RaiseOrOpen(feedback_);
}

void MenuWindow::OpenHistory() {
  if (history_ == nullptr) {
    QPointer<QWidget> main_window = links_.main_window;
    history_ = new HistoryWindow(
        [main_window](const QString& address) {
          // Without a main window the address has nowhere to go and is dropped.
          if (main_window == nullptr) return;
          if (auto* text1 = main_window->findChild<QLineEdit*>(u"Text1"_s)) text1->setText(address);
        },
        Owner(), links_.appearance);
    // Connected where the window is created, so that each new history window can ask for its menu.
    connect(history_, &HistoryWindow::HistoryMenuRequested, this, &MenuWindow::PopupHistoryMenu);
    history_->Load();
  }
  RaiseOrOpen(history_);
}
