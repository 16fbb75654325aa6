#pragma once

#include <QString>

// The figures of the progress window Form10 during one upload, from the connection's progress
// reports and the two display timers. All sizes are 64-bit: a request may exceed 4 GiB.
class UploadProgress {
 public:
  // Width of the full bar, in twips.
  static constexpr int kBarTwips = 4035;

  // The start of an upload: the texts are those of a new progress window, and the next report
  // fixes the total. The speed of the previous upload stays, unseen, until the first speed
  // tick of this one.
  void Begin();

  // One report of the connection: bytes that left since the previous report, bytes of the
  // whole request still waiting to leave.
  void OnSendProgress(qint64 bytes_sent, qint64 bytes_waiting);
  // Every 10 s while sending.
  void OnSpeedTick();
  // The queue has drained.
  void OnSendComplete() { kb_since_tick_ = 0; }

  // SkinLabel1, Label1, Shape2's width, SkinLabel2; the texts they hold at load before any
  // report.
  QString SentText() const { return sent_text_; }
  QString PercentText() const { return percent_text_; }
  int BarTwips() const { return bar_twips_; }
  QString SpeedText() const { return speed_text_; }
  // What a tick of the time-left timer shows in SkinLabel3.
  QString TimeLeftText() const;

  qint64 TotalKb() const { return total_kb_; }
  qint64 RemainingKb() const { return remaining_kb_; }
  qint64 SpeedKbps() const { return speed_kbps_; }

 private:
  bool first_progress_ = true;
  qint64 total_kb_ = 0;
  qint64 kb_since_tick_ = 0;
  qint64 remaining_kb_ = 0;
  qint64 speed_kbps_ = 0;
  QString sent_text_ = QStringLiteral("0 kb / 0 kb ");
  QString percent_text_ = QStringLiteral("100 %");
  int bar_twips_ = 15;
  QString speed_text_ = QStringLiteral("0 kb/seg");
};
