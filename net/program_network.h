#pragma once

#include <QNetworkAccessManager>

// Readies a network stack the way the program's own is: a fresh cookie jar, the proxy the
// environment names (SystemProxyFor) for anything Qt itself sends, and no redirect followed by
// Qt (the callers follow them, with their own checks).
void PrepareProgramNetwork(QNetworkAccessManager& network);

// The program's one network, which every request of the run shares: the manager with its one
// cookie jar, and the proxy rule. Requests themselves go through RawHttpRequest and
// ConnectionOpener, which ask the same rule once per request.
class ProgramNetwork {
 public:
  ProgramNetwork() { PrepareProgramNetwork(manager_); }
  ProgramNetwork(const ProgramNetwork&) = delete;
  ProgramNetwork& operator=(const ProgramNetwork&) = delete;

  QNetworkAccessManager& Manager() { return manager_; }

 private:
  QNetworkAccessManager manager_;
};
