/*
 * Answers each proxy query of a prepared manager through SystemProxyFor, by the address asked for.
 */
#include "net/program_network.h"

#include <QNetworkCookieJar>
#include <QNetworkProxyFactory>

#include "net/system_proxy.h"

namespace {

class EnvironmentProxyFactory : public QNetworkProxyFactory {
 public:
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    return {SystemProxyFor(query.url())};
  }
};

}  // namespace

void PrepareProgramNetwork(QNetworkAccessManager& network) {
  // The manager takes ownership of the factory, and of the jar below.
  network.setProxyFactory(new EnvironmentProxyFactory);
  network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
  network.setCookieJar(new QNetworkCookieJar(&network));
}
