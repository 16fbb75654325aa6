#pragma once

#include <functional>

#include <QTimer>
#include <QWidget>

class QLabel;
struct AppContext;

// The splash, Form2: borderless, centred, off the task bar, with the animated loading label.
// 1500 ms after its load it hands over to the main window and closes.
class SplashWindow : public QWidget {
  Q_OBJECT

 public:
  SplashWindow(AppContext& context, std::function<void()> show_main_window,
               QWidget* parent = nullptr);

  // The load step: texts, the start steps (RunSplashLoadSteps) and the hand-over timer.
  void Load();

 private:
  void Animate();
  void HandOver();

  AppContext& context_;
  std::function<void()> show_main_window_;
  QLabel* loading_label_ = nullptr;  // Label5
  QTimer animation_timer_;           // Timer1
  QTimer hand_over_timer_;           // Timer2
};
