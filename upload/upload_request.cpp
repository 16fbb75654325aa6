/*
 * Builds the texts of a login and of an upload request and reads the server's replies to them;
 * nothing here opens a file or a connection. The login body is form-encoded, and its reply yields
 * the token and the account, which an upload needs for its request and its address.
 * BuildUploadRequest() returns head and tail only: the video's bytes belong between them and count
 * in the announced length. Values put into header lines lose their control characters or have them
 * percent-encoded, and the temporary copies made of password, key and token while building are
 * wiped.
 */
#include "upload/upload_request.h"

#include <array>

#include <QUrl>

#include "common/secret_memory.h"
#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

namespace {

// A category as the Spanish list shows it and as the service names it; the views point at
// literals, which live as long as the program.
struct Category {
  QStringView spanish;
  QStringView term;
};

// The order is that of CategoryItems(). A row taken out without lowering the 15 would leave an
// empty item at the end of the list.
constexpr std::array<Category, 15> kCategories{{
    {u"Cine y animación", u"Film"},
    {u"Automovilismo", u"Autos"},
    {u"Música", u"Music"},
    {u"Mascotas y animales", u"Animals"},
    {u"Deportes", u"Sports"},
    {u"Viajes & Eventos", u"Travel"},
    {u"Juego", u"Games"},
    {u"Comedia", u"Comedy"},
    {u"Gente y blogs", u"People"},
    {u"Noticias y política", u"News"},
    {u"Entretenimiento", u"Entertainment"},
    {u"Educación", u"Education"},
    {u"Instructivos & Estilo", u"Howto"},
    {u"Organizaciones sin fines de lucro y activismo", u"Nonprofit"},
    {u"Ciencia & Tecnología", u"Tech"},
}};

// The namespace names and schemes that the YouTube data API (version 2) and Media RSS publish.
constexpr char kAtomNamespace[] = "http://www.w3.org/2005/Atom";
constexpr char kMediaNamespace[] = "http://search.yahoo.com/mrss/";
constexpr char kYouTubeNamespace[] = "http://gdata.youtube.com/schemas/2007";
constexpr char kCategoryScheme[] = "http://gdata.youtube.com/schemas/2007/categories.cat";
constexpr char kDeveloperTagScheme[] = "http://gdata.youtube.com/schemas/2007/developertags.cat";

bool UsesTerms(const QString& language_value) {
  return language_value == u"ingles" || language_value == u"frances";
}

// Drops CR, LF, tab and the other control characters. The output is never longer than the input,
// so the reserved room suffices and no reallocation leaves a piece of a secret behind.
QString WithoutControls(QStringView text) {
  QString out;
  out.reserve(text.size());
  for (const QChar c : text) {
    if (c.category() != QChar::Other_Control) out += c;
  }
  return out;
}

// Values taken into a header line: nothing in them may end the line.
QByteArray HeaderText(const QString& value) { return WithoutControls(value).toUtf8(); }

// Appends "name value CR LF" for a secret value, leaving no unwiped copy of it; `head` has
// room reserved so that it does not move either.
void AppendSecretLine(QByteArray& head, const char* name, const QString& value) {
  QString clean = WithoutControls(value);
  QByteArray bytes = clean.toUtf8();
  head.append(name).append(bytes).append("\r\n");
  WipeText(clean);
  WipeBytes(bytes);
}

// Expects raw text: an entity already in it would be escaped a second time. Angle brackets pass
// unchanged, so text for the entry relies on FilterUploadText() having removed them.
QByteArray XmlText(const QString& text) {
  QString escaped = text;
  escaped.replace(u'&', u"&amp;"_s);
  return escaped.toUtf8();
}

// The value after `key` up to the next line feed, or to the end.
QString LineValue(const QString& reply, const QString& key) {
  const qsizetype at = reply.indexOf(key);
  if (at < 0) return {};
  const qsizetype start = at + key.size();
  const qsizetype end = reply.indexOf(u'\n', start);
  // A length of -1 takes the rest of the text. The CR of a CR LF line end is dropped as a control
  // character, so "Auth=abc" followed by CR LF gives abc.
  return WithoutControls(QStringView(reply).mid(start, end < 0 ? -1 : end - start));
}

}  // namespace

