#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTcpServer>

class QTcpSocket;

// An http proxy on 127.0.0.1 and a free port, living in the test's thread. It forwards
// absolute-form requests (rewritten to origin form, Proxy-Authorization taken out, as a proxy
// does) and CONNECT tunnels, to 127.0.0.1 only; anything else gets 502. Every request head it
// receives is recorded as it came, so a test sees what reached the proxy and, through its
// server, what reached the origin.
class TestProxy : public QObject {
  Q_OBJECT

 public:
  enum class Mode {
    kForward,
    kRefuse,   // 407 Proxy Authentication Required, then close
    kGarbage,  // bytes that are no HTTP answer, then close
  };

  explicit TestProxy(QObject* parent = nullptr);
  ~TestProxy() override;

  void SetMode(Mode mode) { mode_ = mode; }
  quint16 Port() const { return server_.serverPort(); }
  // "http://127.0.0.1:port", with "user:password@" when `credentials` are given.
  QString Address(const QString& credentials = {}) const;
  // The request heads received, request line through the blank line.
  const QList<QByteArray>& Heads() const { return heads_; }

 private:
  struct Link;
  void OnNewConnection();
  void OnClientData(Link* link);
  void Answer(Link* link, const QByteArray& head);
  void Pipe(QAbstractSocket* from, QAbstractSocket* to);

  QTcpServer server_;
  Mode mode_ = Mode::kForward;
  QList<QByteArray> heads_;
};

inline constexpr const char* kProxyVariables[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                                  "HTTPS_PROXY", "no_proxy",   "NO_PROXY"};

// Sets the proxy variables of this process for one test and puts the old ones back after it.
class ProxyEnvironment {
 public:
  ProxyEnvironment() {
    for (const char* name : kProxyVariables) {
      saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
      qunsetenv(name);
    }
  }
  ~ProxyEnvironment() {
    for (const Saved& one : saved_) {
      if (one.set) {
        qputenv(one.name, one.value);
      } else {
        qunsetenv(one.name);
      }
    }
  }
  ProxyEnvironment(const ProxyEnvironment&) = delete;
  ProxyEnvironment& operator=(const ProxyEnvironment&) = delete;

  void Set(const char* name, const QString& value) { qputenv(name, value.toUtf8()); }

 private:
  struct Saved {
    const char* name;
    QByteArray value;
    bool set;
  };
  QList<Saved> saved_;
};
