#pragma once

// How a download pass ended; DownloadSession::PassEnded reports it once per pass.
enum class PassOutcome {
  kSaved,         // a file was saved under its final name
  kFailed,        // an error was shown; nothing was saved
  kCancelled,     // the close request (or the caller) cancelled the pass
  kNothingFound,  // the page held no video the program could find
};
