// One copy of a program that uses the single-instance hand-off: it registers `name` or hands
// its command line (the remaining arguments joined by blanks) to the copy that holds it.
// Prints "primary" or "handed" and, while it holds the name, "received:<text>|" per text.
// A received "quit " ends it.
#include <cstdio>

#include <QCoreApplication>
#include <QObject>

#include "common/instance_hand_off.h"

class Box : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString text READ Text WRITE SetText NOTIFY TextChanged)

 public:
  QString Text() const { return text_; }
  void SetText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    Q_EMIT TextChanged(text);
  }

 Q_SIGNALS:
  void TextChanged(const QString& text);

 private:
  QString text_;
};

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  QObject window;
  Box box;
  QObject::connect(&box, &Box::TextChanged, [&](const QString& text) {
    if (text.isEmpty()) return;
    std::printf("received:%s|\n", text.toUtf8().constData());
    std::fflush(stdout);
    if (text == u"quit ") app.quit();
  });
  if (RegisterOrHandOff(&window, arguments.value(1), &box, true, arguments.mid(2).join(u' '))) {
    std::printf("handed\n");
    return 0;
  }
  std::printf("primary\n");
  std::fflush(stdout);
  return app.exec();
}

#include "hand_off_peer.moc"
