#pragma once

#include <optional>

#include <QString>

// How an extractor hands over to the engine.
enum class ExtractorEnd {
  kNothingFound,
  kStartTransfer,  // at once
  kDeferredStart,  // StartTransfer 1500 ms later
  kStreamRequest,  // GET VideoAddress on the second channel with stream_headers
  kRestart,        // page_address into PageAddress, then "Descargar" again
};

struct ExtractorOutcome {
  ExtractorEnd end = ExtractorEnd::kNothingFound;
  // What the run wrote, kept when a later step failed; nullopt where it wrote nothing, so the
  // window's value (the previous download's title, say) stays.
  std::optional<QString> video_address;
  std::optional<QString> video_title;
  // kStreamRequest: the header block, byte for byte (leading blanks of some lines included).
  QString stream_headers;
  // kRestart: the new page address, never the one this run was given.
  QString page_address;
};
