#include "browser/web_engine_setup.h"

#include <unistd.h>

#include <QCoreApplication>
#include <QWebEngineDownloadRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>

#include "browser/browser_sites.h"

namespace {

// Stands in for a new window only long enough to learn where it was going.
class NewWindowCatcher : public QWebEnginePage {
 public:
  NewWindowCatcher(QWebEngineProfile* profile, std::function<void(const QUrl&)> open_outside,
                   QObject* parent)
      : QWebEnginePage(profile, parent), open_outside_(std::move(open_outside)) {}

 protected:
  bool acceptNavigationRequest(const QUrl& url, NavigationType, bool is_main_frame) override {
    if (is_main_frame && !handed_) {
      handed_ = true;
      const QUrl address = NavigableAddress(url.toString(QUrl::FullyEncoded));
      if (!address.isEmpty() && open_outside_) open_outside_(address);
      deleteLater();
    }
    return false;
  }

 private:
  std::function<void(const QUrl&)> open_outside_;
  bool handed_ = false;
};

}  // namespace

void PrepareWebEngine() {
  QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
  if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
}

QWebEngineProfile* NewBrowserProfile(QObject* owner) {
  auto* profile = new QWebEngineProfile(QStringLiteral("dunmora"), owner);
  profile->setPersistentCookiesPolicy(QWebEngineProfile::AllowPersistentCookies);
  QObject::connect(profile, &QWebEngineProfile::downloadRequested, profile,
                   [](QWebEngineDownloadRequest* download) { download->cancel(); });
  // Scripts open no windows by themselves; a link the user follows into a new window still
  // reaches createWindow, which sends it outside.
  profile->settings()->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
  return profile;
}

GuardedWebPage::GuardedWebPage(QWebEngineProfile* profile,
                               std::function<void(const QUrl&)> open_outside, QObject* parent)
    : QWebEnginePage(profile, parent), open_outside_(std::move(open_outside)) {
  connect(this, &QWebEnginePage::featurePermissionRequested, this,
          [this](const QUrl& origin, Feature feature) {
            setFeaturePermission(origin, feature, PermissionDeniedByUser);
          });
}

QWebEnginePage* GuardedWebPage::createWindow(WebWindowType) {
  return new NewWindowCatcher(profile(), open_outside_, this);
}

void GuardedWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int,
                                              const QString&) {
  // The sites' own script messages are no concern of the program's users.
}
