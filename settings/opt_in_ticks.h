#pragma once

// Choices the user ticks on in the options window, off unless ticked; kept in registro.ini
// (conf.dat has no room for them) and read where they act, so a change takes effect at once.

// The watch of the clipboard: while it is on, a copied address of a known site is taken into
// the program.
bool ClipboardWatchOn();
// False when it could not be stored.
bool SetClipboardWatchOn(bool on);

// The subtitles of a video yt-dlp finds are saved beside it.
bool SubtitlesSavedOn();
// False when it could not be stored.
bool SetSubtitlesSavedOn(bool on);
