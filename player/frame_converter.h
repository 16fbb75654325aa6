#pragma once

#include <QImage>
#include <QSize>
#include <QVideoFrame>

struct SwsContext;

// Decoded frames turned into RGB pictures of the size they are shown at, by libswscale: one
// pass that scales and converts with SIMD code, at the frame's own colour matrix and range.
// Not thread-safe; one per thread that converts.
class FrameConverter {
 public:
  FrameConverter() = default;
  ~FrameConverter();
  FrameConverter(const FrameConverter&) = delete;
  FrameConverter& operator=(const FrameConverter&) = delete;

  // The YUV layouts the decoders give; any other is left to Qt's own painting.
  static bool Converts(QVideoFrameFormat::PixelFormat format);

  // `frame` converted to `size` into `picture`, whose memory is reused when it has that size
  // and is not shared, else made anew. False for a format it does not convert or a frame
  // that cannot be read; `picture` is then unchanged.
  bool Convert(const QVideoFrame& frame, QSize size, QImage* picture);

 private:
  SwsContext* context_ = nullptr;
  // What context_ was made for.
  int source_format_ = -1;
  QSize source_size_;
  QSize target_size_;
  int colour_space_ = -1;
  bool full_range_ = false;
};
