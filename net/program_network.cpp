#include "net/program_network.h"

#include <QNetworkAccessManager>
#include <QNetworkCookieJar>
#include <QNetworkProxy>

void PrepareProgramNetwork(QNetworkAccessManager& network) {
  network.setProxy(QNetworkProxy(QNetworkProxy::NoProxy));
  network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  network.setCookieJar(new QNetworkCookieJar(&network));
}
