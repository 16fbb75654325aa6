#pragma once

// The opt-in watch of the clipboard: while it is on, a copied address of a known site is taken
// into the program. Off unless the user ticked it; kept in registro.ini.
bool ClipboardWatchOn();
// False when it could not be stored.
bool SetClipboardWatchOn(bool on);
