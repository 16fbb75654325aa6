#include "player/frame_converter.h"

#include <cstdlib>
#include <utility>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// libswscale's name of a Qt layout; AV_PIX_FMT_NONE for the ones it is not given. YV12 is
// I420 with its chroma planes swapped, which the caller undoes.
AVPixelFormat SourceFormat(QVideoFrameFormat::PixelFormat format) {
  switch (format) {
    case QVideoFrameFormat::Format_YUV420P:
    case QVideoFrameFormat::Format_YV12:
      return AV_PIX_FMT_YUV420P;
    case QVideoFrameFormat::Format_NV12:
      return AV_PIX_FMT_NV12;
    case QVideoFrameFormat::Format_NV21:
      return AV_PIX_FMT_NV21;
    case QVideoFrameFormat::Format_YUV422P:
      return AV_PIX_FMT_YUV422P;
    case QVideoFrameFormat::Format_YUYV:
      return AV_PIX_FMT_YUYV422;
    case QVideoFrameFormat::Format_UYVY:
      return AV_PIX_FMT_UYVY422;
    case QVideoFrameFormat::Format_YUV420P10:
      return AV_PIX_FMT_YUV420P10LE;
    case QVideoFrameFormat::Format_P010:
      return AV_PIX_FMT_P010LE;
    default:
      return AV_PIX_FMT_NONE;
  }
}

// libswscale takes twice as long for an odd width, so a picture of an odd width is made one
// column wider, which is never shown.
int EvenWidth(QSize size) { return (size.width() + 1) & ~1; }

// A picture of `size` whose rows start on 16 bytes and hold one column more than an odd
// width: libswscale stores with aligned SIMD then, and writes the even width.
QImage PaddedPicture(QSize size) {
  const qsizetype stride = (qsizetype(EvenWidth(size)) * 4 + 15) & ~qsizetype(15);
  auto* memory = static_cast<uchar*>(std::aligned_alloc(16, size_t(stride * size.height())));
  if (memory == nullptr) return {};
  return QImage(
      memory, size.width(), size.height(), stride, QImage::Format_RGB32,
      [](void* block) { std::free(block); }, memory);
}

// QImage::Format_RGB32 is 0xffRRGGBB in a native 32-bit word.
constexpr AVPixelFormat kTargetFormat =
    Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? AV_PIX_FMT_BGRA : AV_PIX_FMT_ARGB;

// What the decoder says of the frame; BT.601 when it says nothing, as for SD video.
int ColourSpaceOf(QVideoFrameFormat::ColorSpace space) {
  switch (space) {
    case QVideoFrameFormat::ColorSpace_BT709:
      return SWS_CS_ITU709;
    case QVideoFrameFormat::ColorSpace_BT2020:
      return SWS_CS_BT2020;
    default:
      return SWS_CS_ITU601;
  }
}

}  // namespace

FrameConverter::~FrameConverter() { sws_freeContext(context_); }

bool FrameConverter::Converts(QVideoFrameFormat::PixelFormat format) {
  return SourceFormat(format) != AV_PIX_FMT_NONE;
}

bool FrameConverter::Convert(const QVideoFrame& frame, QSize size, QImage* picture) {
  const AVPixelFormat source_format = SourceFormat(frame.pixelFormat());
  if (source_format == AV_PIX_FMT_NONE || size.isEmpty() || frame.size().isEmpty()) return false;
  const QVideoFrameFormat surface = frame.surfaceFormat();
  const int colour_space = ColourSpaceOf(surface.colorSpace());
  const bool full_range = surface.colorRange() == QVideoFrameFormat::ColorRange_Full;
  if (context_ == nullptr || source_format != source_format_ || frame.size() != source_size_ ||
      size != target_size_) {
    sws_freeContext(context_);
    // Bilinear, made once per size. Below half the frame's width the full filter reads
    // several source pixels for each one shown and cost as much as decoding a 720p film in
    // the small window; the fast one reads two.
    const int flags = size.width() * 2 <= frame.width() ? SWS_FAST_BILINEAR : SWS_BILINEAR;
    context_ = sws_getContext(frame.width(), frame.height(), source_format, EvenWidth(size),
                              size.height(), kTargetFormat, flags, nullptr, nullptr, nullptr);
    source_format_ = source_format;
    source_size_ = frame.size();
    target_size_ = size;
    colour_space_ = -1;
  }
  if (context_ == nullptr) return false;
  if (colour_space != colour_space_ || full_range != full_range_) {
    // Into full-range RGB, brightness 0, contrast and saturation 1 (16.16 fixed point).
    sws_setColorspaceDetails(context_, sws_getCoefficients(colour_space), full_range ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    colour_space_ = colour_space;
    full_range_ = full_range;
  }
  QVideoFrame mapped = frame;
  if (!mapped.map(QVideoFrame::ReadOnly)) return false;
  const uint8_t* planes[4] = {};
  int strides[4] = {};
  for (int plane = 0; plane < mapped.planeCount() && plane < 4; ++plane) {
    planes[plane] = mapped.bits(plane);
    strides[plane] = mapped.bytesPerLine(plane);
  }
  if (mapped.pixelFormat() == QVideoFrameFormat::Format_YV12) {
    std::swap(planes[1], planes[2]);
    std::swap(strides[1], strides[2]);
  }
  if (picture->size() != size || picture->format() != QImage::Format_RGB32 ||
      picture->bytesPerLine() % 16 != 0 || !picture->isDetached()) {
    QImage fresh = PaddedPicture(size);
    if (fresh.isNull()) {
      mapped.unmap();
      return false;
    }
    *picture = std::move(fresh);
  }
  uint8_t* target[4] = {picture->bits()};
  const int target_strides[4] = {static_cast<int>(picture->bytesPerLine())};
  const int rows = sws_scale(context_, planes, strides, 0, frame.height(), target, target_strides);
  mapped.unmap();
  return rows > 0;
}
