#pragma once

#include <functional>

#include <QObject>
#include <QPointer>
#include <QString>

#include "converter/converter_window.h"

class Appearance;
class HandOffChannel;
class QLineEdit;
class QWidget;
struct AppContext;

// What the receiver needs of the program around the main window.
struct SecondStartServices {
  // The program's parts (prompts, sounds, program values); outlives the receiver.
  AppContext* context = nullptr;
  // The skins the converter it opens wears; may be null.
  Appearance* appearance = nullptr;
  std::function<void()> show_upload;
  std::function<void()> show_upload_progress;
};

// The main window's receiving side of the single-instance hand-off: each text its channel
// receives is acted on at once, the same text twice too.
class SecondStartReceiver : public QObject {
  Q_OBJECT

 public:
  SecondStartReceiver(QWidget& main_window, SecondStartServices services);

  HandOffChannel* Channel() const { return channel_; }

  // The converter window a second start opened, if it is still open.
  ConverterWindow* Converter() const { return converter_; }

 private:
  void OnText(const QString& text);
  // True when the window had to be restored from minimised.
  bool BringToFront();
  ConverterWindow& OpenConverter();

  QWidget& main_window_;
  HandOffChannel* channel_ = nullptr;
  SecondStartServices services_;
  QPointer<ConverterWindow> converter_;
};

// The property name of the main program: its marker followed by its title.
QString MainInstanceName();

// The main window's load step of the hand-off: registers `main_window` (with its receiver,
// a child of the window) or, when a copy already runs, hands `command_line` to it. True when
// another copy runs: the caller then ends the program at once.
bool RegisterMainWindowOrHandOff(QWidget& main_window, const QString& command_line,
                                 SecondStartServices services);

// The test of every start before its first window: when a copy already runs, hand
// `command_line` over to it; true then, and the caller ends. The name stays free: only the main
// window takes it.
bool HandOffToRunningMainProgram(const QString& command_line);
