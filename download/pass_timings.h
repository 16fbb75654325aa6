#pragma once

#include <QList>

// The fixed waits of a download pass, in ms. The program runs with these; tests build their
// sessions with short ones.
struct PassTimings {
  int deferred_start_ms = 1500;           // Timer2: an extractor's start "a moment later"
  int play_while_loading_ms = 6000;       // Timer1: the player opens on the file being fetched
  int extractor_fetch_limit_ms = 30'000;  // an extractor's second request gives up
  int speed_sample_ms = 10'000;           // Timer3: one speed sample
  int speed_display_ms = 1000;            // Timer4: the speed shown
  // Before each retry of a cut transfer, counted anew after a retry that brought bytes: the
  // first goes out at once.
  QList<int> resume_delays_ms{0, 1000, 2000};
  int ytdlp_info_limit_ms = 60'000;      // yt-dlp's search for a page's media
  int ytdlp_silence_limit_ms = 120'000;  // yt-dlp's own download falls silent
};
