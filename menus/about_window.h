#pragma once

#include <QString>
#include <QTimer>
#include <QWidget>

#include "menus/credits_scroll.h"

class QLabel;
class QPlainTextEdit;

// Form9, the about window: borderless and black, a picture with the credits scrolling up
// through a grey box one pixel every 60 ms, over and over. A click on the picture (or Escape)
// closes it; each opening starts from below again.
class AboutWindow : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kStepMs = 60;

  // `credits`: lines separated by CR LF; the program's own credits when null.
  explicit AboutWindow(QWidget* parent = nullptr, const QString& credits = QString());

  // This program's credits: who made it and the free libraries it stands on.
  static QString DefaultCredits();

  // The box's font, the height H of the credits in it without word wrap (0 for an empty
  // text), and the scroll state.
  QFont ScrollFont() const;
  int TextHeight() const { return scroll_.TextHeight(); }
  const CreditsScroll& Scroll() const { return scroll_; }
  // The rectangle the last tick drew the credits into, in pixels of the box.
  QRect DrawnRect() const { return drawn_; }
  QWidget* ScrollBox() const { return credits_view_; }

  // What Timer1 does each 60 ms: draw at the current place, then move up.
  void Tick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  QLabel* picture_ = nullptr;               // Image1
  QWidget* credits_view_ = nullptr;         // picScroll
  QPlainTextEdit* credits_text_ = nullptr;  // Text1
  QTimer scroll_timer_;                     // Timer1
  CreditsScroll scroll_{QSize(), 0};
  QRect drawn_;
  bool centred_ = false;
};
