// Uploads one file through the upload session, as the window does, for run.sh to time against
// curl sending the same body to the same server.
//   bench_upload sink                       a server on 127.0.0.1 that reads each request body
//                                           whole and answers 201 Created; prints its port
//   bench_upload send <host> <file>         headless; exit 0 only when the upload succeeded
//   bench_upload window <host> <file>       through the shown upload window; prints how late a
//                                           50 ms timer of the window fired
// The end-of-reply timer is cut to 1 ms: its 10 s wait is the same for every size and is not
// the work being measured.

#include <algorithm>
#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QNetworkAccessManager>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "common/user_prompts.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "upload/upload_flow.h"
#include "upload/upload_session.h"

namespace {

constexpr int kTickMs = 50;

class SilentPrompts : public UserPrompts {
 public:
  void Message(const QString& text, const QString&, Icon) override { last = text; }
  Answer Question(const QString&, const QString&) override { return Answer::kCancel; }
  QString Input(const QString&, const QString&, const QString&) override { return {}; }
  QString last;
};

struct Program {
  explicit Program(const QString& host) {
    context.prompts = &prompts;
    context.settings = &settings;
    context.values = &values;
    context.network = &network;
    context.host_setting = [host](const QString& section, const QString& key) {
      if (key == u"UploadHost") return host;
      return QString();
    };
    values.SetAuthToken(QStringLiteral("bench-token"));
  }
  SilentPrompts prompts;
  SettingsStore settings;
  ProgramValues values;
  QNetworkAccessManager network;
  AppContext context;
};

void Fill(UploadSession& session, const QString& file) {
  session.SetTimings({10000, 1000, 1, 120000});
  session.LoggedIn(QStringLiteral("bench"));
  session.ShowChosenFile(file);
  session.SetTitle(QStringLiteral("Bench"));
  session.SetDescription(QStringLiteral("bench upload"));
  session.SetKeywords(QStringLiteral("bench"));
  session.ChooseCategory(QStringLiteral("Juego"));
}

int Outcome(const Program& program) {
  if (program.prompts.last.startsWith(QStringLiteral("Video Subido"))) return 0;
  std::fprintf(stderr, "bench_upload: %s\n", qPrintable(program.prompts.last));
  return 1;
}

int Sink() {
  QTcpServer server;
  if (!server.listen(QHostAddress::LocalHost, 0)) return 1;
  QObject::connect(&server, &QTcpServer::newConnection, [&] {
    while (QTcpSocket* socket = server.nextPendingConnection()) {
      auto head = std::make_shared<QByteArray>();
      auto left = std::make_shared<qint64>(-1);
      QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, head, left] {
        while (socket->bytesAvailable() > 0) {
          if (*left < 0) {
            *head += socket->read(64 * 1024);
            const qsizetype end = head->indexOf("\r\n\r\n");
            if (end < 0) continue;
            const QByteArray lower = head->left(end).toLower();
            const qsizetype at = lower.indexOf("content-length:");
            *left =
                at < 0
                    ? 0
                    : lower.mid(at + 15, lower.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            *left -= head->size() - end - 4;
            if (lower.contains("expect: 100-continue"))
              socket->write("HTTP/1.1 100 Continue\r\n\r\n");
          } else {
            *left -= socket->skip(std::min<qint64>(*left > 0 ? *left : 1, 4 << 20));
          }
          if (*left == 0) {
            const QByteArray body = "<entry><media:player url='http://bench/watch'/></entry>";
            socket->write("HTTP/1.1 201 Created\r\nConnection: close\r\nContent-Length: " +
                          QByteArray::number(body.size()) + "\r\n\r\n" + body);
            socket->disconnectFromHost();
            *left = -2;
            return;
          }
        }
      });
    }
  });
  std::printf("%d\n", server.serverPort());
  std::fflush(stdout);
  return QCoreApplication::exec();
}

int Send(const QString& host, const QString& file) {
  Program program(host);
  UploadSession session(program.context);
  Fill(session, file);
  QObject::connect(&program.values, &ProgramValues::Changed, [&] {
    if (session.CurrentState() == UploadSession::State::kEditing &&
        program.values.UploadInProgress().isEmpty())
      QCoreApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    session.StartUpload();
    if (session.CurrentState() == UploadSession::State::kEditing) QCoreApplication::quit();
  });
  QCoreApplication::exec();
  return Outcome(program);
}

int InWindow(const QString& host, const QString& file) {
  Program program(host);
  UploadFlow flow(program.context, {});
  Fill(flow.Session(), file);
  flow.Open();
  QList<double> late_ms;
  QElapsedTimer clock;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    late_ms.append(std::max(0.0, clock.nsecsElapsed() / 1e6 - kTickMs));
    clock.restart();
  });
  QObject::connect(&flow.Session(), &UploadSession::UploadEnded,
                   [] { QTimer::singleShot(0, QApplication::quit); });
  QTimer::singleShot(200, [&] {
    clock.start();
    tick.start(kTickMs);
    flow.Window()->findChild<QPushButton*>(QStringLiteral("Command1"))->click();
  });
  QApplication::exec();
  if (late_ms.isEmpty()) late_ms.append(0);
  std::sort(late_ms.begin(), late_ms.end());
  const double p99 = late_ms[std::min<qsizetype>(late_ms.size() - 1, late_ms.size() * 99 / 100)];
  std::printf("ticks %lld p50_late_ms %.1f p99_late_ms %.1f max_late_ms %.1f\n",
              static_cast<long long>(late_ms.size()), late_ms[late_ms.size() / 2], p99,
              late_ms.last());
  return Outcome(program);
}

}  // namespace

int main(int argc, char** argv) {
  const QString mode = argc >= 2 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == u"sink") {
    QCoreApplication app(argc, argv);
    return Sink();
  }
  if (mode == u"send" && argc == 4) {
    QCoreApplication app(argc, argv);
    return Send(app.arguments().at(2), app.arguments().at(3));
  }
  if (mode == u"window" && argc == 4) {
    QApplication app(argc, argv);
    return InWindow(app.arguments().at(2), app.arguments().at(3));
  }
  std::fprintf(stderr, "usage: bench_upload sink | send|window <host> <file>\n");
  return 2;
}
