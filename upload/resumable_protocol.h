#pragma once

#include <optional>

#include <QByteArray>
#include <QString>
#include <QStringList>

// The rules of the video service's resumable upload, free of any socket: the metadata, the
// heads of its requests and the reading of its answers.

struct VideoMetadata {
  QString title;
  QString description;
  QString keywords;     // as typed: words split on commas and blanks
  QString category_id;  // the service's id, from the [categories] table of sites.ini
  QString privacy = QStringLiteral("public");
};

// The JSON body of the session's creation: {"snippet": {...}, "status": {"privacyStatus"}}.
QByteArray MetadataJson(const VideoMetadata& metadata);

// The words of the keywords box, split on commas and blanks, empty ones dropped.
QStringList KeywordTags(const QString& keywords);

// The address the session is asked of: `address` with the upload type and parts added.
QString SessionAddress(const QString& address);

// The header block (each line begun by CR LF) of the session's creation, token not included.
QByteArray SessionHeaders(qint64 file_size, const QByteArray& content_type);

// The content type the service is told: from the file name's extension, video/* otherwise.
QByteArray VideoContentType(const QString& file_name);

// "Authorization: Bearer <token>" begun by CR LF, built in one buffer so that no unwiped copy
// of the token is left behind.
QByteArray BearerLine(const QByteArray& token);

// The head of a PUT of the bytes [from, file_size) of the file to `target` (path and query) at
// `authority` (host[:port]), with the token; ends with the blank line.
QByteArray PutHead(const QByteArray& target, const QByteArray& authority, const QByteArray& token,
                   qint64 from, qint64 file_size, const QByteArray& content_type);

// The header block of the status query: "where are you" of a file of file_size bytes.
QByteArray StatusQueryHeaders(qint64 file_size);

// The offset to go on from after a 308: one past the end of "bytes=0-N", 0 when the answer
// names no range; none when the range is malformed or does not start at 0.
std::optional<qint64> NextOffset(const QByteArray& range_header);

// The video's id in the answer's resource JSON; empty when it names none.
QString VideoIdOf(const QByteArray& json);

// The first reason of an error answer ({"error": {"errors": [{"reason"}], "message"}}), and
// its message; empty when the body is not such an answer.
struct ServiceError {
  QString reason;
  QString message;
};
ServiceError ServiceErrorOf(const QByteArray& json);

// What the user is told of a refused upload, in words: the reason's own text for those a user
// can act on, else the service's message after a general text.
QString ServiceErrorText(int status, const ServiceError& error);

// The address of an uploaded video: `watch_prefix` (the WatchAddress setting) + its id.
QString UploadedVideoAddress(const QString& watch_prefix, const QString& video_id);