QString LoginHeaders() {
  return u"\r\nUser-Agent: Kelvaro\r\nContent-Type: application/x-www-form-urlencoded"_s;
}

// A byte that is not an ASCII letter, a digit or one of * - . _ becomes % and two hex digits, and
// a space becomes +: "a ñ" gives "a+%C3%B1". When a password is passed the result still holds it,
// which is why LoginBody() wipes what it gets.
QByteArray FormUrlEncode(const QString& value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  // Encoded here rather than by QUrl, so that the one UTF-8 copy of a password can be wiped.
  QByteArray utf8 = value.toUtf8();
  QByteArray out;
  out.reserve(utf8.size() * 3);
  for (const char byte : std::as_const(utf8)) {
    const auto c = static_cast<unsigned char>(byte);
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '*' ||
        c == '-' || c == '.' || c == '_') {
      out += static_cast<char>(c);
    } else if (c == ' ') {
      out += '+';
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  WipeBytes(utf8);
  return out;
}

// The body returned contains the password, so wiping it is left to the caller. The fixed texts
// take 44 of the 64 spare bytes.
QByteArray LoginBody(const QString& email, const QString& password) {
  QByteArray encoded = FormUrlEncode(password);
  const QByteArray address = FormUrlEncode(email);
  QByteArray body;
  // Room for all of it, so that no growth leaves a copy of the password behind.
  body.reserve(address.size() + encoded.size() + 64);
  body.append("Email=").append(address).append("&Passwd=").append(encoded);
  body.append("&service=youtube&source=brisol");
  WipeBytes(encoded);
  return body;
}

// Both keys must be present; with only one of them the result comes back unfilled.
LoginReply ParseLoginReply(const QString& reply) {
  LoginReply result;
  if (!reply.contains(u"Auth=") || !reply.contains(u"YouTubeUser=")) return result;
  result.ok = true;
  result.token = LineValue(reply, u"Auth="_s);
  result.account = LineValue(reply, u"YouTubeUser="_s);
  return result;
}

QString FilterUploadText(const QString& text) {
  QString out = text;
  for (const QChar c : {u'<', u'>', u'/', u'\\'}) out.remove(c);
  return out;
}

QStringList CategoryItems(const QString& language_value) {
  QStringList items;
  for (const Category& category : kCategories) {
    items << (UsesTerms(language_value) ? category.term : category.spanish).toString();
  }
  return items;
}

// Needs the same language value that CategoryItems() built the list with, as the text is matched
// exactly. No match gives an empty string, which in a form's category counts as none chosen.
QString CategoryTermFor(const QString& language_value, const QString& chosen_text) {
  for (const Category& category : kCategories) {
    if ((UsesTerms(language_value) ? category.term : category.spanish) == chosen_text)
      return category.term.toString();
  }
  return {};
}

// Returns the first complaint in the order below, or an empty string when all checks pass. Lengths
// count UTF-16 units, spaces included.
QString FirstFailedCheck(const UploadForm& form) {
  if (form.file_path.isEmpty() || form.file_path == u"?")
    return RuntimeText(RuntimeTextKey::kSeleccionavideo);
  if (form.title.size() < 3) return RuntimeText(RuntimeTextKey::kFaltatitulo);
  if (form.description.size() < 3) return RuntimeText(RuntimeTextKey::kFaltadescripcion);
  if (form.keywords.size() < 3) return RuntimeText(RuntimeTextKey::kFaltaetiquetas);
  if (form.category.isEmpty()) return RuntimeText(RuntimeTextKey::kSeleccionacategoria);
  if (form.auth_token.isEmpty()) return RuntimeText(RuntimeTextKey::kIniciasesion);
  return {};
}

QString SlugName(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

UrlParts ParseUrl(const QString& address) {
  UrlParts parts;
  QString rest = address;
  if (const qsizetype at = address.indexOf(u"://"); at >= 0) {
    parts.scheme = address.left(at);
    rest = address.mid(at + 3);
  }
  const qsizetype colon = rest.indexOf(u':');
  const qsizetype slash = rest.indexOf(u'/');
  if (colon >= 0 && slash >= 0 && colon < slash) {
    parts.host = rest.left(colon);
    bool number = false;
    const int port = rest.mid(colon + 1, slash - colon - 1).toInt(&number);
    if (number) parts.port = port;
  } else if (slash < 0) {
    parts.host = rest;
    parts.path = u"/"_s;
    return parts;
  } else {
    parts.host = rest.left(slash);
  }
  rest = rest.mid(slash);
  if (const qsizetype query = rest.indexOf(u'?'); query >= 0) {
    parts.path = rest.left(query);
    parts.query = rest.mid(query + 1);
  } else {
    parts.path = rest;
  }
  return parts;
}

// A host setting that brings its own scheme is used as it is, otherwise https is put before it.
// The account is percent-encoded so that a slash in it cannot add a path segment.
QString UploadAddress(const QString& upload_host, const QString& account) {
  const QString host = upload_host.contains(u"://") ? upload_host : u"https://"_s + upload_host;
  return host + u"/feeds/api/users/"_s + QString::fromLatin1(QUrl::toPercentEncoding(account)) +
         u"/uploads"_s;
}

// Without a port of at least 1 the scheme decides: 443 for https in any letter case, 80 for the
// rest, an empty scheme included.
int ConnectPort(const UrlParts& parts) {
  if (parts.port >= 1) return parts.port;
  return parts.scheme.compare(u"https", Qt::CaseInsensitive) == 0 ? 443 : 80;
}

// The category term goes in without escaping, which suits the plain words of kCategories; title,
// description and keywords pass through XmlText().
QByteArray AtomEntry(const QString& title, const QString& description, const QString& category_term,
                     const QString& keywords) {
  const QByteArray kEnd = "\r\n";
  QByteArray entry;
  entry += R"(<?xml version="1.0"?>)" + kEnd;
  entry += QByteArray(R"(<entry xmlns=")") + kAtomNamespace + '"' + kEnd;
  entry += QByteArray(R"(   xmlns:media=")") + kMediaNamespace + '"' + kEnd;
  entry += QByteArray(R"(   xmlns:yt=")") + kYouTubeNamespace + "\">" + kEnd;
  entry += "   <media:group>" + kEnd;
  entry += R"(       <media:title type="plain">)" + XmlText(title) + "</media:title>" + kEnd;
  entry += R"(       <media:description type="plain">)" + kEnd;
  // The text box gives its line ends as LF; the description goes out with CR LF like the rest.
  entry += XmlText(NormaliseLineEnds(description)) + kEnd;
  entry += "       </media:description>" + kEnd;
  entry += "       <media:category" + kEnd;
  entry += QByteArray(R"(           scheme=")") + kCategoryScheme + "\">" + category_term.toUtf8() +
           kEnd;
  entry += "       </media:category>" + kEnd;
  entry += "       <media:category" + kEnd;
  entry += QByteArray(R"(           scheme=")") + kDeveloperTagScheme + "\">kelvaro" + kEnd;
  entry += "       </media:category>" + kEnd;
  entry += "       <media:keywords>" + XmlText(keywords) + "</media:keywords>" + kEnd;
  entry += "   </media:group>" + kEnd;
  entry += "</entry>" + kEnd;
  return entry;
}

// Printable ASCII stays and the rest is percent-encoded by UTF-8 byte, line ends included, so the
// value cannot break its header line. The percent sign is encoded too, to keep decoding
// unambiguous: "50%ñ" gives "50%25%C3%B1".
QByteArray SlugValue(const QString& file_name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray out;
  for (const char byte : file_name.toUtf8()) {
    const auto c = static_cast<unsigned char>(byte);
    if (c >= 0x20 && c <= 0x7E && c != '%') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    }
  }
  return out;
}

UploadRequest BuildUploadRequest(const UploadRequestFields& fields) {
  const QByteArray kEnd = "\r\n";
  const QByteArray boundary = QByteArray("--") + kBoundary;
  QByteArray body_head;
  body_head += boundary + kEnd;
  body_head += "Content-Type: application/atom+xml; charset=UTF-8\r\n\n";
  body_head += fields.atom_entry + kEnd;
  body_head += boundary + kEnd;
  body_head += "Content-Type: application/octet-stream" + kEnd;
  body_head += "Content-Transfer-Encoding: binary\r\n\n";

  UploadRequest request;
  request.file_size = fields.file_size;
  request.tail = kEnd + boundary + "--";
  // Counts what follows the empty line that ends the headers: the entry's part, the opening of the
  // file's part, the file and the closing boundary. Exactly file_size bytes have to go between
  // head and tail, or the announced length is wrong.
  const qint64 body_length = body_head.size() + fields.file_size + request.tail.size();

  QByteArray& head = request.head;
  // Room for all of it, so that no growth leaves a copy of the key or the token behind.
  head.reserve(body_head.size() +
               4 * (fields.path.size() + fields.host.size() + fields.client_id.size() +
                    fields.developer_key.size() + fields.auth_token.size() +
                    fields.slug_name.size()) +
               1024);
  head += "POST " + HeaderText(fields.path) + " HTTP/1.1" + kEnd;
  head += "Host: " + HeaderText(fields.host) + kEnd;
  head += "User-Agent: Kelvaro" + kEnd;
  head += "X-GData-Client: " + HeaderText(fields.client_id) + kEnd;
  AppendSecretLine(head, "X-GData-Key: key=", fields.developer_key);
  AppendSecretLine(head, "Authorization: GoogleLogin auth=", fields.auth_token);
  head += "Slug: " + SlugValue(fields.slug_name) + kEnd;
  head += QByteArray(R"(Content-Type: multipart/related; boundary=")") + kBoundary + '"' + kEnd;
  head += "Content-Length: " + QByteArray::number(body_length) + kEnd;
  head += "Connection: Keep-Alive" + kEnd;
  head += kEnd;
  head += body_head;
  return request;
}

// CR LF, a lone CR and a lone LF each become one CR LF; skipping the LF after a CR keeps a pair
// from turning into two line ends. Text already normalised comes out unchanged.
QString NormaliseLineEnds(const QString& text) {
  QString out;
  out.reserve(text.size() + text.size() / 16);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (c == u'\r') {
      out += u"\r\n";
      if (i + 1 < text.size() && text[i + 1] == u'\n') ++i;
    } else if (c == u'\n') {
      out += u"\r\n";
    } else {
      out += c;
    }
  }
  return out;
}

