#include "common/instance_hand_off.h"

#include <functional>
#include <memory>

#include <QByteArray>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QPointer>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QtEndian>

#ifdef Q_OS_LINUX
#include <sys/socket.h>
#endif
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace {

// How long a later copy tries to reach a running copy that holds the lock; a copy that is just
// starting may hold the lock a moment before it listens.
constexpr int kReachRunningCopyMs = 3000;
// How long the running copy waits for a whole message before it drops the connection.
constexpr int kReceiveMs = 5000;
constexpr char kAnswer = '\x06';

bool FromSameUser(QLocalSocket* socket) {
#ifdef Q_OS_LINUX
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (getsockopt(static_cast<int>(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer,
                 &size) != 0) {
    return false;
  }
  return peer.uid == geteuid();
#else
  return true;
#endif
}

// Holds the name for this copy: the lock, the listening socket, and the channel it feeds.
class HandOffServer : public QLocalServer {
 public:
  HandOffServer(QObject* parent, HandOffChannel* channel, std::unique_ptr<QLockFile> lock)
      : QLocalServer(parent), channel_(channel), lock_(std::move(lock)) {
    connect(this, &QLocalServer::newConnection, this, [this] {
      while (QLocalSocket* socket = nextPendingConnection()) Serve(socket);
    });
  }

 private:
  void Serve(QLocalSocket* socket) {
    // A copy being started hands its text over in a moment; more connections than that at once
    // are a flood, and each one held costs up to a whole message.
    if (held_ >= kHandOffMaxHeldConnections || !FromSameUser(socket)) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    ++held_;
    connect(socket, &QObject::destroyed, this, [this] { --held_; });
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    const auto drop = [socket] {
      socket->abort();
      socket->deleteLater();
    };
    QTimer::singleShot(kReceiveMs, socket, drop);
    auto received = std::make_shared<QByteArray>();
    // The socket keeps no more than a whole message waiting, and no more than that is read.
    socket->setReadBufferSize(4 + kHandOffMaxMessageBytes);
    connect(socket, &QLocalSocket::readyRead, socket, [this, socket, received, drop] {
      if (received->size() < 4) {
        received->append(socket->read(4 - received->size()));
        if (received->size() < 4) return;
        const qint32 announced = qFromBigEndian<qint32>(received->constData());
        if (announced < 0 || announced > kHandOffMaxMessageBytes) {
          drop();
          return;
        }
      }
      const qint32 length = qFromBigEndian<qint32>(received->constData());
      received->append(socket->read(4 + length - received->size()));
      if (received->size() < 4 + length) return;
      const QString text = QString::fromUtf8(received->mid(4, length));
      received->clear();
      socket->write(&kAnswer, 1);
      socket->flush();
      socket->disconnectFromServer();
      if (channel_ != nullptr) Q_EMIT channel_->messageReceived(text);
    });
  }

  int held_ = 0;
  QPointer<HandOffChannel> channel_;
  std::unique_ptr<QLockFile> lock_;
};

QByteArray Message(const QString& text) {
  const QByteArray bytes = text.toUtf8();
  QByteArray message(4, '\0');
  qToBigEndian<qint32>(static_cast<qint32>(bytes.size()), message.data());
  return message + bytes;
}

QString HandOffDesktop() {
  // A Wayland socket name is only unique within its runtime folder, which the path already
  // holds; an X display name is unique on the machine. ":0" and ":0.0" are one display.
  QString desktop = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (desktop.isEmpty()) {
    desktop = qEnvironmentVariable("DISPLAY");
    static const QRegularExpression kScreen(QStringLiteral("\\.\\d+$"));
    desktop.remove(kScreen);
  }
  if (desktop.isEmpty()) desktop = qEnvironmentVariable("XDG_SESSION_ID");
  return desktop;
}

qint64 UserId() {
#ifdef Q_OS_UNIX
  return static_cast<qint64>(geteuid());
#else
  return 0;
#endif
}

// Reaches the copy that holds `name` and hands it the text, or, when no copy holds it, gives
// the lock to `hold` (which may be empty: the lock is then let go).
std::optional<qint64> ReachOrHold(
    const QString& name, bool send_command_line, const QString& command_line,
    const std::function<void(const QString& path, std::unique_ptr<QLockFile>)>& hold) {
  const QString path = HandOffSocketPath(name);
  auto lock = std::make_unique<QLockFile>(path + QStringLiteral(".lock"));
  // A running copy keeps the lock however long it runs; only a dead one's lock is stale.
  lock->setStaleLockTime(0);

  const QDeadlineTimer deadline(kReachRunningCopyMs);
  for (;;) {
    if (lock->tryLock(0)) {
      if (hold) hold(path, std::move(lock));
      return std::nullopt;
    }
    qint64 pid = 0;
    lock->getLockInfo(&pid, nullptr, nullptr);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.waitForConnected(100)) {
      if (send_command_line) {
        socket.write(Message(command_line + u' '));
        socket.waitForBytesWritten(qMax<qint64>(1, deadline.remainingTime()));
        // The running copy answers once it holds the text.
        while (socket.bytesAvailable() == 0 && socket.waitForReadyRead(static_cast<int>(
                                                   qMax<qint64>(1, deadline.remainingTime())))) {
        }
      }
      return pid;
    }
    // A running copy that never answers: the text is lost, and this copy ends all the same.
    if (deadline.hasExpired()) return pid;
    QThread::msleep(20);
  }
}

}  // namespace

QString HandOffSocketPath(const QString& name) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  // Two desktops of one user share the runtime folder (and every user shares the temporary
  // one): the user and the desktop are part of the name. The title may hold any character;
  // the file name may not.
  return folder + u'/' +
         QString::fromLatin1(QUrl::toPercentEncoding(
             name.trimmed() + u'-' + QString::number(UserId()) + u'-' + HandOffDesktop()));
}

std::optional<qint64> RegisterOrHandOff(QObject* own_window, const QString& name,
                                        HandOffChannel* channel, bool send_command_line,
                                        const QString& command_line) {
  if (own_window == nullptr || name.trimmed().isEmpty()) return std::nullopt;
  return ReachOrHold(name, send_command_line, command_line,
                     [own_window, channel](const QString& path, std::unique_ptr<QLockFile> lock) {
                       auto* server = new HandOffServer(own_window, channel, std::move(lock));
                       server->setSocketOptions(QLocalServer::UserAccessOption);
                       // A socket file left by a copy that was killed would refuse the listen.
                       QLocalServer::removeServer(path);
                       server->listen(path);
                     });
}

std::optional<qint64> HandOffToRunningCopy(const QString& name, const QString& command_line) {
  if (name.trimmed().isEmpty()) return std::nullopt;
  // The lock goes back at once: this copy never takes the name.
  return ReachOrHold(name, true, command_line, {});
}
