#pragma once

class QComboBox;

// Disables the entries of the output type list (Combo1) that the installed ffmpeg cannot
// write, with the reason as their tooltip. The answer is asked once for the program's life,
// off this thread; until it is in, every entry stays as it is.
void MarkUnwritableTypes(QComboBox& box);
