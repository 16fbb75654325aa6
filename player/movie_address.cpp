/*
 * Builds the movie address for a single file or a playlist and reads such an address back into
 * MovieVariables. The two directions must agree: FileValue encodes the file name on the way out,
 * and ReadPairs decodes each value only after splitting at "&" and "=", so an encoded "&" in a
 * name does not cut it.
 */
#include "player/movie_address.h"

#include <QUrl>

namespace {

// Percent-encoded as a query value, "/" and ":" left as they are, so that a name with "&",
// "#", "%" or "+" reaches the component unchanged.
QString FileValue(QString file) {
  // Done before the encoding, which would turn a backslash into "%5C": "C:\a&b.flv" becomes
  // "C:/a%26b.flv".
  file.replace(u'\\', u'/');
  return QString::fromLatin1(QUrl::toPercentEncoding(file, "/:"));
}

QString MoviePart(QString movie_path) { return movie_path.replace(u'\\', u'/'); }

void ReadPairs(const QString& text, MovieVariables& variables) {
  for (const QString& pair : text.split(u'&', Qt::SkipEmptyParts)) {
    // Without "=" the index is -1, so left() gives the whole text as the key and the value stays
    // empty.
    const qsizetype equals = pair.indexOf(u'=');
    const QString key = pair.left(equals);
    const QString value =
        equals < 0 ? QString() : QUrl::fromPercentEncoding(pair.mid(equals + 1).toUtf8());
    if (key == u"file") {
      variables.file = value;
    } else if (key == u"item") {
      // Text that is not a number gives 0, the first entry; "-1" passes through as it is.
      variables.item = value.toInt();
    } else if (key == u"repeat") {
      variables.repeat_list = value == u"list";
    } else if (key == u"autostart") {
      variables.autostart = value == u"true";
    } else if (key == u"controlbar") {
      variables.controlbar_over = value == u"over";
    } else if (key == u"tretching" || key == u"stretching") {
      variables.stretching = value;
    }
  }
}

}  // namespace

QString FileNameOf(const QString& path) {
  // With neither separator both searches give -1, and mid(0) returns the whole path.
  const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
  return path.mid(cut + 1);
}

QString TitleOf(const QString& file_name) {
  const qsizetype dot = file_name.lastIndexOf(u'.');
  return dot < 0 ? file_name : file_name.left(dot);
}

QString SingleFileAddress(const QString& movie_path, const QString& file) {
  return MoviePart(movie_path) + QStringLiteral("?file=") + FileValue(file) +
         QStringLiteral("&controlbar=over&tretching=fill");
}

QString PlaylistAddress(const QString& movie_path, const QString& playlist_file,
                        const QString& item) {
  return MoviePart(movie_path) + QStringLiteral("?file=") + FileValue(playlist_file) +
         QStringLiteral("&controlbar=over&tretching=fill&repeat=list") + QStringLiteral("&item=") +
         item;
}

MovieVariables ReadMovieVariables(const QString& address, const QString& flash_vars) {
  MovieVariables variables;
  const qsizetype query = address.indexOf(u'?');
  variables.movie = address.left(query);
  if (query >= 0) ReadPairs(address.mid(query + 1), variables);
  // Read second, so a variable named in both places takes its value from flash_vars.
  ReadPairs(flash_vars, variables);
  return variables;
}
