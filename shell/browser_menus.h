#pragma once

class BrowserLauncher;
class MenuWindow;
struct AppContext;

// Lets the menu window's browser menu (menu2) drive the open browser window and follow it: its
// items call the window's slots, "Paginas Web" lists the site shortcuts of sites.ini, the check
// marks and the queue item's state follow the browser, and a right button on the browser's free
// area pops the menu up.
void ConnectBrowserMenus(MenuWindow& menus, BrowserLauncher& browser, const AppContext& context);
