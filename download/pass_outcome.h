#pragma once

// How a download pass ended; DownloadSession::PassEnded reports it once per pass.
enum class PassOutcome {
  kSaved,         // a file was saved under its final name
  kFailed,        // an error was shown (or there was no one to ask); nothing was saved
  kCancelled,     // the close request cancelled the pass, or the user gave no name to save under
  kNothingFound,  // no single video to fetch: none found on the page, or several, which the
                  // found-videos list then offers
};
