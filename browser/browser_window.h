#pragma once

#include <functional>
#include <memory>

#include <QPoint>
#include <QString>
#include <QWidget>

#include "browser/browser_session.h"

class Appearance;
class BrowserRun;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWebEngineProfile;
class QWebEngineView;
class UserPrompts;

// What the browser window needs from the rest of the program.
struct BrowserWindowServices {
  // Null: Qt dialogs over the browser window.
  UserPrompts* prompts = nullptr;
  QWebEngineProfile* profile = nullptr;
  // A page's new window, handed to the desktop's default browser.
  std::function<void(const QUrl& address)> open_outside;
  // "Descargar Video": the main window downloads the current address.
  std::function<void(const QString& address)> download;
  // "Descargar en Lista de espera...": the queue takes the address box's text.
  std::function<void(const QString& address)> queue;
  // "Abrir Lista de espera".
  std::function<void()> open_queue;
  // favori.dat.
  QString favourites_path;
  Appearance* appearance = nullptr;
};

// The browser window Form6 over a web view (WebBrowser1). Loaded anew at every opening, with an
// empty history and address list; what carries over lives in BrowserRun. The items of the
// browser menu menu2 reach the public slots below.
class BrowserWindow : public QWidget {
  Q_OBJECT

 public:
  BrowserWindow(BrowserRun& run, BrowserWindowServices services, QWidget* parent = nullptr);
  ~BrowserWindow() override;

  BrowserSession& Session() { return *session_; }
  QWebEngineView* View() const { return view_; }

  // Sends the view to `address` when it is an http or https address; false (and nothing
  // happens) for anything else.
  bool Navigate(const QString& address);

 public Q_SLOTS:
  // "Guardar pagina en Favoritos" and the button "Agregar a Favoritos".
  void SaveFavouritePage();
  // "Favoritos" and the button "Favoritos": fills and shows the favourites list.
  void ShowFavourites();
  // "Descargar en Lista de espera...": queues the address box's text.
  void QueueAddress();
  // "Abrir Lista de espera".
  void OpenQueue();
  // "Borrar todos los Favoritos".
  void DeleteAllFavourites();
  // "Restaurar pagina que se abrio ultima vez": toggles the check mark.
  void ToggleRestorePage();
  // An entry of "Paginas Web", by its item name (SiteShortcuts()).
  void OpenSiteShortcut(const QString& item_name);
  // A double click on entry `index` of the favourites list.
  void OpenFavourite(int index);

 Q_SIGNALS:
  // A right-button press on the window's free area: menu2 opens there.
  void BrowserMenuRequested(QPoint global_position);
  // The site check's verdict for the menu item "Descargar en Lista de espera...".
  void QueueItemEnabledChanged(bool enabled);
  // The window is closing (by the user or by a download request); it is deleted next.
  void Closing();

 protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void BuildControls();
  void ConnectView();
  void Go();
  // The page's own menu at `position` in the view, without the items that would do nothing.
  void ShowPageMenu(const QPoint& position);
  void DownloadVideo();
  void LayOut();
  UserPrompts& Prompts();

  BrowserRun& run_;
  BrowserWindowServices services_;
  std::unique_ptr<UserPrompts> own_prompts_;
  BrowserSession* session_ = nullptr;
  QWebEngineView* view_ = nullptr;
  QComboBox* address_box_ = nullptr;          // CboDir
  QLineEdit* current_address_box_ = nullptr;  // Text1
  QListWidget* favourites_list_ = nullptr;    // List1
  QLabel* status_label_ = nullptr;            // Label1
  QPushButton* buttons_[9] = {};
  bool closed_ = false;
};
