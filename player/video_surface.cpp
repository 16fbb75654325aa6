#include "player/video_surface.h"

#include <utility>
#include <vector>

#include <QPainter>

namespace {

// YCbCr to RGB, in 1/256 steps: R = y(Y - black) + rv V, G = ... - gu U - gv V, B = ... + bu U.
struct Coefficients {
  int black, y, rv, gu, gv, bu;
};

// What the decoder says of the frame; BT.601 when it says nothing, as for SD video.
Coefficients CoefficientsOf(const QVideoFrameFormat& format) {
  const bool full = format.colorRange() == QVideoFrameFormat::ColorRange_Full;
  if (format.colorSpace() == QVideoFrameFormat::ColorSpace_BT709)
    return full ? Coefficients{0, 256, 403, 48, 120, 475}
                : Coefficients{16, 298, 459, 55, 136, 541};
  return full ? Coefficients{0, 256, 359, 88, 183, 454} : Coefficients{16, 298, 409, 100, 208, 516};
}

}  // namespace

VideoSurface::VideoSurface(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void VideoSurface::SetFrame(const QVideoFrame& frame) {
  frame_ = frame;
  picture_ = QImage();
  update();
}

void VideoSurface::SetAspectRatioMode(Qt::AspectRatioMode mode) {
  mode_ = mode;
  update();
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
  if (picture_.size() != pixels) picture_ = ScaledPicture(pixels);
  if (!picture_.isNull()) {
    picture_.setDevicePixelRatio(ratio);
    painter.drawImage(target.topLeft(), picture_);
    return;
  }
  QVideoFrame::PaintOptions options;
  options.aspectRatioMode = mode_;
  options.backgroundColor = Qt::black;
  frame_.paint(&painter, rect(), options);
}

QImage VideoSurface::ScaledPicture(QSize size) {
  const QVideoFrameFormat::PixelFormat format = frame_.pixelFormat();
  const bool planar =
      format == QVideoFrameFormat::Format_YUV420P || format == QVideoFrameFormat::Format_YV12;
  if ((!planar && format != QVideoFrameFormat::Format_NV12) || size.isEmpty()) return {};
  if (!frame_.map(QVideoFrame::ReadOnly)) return {};
  const int source_width = frame_.width();
  const int source_height = frame_.height();
  const uchar* luma = frame_.bits(0);
  const int luma_stride = frame_.bytesPerLine(0);
  // U and V: two planes, or one plane of pairs.
  const uchar* u_plane = frame_.bits(1);
  const uchar* v_plane = planar ? frame_.bits(2) : frame_.bits(1) + 1;
  const int chroma_stride = frame_.bytesPerLine(1);
  const int chroma_step = planar ? 1 : 2;
  if (format == QVideoFrameFormat::Format_YV12) std::swap(u_plane, v_plane);
  const Coefficients k = CoefficientsOf(frame_.surfaceFormat());
  QImage picture(size, QImage::Format_RGB32);
  std::vector<int> columns(static_cast<size_t>(size.width()));
  for (int x = 0; x < size.width(); ++x)
    columns[static_cast<size_t>(x)] = static_cast<int>(qint64(x) * source_width / size.width());
  for (int y = 0; y < size.height(); ++y) {
    const int row = static_cast<int>(qint64(y) * source_height / size.height());
    const uchar* luma_row = luma + row * luma_stride;
    const uchar* u_row = u_plane + (row / 2) * chroma_stride;
    const uchar* v_row = v_plane + (row / 2) * chroma_stride;
    auto* out = reinterpret_cast<QRgb*>(picture.scanLine(y));
    for (int x = 0; x < size.width(); ++x) {
      const int column = columns[static_cast<size_t>(x)];
      const int chroma = (column / 2) * chroma_step;
      const int c = (luma_row[column] - k.black) * k.y + 128;
      const int d = u_row[chroma] - 128;
      const int e = v_row[chroma] - 128;
      out[x] =
          qRgb(qBound(0, (c + k.rv * e) >> 8, 255), qBound(0, (c - k.gu * d - k.gv * e) >> 8, 255),
               qBound(0, (c + k.bu * d) >> 8, 255));
    }
  }
  frame_.unmap();
  return picture;
}
