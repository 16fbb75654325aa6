#include "player/video_surface.h"

#include <QPainter>

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::SetFrame(const QVideoFrame& frame, const QImage& picture) {
  frame_ = frame;
  picture_ = picture;
  // Painted now: an update() is served on a later turn of the loop, and on X11 two frames
  // often met in one paint, which lost one frame in five of a 1080p film.
  repaint();
}

void VideoSurface::SetAspectRatioMode(Qt::AspectRatioMode mode) {
  mode_ = mode;
  update();
}

void VideoSurface::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // Nothing shown, nothing converted for it, even where the platform still has it painted.
  hidden_ = true;
  wished_ = QSize();
  if (wish_) wish_(QSize());
}

void VideoSurface::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The next paint wishes again.
  hidden_ = false;
}

void VideoSurface::paintEvent(QPaintEvent* event) {
  Q_UNUSED(event);
  QPainter painter(this);
  if (!frame_.isValid()) {
    painter.fillRect(rect(), Qt::black);
    return;
  }
  QSize shown = frame_.size();
  shown.scale(size(), mode_);
  const QRect target(QPoint((width() - shown.width()) / 2, (height() - shown.height()) / 2), shown);
  // Only the bands beside the picture: a whole fill per frame costs as much as the picture.
  if (target != rect()) {
    painter.setClipRegion(QRegion(rect()).subtracted(target));
    painter.fillRect(rect(), Qt::black);
    painter.setClipping(false);
  }
  // Converted at the screen's own pixels, so a scaled desktop gets a sharp picture.
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = (QSizeF(target.size()) * ratio).toSize();
  if (!hidden_ && pixels != wished_) {
    wished_ = pixels;
    if (wish_) wish_(pixels);
  }
  // Converted here only until frames come at the new size.
  if (picture_.size() != pixels) {
    picture_ = QImage();
    if (converter_.Convert(frame_, pixels, &own_)) picture_ = own_;
  }
  if (!picture_.isNull()) {
    // At the screen's pixels already: drawn unscaled, in the target's device pixels.
    painter.drawImage(QRectF(target), picture_);
    return;
  }
  QVideoFrame::PaintOptions options;
  options.aspectRatioMode = mode_;
  options.backgroundColor = Qt::black;
  frame_.paint(&painter, rect(), options);
}