// Success and error code are judged apart: one reply can yield both, and the caller has to settle
// which counts more.
ReplyVerdict EvaluateReply(const QString& reply) {
  ReplyVerdict verdict;
  const bool created = reply.contains(u"201 Created");
  const qsizetype player = reply.indexOf(u"media:player");
  if (player >= 0) {
    // Skips the 18 characters of "media:player url='"; the address runs to the next single quote,
    // and without one it is not set.
    const qsizetype start = player + 18;
    const qsizetype quote = reply.indexOf(u'\'', player + 19);
    if (quote >= start) verdict.address = reply.mid(start, quote - start);
  } else if (created) {
    // Nothing names the video's page; the created entry's own address is the next best thing.
    for (const QStringView line : QStringView(reply).split(u"\r\n")) {
      if (line.startsWith(u"Location:", Qt::CaseInsensitive)) {
        verdict.address = line.mid(9).trimmed().toString();
        break;
      }
    }
  }
  verdict.succeeded = created || player >= 0;
  if (const qsizetype code = reply.indexOf(u"<code>"); code >= 0) {
    const qsizetype end = reply.indexOf(u"</code>", code + 6);
    if (end >= 0) {
      verdict.has_error_code = true;
      verdict.error_code = reply.mid(code + 6, end - code - 6);
    }
  }
  return verdict;
}

// The address stands on a line of its own below the message.
QString UploadSucceededText(const QString& address) {
  return RuntimeText(RuntimeTextKey::kSubidoexito) + u" \r\n"_s + address;
}

QString UploadErrorCodeText(const QString& code) {
  return RuntimeText(RuntimeTextKey::kCodigoerror, {code});
}

QString UploadFailedText() { return RuntimeText(RuntimeTextKey::kErrorsubir); }
