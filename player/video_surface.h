#pragma once

#include <functional>

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

#include "player/frame_converter.h"

// The picture of the playing medium, painted by this widget itself. A QVideoWidget is a
// native window on X11, which lies over every widget: the control bar could not cover it.
class VideoSurface : public QWidget {
 public:
  explicit VideoSurface(QWidget* parent = nullptr);
  // `picture`, when given, is `frame` converted already, at the size last wished for.
  void SetFrame(const QVideoFrame& frame, const QImage& picture = QImage());
  // Told the picture's size in device pixels whenever it changes, so frames can be converted
  // to it before they reach the window's thread.
  void SetPictureSizeWish(std::function<void(QSize)> wish) { wish_ = std::move(wish); }
  void SetAspectRatioMode(Qt::AspectRatioMode mode);

 protected:
  void hideEvent(QHideEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QVideoFrame frame_;
  FrameConverter converter_;
  // frame_ at the shown pixels, or null. Kept until the next frame or another size, since the
  // control bar's updates repaint the picture under it, often between two frames.
  QImage picture_;
  // What this widget converts into itself, kept apart so that its memory is reused.
  QImage own_;
  std::function<void(QSize)> wish_;
  QSize wished_;
  // Hidden, or in a minimised window: no size is wished for.
  bool hidden_ = true;
  Qt::AspectRatioMode mode_ = Qt::KeepAspectRatio;
};
