/*
 * Turns the connection's byte counts into the texts and the bar width of the progress window. Each
 * report updates amounts, percentage and bar and adds to the kilobytes since the last speed tick;
 * each tick turns that sum into a speed, from which the time left is worked out.
 */
#include "upload/upload_progress.h"

#include <cmath>

#include "common/format_time_left.h"

namespace {

// To the nearest whole number, halves to the even neighbour.
qint64 Rounded(double value) { return static_cast<qint64>(std::nearbyint(value)); }

qint64 WholePart(double value) { return static_cast<qint64>(std::floor(value)); }

}  // namespace

void UploadProgress::Begin() {
  first_progress_ = true;
  kb_since_tick_ = 0;
  sent_text_ = QStringLiteral("0 kb / 0 kb ");
  percent_text_ = QStringLiteral("100 %");
  bar_twips_ = 15;
  speed_text_ = QStringLiteral("0 kb/seg");
}

void UploadProgress::OnSendProgress(qint64 bytes_sent, qint64 bytes_waiting) {
  const double waiting_kb = static_cast<double>(bytes_waiting) / 1024.0;
  if (first_progress_) {
    total_kb_ = Rounded(waiting_kb);
    first_progress_ = false;
  }
  // The total is rounded while the waiting amount is not, which could show -1 kb at first.
  const qint64 sent_kb = std::max<qint64>(0, WholePart(total_kb_ - waiting_kb));
  sent_text_ = QString::number(sent_kb) + QStringLiteral(" kb / ") + QString::number(total_kb_) +
               QStringLiteral(" kb");
  remaining_kb_ = Rounded(waiting_kb);
  // A request of up to 512 bytes rounds to a total of 0, which must not be divided by.
  if (total_kb_ == 0) {
    bar_twips_ = 0;
    percent_text_ = QStringLiteral("0 %");
  } else {
    // With a total of 10 kb and 5120 bytes waiting, 5 kb are sent: 50 %, and a bar of 2017 twips
    // out of 4035.
    const double percent = 100.0 * static_cast<double>(sent_kb) / static_cast<double>(total_kb_);
    const qint64 width = WholePart(kBarTwips * percent / 100.0);
    bar_twips_ = width > 0 ? static_cast<int>(width) : 0;
    percent_text_ = QString::number(WholePart(percent)) + QStringLiteral(" %");
  }
  kb_since_tick_ = Rounded(static_cast<double>(kb_since_tick_) + bytes_sent / 1024.0);
}

void UploadProgress::OnSpeedTick() {
  // Ten seconds lie between ticks: 125 kb give 12.5, rounded to the even 12.
  speed_kbps_ = Rounded(kb_since_tick_ / 10.0);
  kb_since_tick_ = 0;
  speed_text_ = QString::number(speed_kbps_) + QStringLiteral(" kb/seg");
}

QString UploadProgress::TimeLeftText() const {
  // No speed gives 0 seconds; 1000 kb at 12 kb/seg give 83.
  const qint64 seconds = speed_kbps_ == 0 ? 0 : WholePart(double(remaining_kb_) / speed_kbps_);
  return FormatTimeLeft(static_cast<double>(seconds));
}
