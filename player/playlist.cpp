/*
 * Keeps a list of media files or pictures in memory and mirrors it to an RSS file with Media RSS
 * elements. Filling the list from a folder replaces it and dropped files extend it; both end by
 * writing the whole file again from the head, entry and end blocks. A separate reader turns such
 * bytes back into items with address, duration and thumbnail.
 */
#include "player/playlist.h"

#include <QDir>
#include <QXmlStreamReader>

#include "common/safe_save.h"
#include "player/movie_address.h"

using namespace Qt::StringLiterals;

namespace {

constexpr char kLineEnd[] = "\r\n";
constexpr char kMediaRssNamespace[] = "http://search.yahoo.com/mrss/";
// Each picture of the slide show stays this long, in seconds.
constexpr int kPictureSeconds = 3;

QByteArray Attribute(const QString& value) {
  QString text = value;
  // The ampersand goes first: replaced later, it would hit the entities just made and turn "&lt;"
  // into "&amp;lt;".
  text.replace(u'&', QStringLiteral("&amp;"))
      .replace(u'<', QStringLiteral("&lt;"))
      .replace(u'>', QStringLiteral("&gt;"))
      .replace(u'"', QStringLiteral("&quot;"))
      .replace(u'\'', QStringLiteral("&apos;"));
  return text.toUtf8();
}

QString ExtensionOf(const QString& name) {
  const qsizetype dot = name.lastIndexOf(u'.');
  return dot < 0 ? QString() : name.mid(dot + 1);
}

}  // namespace

Playlist::Playlist(QString playlist_file, QString thumbnail_file)
    : playlist_file_(std::move(playlist_file)), thumbnail_file_(std::move(thumbnail_file)) {}

QStringList Playlist::Names() const {
  QStringList names;
  for (const Entry& entry : entries_) names.append(entry.name);
  return names;
}

QByteArray Playlist::HeadBlock() {
  return QByteArray("<rss version=\"2.0\" xmlns:media=\"") + kMediaRssNamespace + "\">" + kLineEnd +
         "<channel>" + kLineEnd;
}

QByteArray Playlist::EndBlock() { return "</channel></rss>"; }

QByteArray Playlist::EntryBlock(const Entry& entry) const {
  QByteArray block =
      QByteArray("<item>") + kLineEnd + "<media:content url=\"" + Attribute(entry.path);
  // The url value is still open here, so both branches begin with its closing quote.
  if (entry.kind == Kind::kPicture) {
    block += "\" duration=\"" + QByteArray::number(kPictureSeconds) + "\"/>" + kLineEnd;
  } else {
    block += QByteArray("\"/>") + kLineEnd;
    if (entry.thumbnail) {
      block += "<media:thumbnail url=\"" + Attribute(thumbnail_file_) + "\"/>" + kLineEnd;
    }
  }
  return block + "</item>" + kLineEnd;
}

QByteArray Playlist::FileBytes() const {
  // Every block goes through a line writer that adds a line end of its own.
  QByteArray bytes = HeadBlock() + kLineEnd;
  for (const Entry& entry : entries_) bytes += EntryBlock(entry) + kLineEnd;
  return bytes + EndBlock() + kLineEnd;
}

bool Playlist::Write() const { return SaveFileSafely(playlist_file_, FileBytes()); }

void Playlist::ShowFolder(const QString& folder, bool pictures) {
  entries_.clear();
  // QDir takes an empty path as the current directory, so an empty folder must not reach it; the
  // list then stays empty and is written that way.
  if (!folder.isEmpty()) {
    const QStringList patterns = pictures ? QStringList{u"*.jpg"_s, u"*.png"_s, u"*.gif"_s}
                                          : QStringList{u"*.flv"_s, u"*.mp4"_s, u"*.mp3"_s};
    const QDir dir(folder);
    for (const QString& pattern : patterns) {
      // Matched without regard to case and listed by name, as the old system's listing was.
      const QStringList names =
          dir.entryList({pattern}, QDir::Files | QDir::Hidden, QDir::Name | QDir::IgnoreCase);
      for (const QString& name : names) {
        // The flag follows the pattern and not the name, so "Song.MP3", matched without regard to
        // case, gets the thumbnail too.
        entries_.append({name, dir.filePath(name), pictures ? Kind::kPicture : Kind::kMedia,
                         pattern == u"*.mp3"});
      }
    }
  }
  Write();
}

void Playlist::AddDropped(const QStringList& paths) {
  for (const QString& path : paths) {
    const QString name = FileNameOf(path);
    const QString extension = ExtensionOf(name);
    // Compared with case, so "a.mp3" is taken and "a.MP3" skipped; a path already listed is added
    // again.
    if (extension != u"flv" && extension != u"mp4" && extension != u"mp3") continue;
    entries_.append({name, path, Kind::kMedia, extension == u"mp3"});
  }
  Write();
}

QList<PlaylistItem> ReadPlaylistFile(const QByteArray& bytes) {
  QList<PlaylistItem> items;
  QXmlStreamReader xml(bytes);
  // Malformed input also ends the loop, and the items read up to there are returned.
  while (!xml.atEnd()) {
    xml.readNext();
    if (!xml.isStartElement()) continue;
    // name() leaves out the prefix, so "content" below matches media:content; one that comes
    // before the first item is passed over.
    if (xml.name() == u"item") {
      items.append(PlaylistItem{});
    } else if (!items.isEmpty() && xml.name() == u"content") {
      items.last().url = xml.attributes().value(QStringLiteral("url")).toString();
      // A missing or non-numeric duration gives 0.
      items.last().duration_s = xml.attributes().value(QStringLiteral("duration")).toInt();
    } else if (!items.isEmpty() && xml.name() == u"thumbnail") {
      items.last().thumbnail = xml.attributes().value(QStringLiteral("url")).toString();
    }
  }
  return items;
}
