// The resumable upload of the service of today over TLS, for run_resumable.sh to time: the
// upload session (the logic the upload window runs) against the loopback stand-in of the
// service, uncut and cut, and curl sending the same bytes uncut to the same stand-in.
//   bench_resumable serve <folder> <cut_every_bytes>   makes a throwaway CA in <folder> (ca.pem)
//                                                      and serves; prints its port
//   bench_resumable send <port> <ca.pem> <file>        exit 0 only when the upload succeeded;
//                                                      prints the most a 50 ms timer of the
//                                                      session's thread was late, in ms
// The stand-in counts the bytes without checking them: the file is random.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "bench/upload/bench_resumable_common.h"
#include "tests/support/fake_upload_service.h"
#include "tests/support/test_http_server.h"

using namespace bench_upload;
using namespace Qt::StringLiterals;

namespace {

int Serve(const QString& folder, qint64 cut_every) {
  const ThrowawayCa ca = MakeThrowawayCa(folder);
  if (!ca.ok) return 1;
  FakeUploadService service(ca.server_tls);
  service.check_bytes = false;
  service.cut_every = cut_every;
  std::printf("%d\n", QUrl(service.Url(u"/"_s)).port());
  std::fflush(stdout);
  return QCoreApplication::exec();
}

int Send(const QString& port, const QString& ca_file, const QString& file) {
  Program program(QString{});
  PointAtStandIn(program, port, ca_file);
  UploadSession session(program.context);
  SignInAsStandIn(session);
  Fill(session, file);
  // The window's timers share this thread: how late they can be is how late this one is.
  QElapsedTimer clock;
  qint64 due = 0;
  qint64 worst_ms = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    worst_ms = qMax(worst_ms, now - due);
    due = now + 50;
  });
  QObject::connect(&program.values, &ProgramValues::Changed, [&] {
    if (session.CurrentState() == UploadSession::State::kEditing &&
        !program.values.UploadInProgress())
      QCoreApplication::quit();
  });
  QTimer::singleShot(0, [&] {
    clock.start();
    due = 50;
    tick.start(50);
    session.StartUpload();
    if (session.CurrentState() == UploadSession::State::kEditing && !session.Account().Restoring())
      QCoreApplication::quit();
  });
  QCoreApplication::exec();
  std::printf("%lld\n", static_cast<long long>(worst_ms));
  return Outcome(program);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  const QString mode = args.value(1);
  if (mode == u"serve" && argc == 4) return Serve(args.at(2), args.at(3).toLongLong());
  if (mode == u"send" && argc == 5) return Send(args.at(2), args.at(3), args.at(4));
  std::fprintf(stderr,
               "usage: bench_resumable serve <folder> <cut_every> | send <port> <ca> <file>\n");
  return 2;
}
