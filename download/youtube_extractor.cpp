#include "download/youtube_extractor.h"

#include <array>

#include "download/extractors/page_text.h"

namespace {

// The format map is read into this many places at most; the last one runs on to the end of
// the map's value.
constexpr int kMapPlaces = 10;
constexpr int kMaxSearches = 100;
constexpr int kMaxIds = 20;
constexpr qsizetype kIdLength = 11;

// The extractors' Find and Cut, a failing one read as "nothing": position 0, the empty text.
qsizetype Position(QStringView text, QStringView what, qsizetype start) {
  return Find(text, what, start).value_or(0);
}

QString Piece(QStringView text, qsizetype start, qsizetype count) {
  return Cut(text, start, count).value_or(QString());
}

QString PageTitle(const QString& page_text) {
  const qsizetype a = Position(page_text, u"<title>", 1);
  const qsizetype b = Position(page_text, u"</title>", 1);
  // The 7 characters of the tag and the site's 10-character "YouTube - " are skipped; without
  // both tags in that order there is no title to cut.
  if (a == 0 || b < a + 17) return QString();
  return Piece(page_text, a + 17, b - a - 17).replace(QStringLiteral("quot;"), QStringLiteral("'"));
}

}  // namespace

YouTubeChoice ExtractYouTube(const QString& page_text, QString* quality) {
  if (quality->isEmpty()) *quality = QStringLiteral("0");
  YouTubeChoice choice;
  choice.video_title = PageTitle(page_text);

  const qsizetype m = Position(page_text, u"\"fmt_url_map\"", 1);
  if (m == 0) return choice;
  const qsizetype q = Position(page_text, u"\"", m + 20);

  // The count ends at the first "|" past the map, or where there is none: counting a failed
  // search and starting again at the beginning would read entries the map does not have.
  int count = 0;
  for (qsizetype c = m; count < kMapPlaces;) {
    c = Position(page_text, u"|", c + 1);
    if (c == 0 || c > q) break;
    ++count;
  }

  // Place k holds the k-th address and the itag of the entry after it; the last address
  // read gets the code "0".
  std::array<QString, kMapPlaces> addresses;
  std::array<QString, kMapPlaces> codes;
  qsizetype c = m;
  for (int k = 0; k < count; ++k) {
    c = Position(page_text, u"|", c + 1);
    if (k == count - 1) {
      addresses[k] = Piece(page_text, c + 1, q - c - 1).remove(u'\\');
      codes[k] = QStringLiteral("0");
      break;
    }
    const qsizetype d = Position(page_text, u"|", c + 1);
    const QString segment = Piece(page_text, c + 1, d - c - 1).remove(u'\\');
    const qsizetype comma = segment.indexOf(u',');
    if (comma < 0) continue;
    addresses[k] = segment.left(comma);
    codes[k] = segment.mid(comma + 1);
  }

  // The last place whose code is the quality wins; with none, the first address.
  bool matched = false;
  for (int i = 0; i < count; ++i) {
    if (codes[i] == *quality) {
      choice.video_address = addresses[i];
      matched = true;
    } else if (!matched) {
      choice.video_address = addresses[0];
    }
  }
  return choice;
}

QStringList FindEmbeddedVideoIds(const QString& page_text, const QString& youtube_host) {
  const QString marker = youtube_host + QStringLiteral("/v/");
  QStringList ids;
  qsizetype p = 1;
  for (int search = 0; search < kMaxSearches; ++search) {
    p = Position(page_text, marker, p);
    if (p == 0) break;
    const QString id = Piece(page_text, p + marker.size(), kIdLength);
    // A marker cut off by the end of the page holds no identifier.
    if (id.size() == kIdLength && !ids.contains(id) && ids.size() < kMaxIds) ids.append(id);
    p += 2;
  }
  return ids;
}

std::optional<QString> VideoInfoTitle(const QString& answer) {
  const qsizetype t = Position(answer, u"title=", 1);
  if (t == 0) return std::nullopt;
  qsizetype e = Position(answer, u"&", t);
  if (e == 0) e = answer.size() + 1;  // the title is the last key: it runs to the end
  return Piece(answer, t + 6, e - t - 6)
      .replace(QStringLiteral("quot;"), QStringLiteral("'"))
      .replace(u'+', u' ');
}

QString VideoInfoAddress(const QString& youtube_host, const QString& id) {
  return youtube_host + QStringLiteral("/get_video_info?&video_id=") + id;
}

QString WatchAddress(const QString& youtube_host, const QString& id) {
  return youtube_host + QStringLiteral("/watch?v=") + id;
}
