#pragma once

#include <QImage>
#include <QVideoFrame>
#include <QWidget>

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
  // The frame converted straight to `size`, sampling the planes at the shown pixels only: a
  // 1280x720 picture shown in 311x200 pixels costs a sixteenth of a whole conversion. Planar
  // and semi-planar 4:2:0 frames, what the decoders give; null for any other.
  QImage ScaledPicture(QSize size);

  QVideoFrame frame_;
  // frame_ as last converted, kept until the next frame or another size: the control bar's
  // updates repaint the picture under it, often between two frames.
  QImage picture_;
  Qt::AspectRatioMode mode_ = Qt::KeepAspectRatio;
};
