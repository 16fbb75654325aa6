/*
 * Wires a browser menu and the browser launcher together in both directions. Item clicks reach the
 * browser window through the hook and the triggered connections, while the launcher's signals set
 * the restore mark, enable the queue item and pop up the menu. The window is asked for at each
 * click because there may be none, and then the click does nothing.
 */
#include "shell/browser_menus.h"

#include <QAction>
#include <QMenu>
#include <QSignalBlocker>

#include "browser/browser_launcher.h"
#include "browser/browser_sites.h"
#include "menus/menu_window.h"
#include "settings/app_context.h"

void ConnectBrowserMenus(MenuWindow& menus, BrowserLauncher& browser, const AppContext& context) {
  // The hook holds a reference to browser, so browser must outlive any call of it.
  menus.SetBrowserItemHook([&browser](const QString& item) {
    BrowserWindow* window = browser.Window();
    if (window == nullptr) return;
    if (item == u"guardapagfavoritos") {
      window->SaveFavouritePage();
    } else if (item == u"favoritos") {
      window->ShowFavourites();
    } else if (item == u"desclistespera") {
      window->QueueAddress();
    } else if (item == u"borrarfavoritos") {
      window->DeleteAllFavourites();
    }
  });

  if (auto* webs = menus.findChild<QMenu*>(QStringLiteral("webs"))) {
    for (const SiteShortcut& shortcut : SiteShortcuts(context.host_setting)) {
      QAction* item = webs->addAction(shortcut.caption);
      item->setObjectName(shortcut.name);
      // The name is copied because shortcut ends with its loop pass, before a click can come.
      QObject::connect(item, &QAction::triggered, &browser, [&browser, name = shortcut.name] {
        if (BrowserWindow* window = browser.Window()) window->OpenSiteShortcut(name);
      });
    }
  }

  if (QAction* restore = menus.Item(u"restaurarpagina")) {
    QObject::connect(restore, &QAction::triggered, &browser, [&browser] {
      if (BrowserWindow* window = browser.Window()) window->ToggleRestorePage();
    });
    QObject::connect(&browser, &BrowserLauncher::RestoreMarkChanged, restore,
                     [restore](bool checked) {
                       // Mirroring the browser's mark must not be announced as a toggle of the
                       // item.
                       const QSignalBlocker quiet(restore);
                       restore->setChecked(checked);
                     });
  }
  if (QAction* queue_item = menus.Item(u"desclistespera")) {
    QObject::connect(&browser, &BrowserLauncher::QueueItemEnabledChanged, queue_item,
                     &QAction::setEnabled);
  }
  QObject::connect(&browser, &BrowserLauncher::BrowserMenuRequested, &menus,
                   &MenuWindow::PopupBrowserMenu);
}
