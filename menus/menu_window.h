#pragma once

#include <functional>

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringView>
#include <QWidget>

#include "menus/menu_actions.h"

class AboutWindow;
class Appearance;
class ConverterWindow;
class FeedbackWindow;
class HistoryWindow;
class QAction;
class QMenu;
class QPushButton;
class QueueWindow;
class UploadFlow;
struct AppContext;

// The windows the menus open or act on; any of them may be missing (in tests).
struct MenuLinks {
  // Form1: hidden while the converter is open, closed by "&Salir"; the history puts an address
  // back into its Text1.
  QWidget* main_window = nullptr;
  Appearance* appearance = nullptr;
  QueueWindow* queue = nullptr;
  UploadFlow* upload = nullptr;
  // The browser menu's items (by item name) until the browser window takes them over.
  std::function<void(const QString& item)> browser_item;
};

// The menu window Form8: never shown, it holds the four menus other windows pop up (the main
// menu "menumat", the browser's "menu2", the queue's "menu4", the history's "menu5") and the
// hidden "abrir carpeta" button. Items and sub-menus carry their historic names as
// objectName(); the rules behind them are MenuActions.
class MenuWindow : public QWidget {
  Q_OBJECT

 public:
  MenuWindow(AppContext& context, MenuLinks links, QWidget* parent = nullptr);
  ~MenuWindow() override;

  MenuActions& Actions() { return actions_; }
  // "menumat", "menu2", "menu4" or "menu5"; null for another name.
  QMenu* Menu(QStringView name) const;
  // The item or sub-menu entry of that name.
  QAction* Item(QStringView name) const;

  // The captions of every menu in the program's language (ApplyStartupTexts).
  void Load();
  void SetBrowserItemHook(std::function<void(const QString& item)> hook);

  // The windows the items open, opened as their items open them.
  QWidget* Converter() const;
  FeedbackWindow* Feedback() const;
  AboutWindow* About() const;
  HistoryWindow* History() const;

 public Q_SLOTS:
  void PopupMainMenu(QPoint global_position);
  void PopupBrowserMenu(QPoint global_position);
  void PopupQueueMenu(QPoint global_position);
  void PopupHistoryMenu(QPoint global_position);

  void OpenConverter();
  void OpenUpload();
  void OpenQueue();
  void OpenOptions();
  void OpenAbout();
  void OpenFeedback();
  void OpenHistory();

 Q_SIGNALS:
  // The quality choice gave YouTubeQuality a new code.
  void YouTubeQualityChosen(const QString& youtube_quality);

 private:
  void BuildMainMenu();
  void BuildBrowserMenu();
  void BuildQueueMenu();
  void BuildHistoryMenu();
  QAction* AddItem(QMenu* menu, const char* name, const QString& caption,
                   std::function<void()> act = {});
  QMenu* AddSubMenu(QMenu* menu, const char* name, const QString& caption);
  void ShowQualityMarks();
  void ShowNotAvailable();
  void RaiseOrOpen(QWidget* window);
  // Where the auxiliary windows hang: the main window when there is one.
  QWidget* Owner();

  AppContext& context_;
  MenuLinks links_;
  MenuActions actions_;
  QPushButton* open_folder_button_ = nullptr;  // Command1
  QMenu* main_menu_ = nullptr;                 // menumat
  QMenu* browser_menu_ = nullptr;              // menu2
  QMenu* queue_menu_ = nullptr;                // menu4
  QMenu* history_menu_ = nullptr;              // menu5
  QPointer<ConverterWindow> converter_;
  QPointer<FeedbackWindow> feedback_;
  QPointer<AboutWindow> about_;
  QPointer<HistoryWindow> history_;
};
