#pragma once

#include <QString>

// The address through which the player hands a file or a playlist to its media component:
// the movie's path, then a query of flash variables. The component reads the same address
// back, so what the old movie was told is what plays here.

// The part of `path` after its last "/" (or "\").
QString FileNameOf(const QString& path);

// A file name up to its last "."; the whole name when it has none.
QString TitleOf(const QString& file_name);

// A single file: movie + "?file=" + file + "&controlbar=over&tretching=fill".
QString SingleFileAddress(const QString& movie_path, const QString& file);

// The playlist file, started at entry `item` (0-based; -1 when no entry is chosen), the list
// repeating.
QString PlaylistAddress(const QString& movie_path, const QString& playlist_file,
                        const QString& item);

// The flash variables the component honours, read back from an address and the FlashVars
// text ("autostart=true").
struct MovieVariables {
  QString movie;  // the part before "?"
  QString file;
  int item = 0;
  bool repeat_list = false;
  bool autostart = false;
  bool controlbar_over = false;
  QString stretching;  // as passed; the picture keeps its shape whatever it says
};
MovieVariables ReadMovieVariables(const QString& address, const QString& flash_vars);
