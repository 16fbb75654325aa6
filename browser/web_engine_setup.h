#pragma once

#include <functional>

#include <QString>
#include <QUrl>
#include <QWebEnginePage>

class QWebEngineProfile;

// Before QApplication is built: Chromium refuses to start as root with its sandbox, so the
// sandbox is switched off for root only; every other user keeps it.
void PrepareWebEngine();

// The browser's profile "dunmora": cookies and cache kept across runs in the per-user data
// folder; every download a page starts is refused (videos are fetched by the program's own
// downloader). Owned by `owner`.
QWebEngineProfile* NewBrowserProfile(QObject* owner);

// The page of the browser view. No page gets a permission (camera, microphone, location,
// notifications, screen capture, ...), and no pop-up opens inside the program: a page's request
// for a new window hands that window's address, when it is http or https, to `open_outside`
// (the desktop's default browser).
class GuardedWebPage : public QWebEnginePage {
  Q_OBJECT

 public:
  GuardedWebPage(QWebEngineProfile* profile, std::function<void(const QUrl&)> open_outside,
                 QObject* parent = nullptr);

 protected:
  QWebEnginePage* createWindow(WebWindowType type) override;
  void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message,
                                int line, const QString& source) override;

 private:
  std::function<void(const QUrl&)> open_outside_;
};
