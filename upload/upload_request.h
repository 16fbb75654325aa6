#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules of the account login and of the upload request, free of any window or socket.

// ---- Account login ----

// The login service's path below the LoginHost setting.
inline constexpr char kLoginPath[] = "/youtube/accounts/ClientLogin";

// The extra header block of the login request, as the transfer control takes it: a line end
// before each header, none after the last.
QString LoginHeaders();

// The form-urlencoded body: "Email=", the address, "&Passwd=", the password,
// "&service=youtube&source=brisol"; both values percent-encoded from their UTF-8 bytes.
QByteArray LoginBody(const QString& email, const QString& password);

// application/x-www-form-urlencoded form of one value: letters, digits and "*-._" stay, a
// blank becomes "+", every other byte of its UTF-8 form becomes %XX.
QByteArray FormUrlEncode(const QString& value);

struct LoginReply {
  bool ok = false;  // both lines were there
  QString token;    // after "Auth=", up to the line feed
  QString account;  // after "YouTubeUser=", up to the line feed
};

// Reads the first "Auth=" and the first "YouTubeUser=" line of the reply. A carriage return
// before the line feed, or any other control character, is not part of the value: those
// values go into header lines and the request path of the upload.
LoginReply ParseLoginReply(const QString& reply);

// ---- The upload form ----

// The text boxes of title, description and keywords never hold these four characters.
QString FilterUploadText(const QString& text);

// The category list as Combo1 shows it: the Spanish labels, or the API's terms for English and
// French ("ingles", "frances").
QStringList CategoryItems(const QString& language_value);

// The API's term for the chosen item of CategoryItems(); empty for a text that is not an item.
QString CategoryTermFor(const QString& language_value, const QString& chosen_text);

// What the six checks of "Subir Video" read.
struct UploadForm {
  QString file_path;  // Text2
  QString title;
  QString description;
  QString keywords;
  QString category;  // Combo1's text
  QString auth_token;
};

// The message of the first check that fails, in the order the user is told; empty when all
// pass.
QString FirstFailedCheck(const UploadForm& form);

// The upload's Slug name: the file name after the path's last "/", or the whole text when it
// has none ("?" stays "?").
QString SlugName(const QString& path);

// ---- Addresses ----

struct UrlParts {
  QString scheme;
  QString host;
  int port = 0;  // 0 when the address names none
  QString path;
  QString query;
};

UrlParts ParseUrl(const QString& address);

// The upload's address: UploadHost (which carries its scheme; a bare host name means https)
// + "/feeds/api/users/" + the account name, percent-encoded, + "/uploads".
QString UploadAddress(const QString& upload_host, const QString& account);

// The port to connect to: the address's own, else 443 for https and 80 otherwise.
int ConnectPort(const UrlParts& parts);

// ---- The request ----

// The Atom entry, each line ended by CR LF, in UTF-8; "&" in the three texts written as
// "&amp;".
QByteArray AtomEntry(const QString& title, const QString& description, const QString& category_term,
                     const QString& keywords);

// The Slug header's value: printable ASCII other than "%" as it stands, every other byte of the
// name's UTF-8 form as %XX, so no character of the name can end the header line.
QByteArray SlugValue(const QString& file_name);

// The request in the three pieces handed to the connection: the head and the body up to the
// file, the file's bytes (file_size of them, read from disk while sending), the closing text.
struct UploadRequest {
  QByteArray head;
  qint64 file_size = 0;
  QByteArray tail;

  qint64 TotalBytes() const { return head.size() + file_size + tail.size(); }
};

struct UploadRequestFields {
  QString path;  // from ParseUrl
  QString host;
  QString client_id;
  QString developer_key;
  QString auth_token;
  QString slug_name;
  QByteArray atom_entry;
  qint64 file_size = 0;
};

inline constexpr char kBoundary[] = "f93dcbA3";

UploadRequest BuildUploadRequest(const UploadRequestFields& fields);

// ---- The reply ----

// CR LF for every lone LF and every lone CR of one piece; CR LF stays as it is.
QString NormaliseLineEnds(const QString& text);

struct ReplyVerdict {
  bool succeeded = false;
  QString address;     // the new video's address
  QString error_code;  // between "<code>" and "</code>"; empty when the reply has none
  bool has_error_code = false;
};

// Success when the reply holds "201 Created" or "media:player"; the address is the quoted
// value that follows "media:player", or the reply's Location header when it names none.
ReplyVerdict EvaluateReply(const QString& reply);

// The texts the user is told.
QString UploadSucceededText(const QString& address);
QString UploadErrorCodeText(const QString& code);
QString UploadFailedText();
