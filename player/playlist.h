#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

// The playlist of the playlist window (Form3): List1 holds the names, List2 the full paths,
// and efecto.xml the same entries as RSS with Media RSS items for the media component.
// efecto.xml is UTF-8 (the rule for XML without a declaration, and what Linux names are);
// every XML special character in a path is written as its entity.
class Playlist {
 public:
  enum class Kind { kMedia, kPicture };
  struct Entry {
    QString name;  // List1
    QString path;  // List2
    Kind kind = Kind::kMedia;
    bool thumbnail = false;  // an MP3 entry shows the picture beside it
  };

  // `playlist_file`: efecto.xml; `thumbnail_file`: the picture shown beside MP3 entries.
  Playlist(QString playlist_file, QString thumbnail_file);

  QString File() const { return playlist_file_; }
  const QList<Entry>& Entries() const { return entries_; }
  QStringList Names() const;

  // "Mis Videos" and "Reproducir carpeta" (`pictures` false: *.flv, *.mp4, *.mp3) and
  // "Visor de Imagenes" (`pictures` true: *.jpg, *.png, *.gif): the entries of `folder`,
  // pattern after pattern, replace the list. An empty folder (a cancelled browser) lists
  // nothing.
  void ShowFolder(const QString& folder, bool pictures);

  // Files dropped on the list: those whose extension is exactly "flv", "mp4" or "mp3" are added
  // after the entries already there.
  void AddDropped(const QStringList& paths);

  // The whole file for the current entries.
  QByteArray FileBytes() const;

  static QByteArray HeadBlock();
  static QByteArray EndBlock();
  QByteArray EntryBlock(const Entry& entry) const;

 private:
  bool Write() const;

  QString playlist_file_;
  QString thumbnail_file_;
  QList<Entry> entries_;
};

// One item of a playlist file as the media component reads it.
struct PlaylistItem {
  QString url;
  int duration_s = 0;  // pictures: how long each stays; 0 for media
  QString thumbnail;
};
QList<PlaylistItem> ReadPlaylistFile(const QByteArray& bytes);
