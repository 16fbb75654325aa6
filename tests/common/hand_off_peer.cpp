// One copy of a program that uses the single-instance hand-off: it registers `name` or hands
// its command line (the remaining arguments joined by blanks) to the copy that holds it.
// Prints "primary" or "handed" and, while it holds the name, "received:<text>|" per text.
// A received "quit " ends it.
#include <cstdio>

#include <QCoreApplication>
#include <QObject>

#include "common/instance_hand_off.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  QObject window;
  HandOffChannel channel;
  QObject::connect(&channel, &HandOffChannel::messageReceived, [&](const QString& text) {
    std::printf("received:%s|\n", text.toUtf8().constData());
    std::fflush(stdout);
    if (text == u"quit ") app.quit();
  });
  if (RegisterOrHandOff(&window, arguments.value(1), &channel, true, arguments.mid(2).join(u' '))) {
    std::printf("handed\n");
    return 0;
  }
  std::printf("primary\n");
  std::fflush(stdout);
  return app.exec();
}
