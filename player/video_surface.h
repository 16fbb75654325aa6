#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

#include "player/frame_converter.h"

// The picture of the playing medium, painted by this widget itself. A QVideoWidget is a
// native window on X11, which lies over every widget: the control bar could not cover it.
class VideoSurface : public QWidget {
 public:
  explicit VideoSurface(QWidget* parent = nullptr);
  void SetFrame(const QVideoFrame& frame);
  void SetAspectRatioMode(Qt::AspectRatioMode mode);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QVideoFrame frame_;
  FrameConverter converter_;
  // frame_ converted straight to the shown pixels, `converted_` in its top left. Kept until
  // the next frame or another size, since the control bar's updates repaint the picture under
  // it, often between two frames; its memory is reused from frame to frame.
  QImage picture_;
  QSize converted_;
  Qt::AspectRatioMode mode_ = Qt::KeepAspectRatio;
};
