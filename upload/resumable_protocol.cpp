#include "upload/resumable_protocol.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

QStringList KeywordTags(const QString& keywords) {
  static const QRegularExpression kSeparators(u"[,\\s]+"_s);
  return keywords.split(kSeparators, Qt::SkipEmptyParts);
}

QByteArray MetadataJson(const VideoMetadata& metadata) {
  QJsonObject snippet{{u"title"_s, metadata.title},
                      {u"description"_s, metadata.description},
                      {u"tags"_s, QJsonArray::fromStringList(KeywordTags(metadata.keywords))}};
  if (!metadata.category_id.isEmpty()) snippet[u"categoryId"_s] = metadata.category_id;
  const QJsonObject status{{u"privacyStatus"_s, metadata.privacy}};
  return QJsonDocument(QJsonObject{{u"snippet"_s, snippet}, {u"status"_s, status}})
      .toJson(QJsonDocument::Compact);
}

QString SessionAddress(const QString& address) {
  QUrl url(address);
  QUrlQuery query(url);
  query.removeAllQueryItems(u"uploadType"_s);
  query.removeAllQueryItems(u"part"_s);
  query.addQueryItem(u"uploadType"_s, u"resumable"_s);
  query.addQueryItem(u"part"_s, u"snippet,status"_s);
  url.setQuery(query);
  return url.toString(QUrl::FullyEncoded);
}

QByteArray SessionHeaders(qint64 file_size, const QByteArray& content_type) {
  return "\r\nContent-Type: application/json; charset=UTF-8\r\nX-Upload-Content-Length: " +
         QByteArray::number(file_size) + "\r\nX-Upload-Content-Type: " + content_type;
}

QByteArray VideoContentType(const QString& file_name) {
  const QString suffix = QFileInfo(file_name).suffix().toLower();
  static const QHash<QString, QByteArray> kTypes{
      {u"mp4"_s, "video/mp4"},        {u"m4v"_s, "video/mp4"},       {u"webm"_s, "video/webm"},
      {u"mkv"_s, "video/x-matroska"}, {u"mov"_s, "video/quicktime"}, {u"avi"_s, "video/x-msvideo"},
      {u"flv"_s, "video/x-flv"},      {u"3gp"_s, "video/3gpp"},      {u"mpg"_s, "video/mpeg"},
      {u"mpeg"_s, "video/mpeg"},      {u"wmv"_s, "video/x-ms-wmv"},
  };
  return kTypes.value(suffix, "video/*");
}

QByteArray BearerLine(const QByteArray& token) {
  QByteArray line;
  line.reserve(token.size() + 32);
  line.append("\r\nAuthorization: Bearer ").append(token);
  return line;
}

QByteArray PutHead(const QByteArray& target, const QByteArray& authority, const QByteArray& token,
                   qint64 from, qint64 file_size, const QByteArray& content_type) {
  QByteArray head;
  // Reserved whole: the token goes in once and the buffer never moves with a copy behind.
  head.reserve(target.size() + authority.size() + token.size() + content_type.size() + 256);
  head.append("PUT ").append(target).append(" HTTP/1.1\r\nHost: ").append(authority);
  head.append("\r\nAuthorization: Bearer ").append(token);
  head.append("\r\nContent-Type: ").append(content_type);
  head.append("\r\nContent-Length: ").append(QByteArray::number(file_size - from));
  if (from > 0) {
    head.append("\r\nContent-Range: bytes ")
        .append(QByteArray::number(from))
        .append('-')
        .append(QByteArray::number(file_size - 1))
        .append('/')
        .append(QByteArray::number(file_size));
  }
  head.append("\r\n\r\n");
  return head;
}

QByteArray StatusQueryHeaders(qint64 file_size) {
  return "\r\nContent-Range: bytes */" + QByteArray::number(file_size);
}

std::optional<qint64> NextOffset(const QByteArray& range_header) {
  const QByteArray range = range_header.trimmed();
  if (range.isEmpty()) return 0;
  static const QRegularExpression kRange(u"^bytes=0-([0-9]{1,18})$"_s);
  const QRegularExpressionMatch match = kRange.match(QString::fromLatin1(range));
  if (!match.hasMatch()) return std::nullopt;
  return match.captured(1).toLongLong() + 1;
}

QString VideoIdOf(const QByteArray& json) {
  const QJsonValue id = QJsonDocument::fromJson(json).object().value(u"id"_s);
  return id.isString() ? id.toString() : QString();
}

ServiceError ServiceErrorOf(const QByteArray& json) {
  const QJsonObject error = QJsonDocument::fromJson(json).object().value(u"error"_s).toObject();
  ServiceError out;
  out.message = error.value(u"message"_s).toString();
  const QJsonArray errors = error.value(u"errors"_s).toArray();
  if (!errors.isEmpty()) out.reason = errors.first().toObject().value(u"reason"_s).toString();
  return out;
}

QString ServiceErrorText(int status, const ServiceError& error) {
  if (error.reason == u"quotaExceeded" || error.reason == u"dailyLimitExceeded")
    return RuntimeText(RuntimeTextKey::kCuotaagotada);
  if (error.reason == u"uploadLimitExceeded" || error.reason == u"rateLimitExceeded" ||
      error.reason == u"userRateLimitExceeded")
    return RuntimeText(RuntimeTextKey::kLimitesubidas);
  if (error.reason == u"invalidCategoryId") return RuntimeText(RuntimeTextKey::kCategorianovalida);
  const QString detail = error.message.isEmpty() ? error.reason : error.message;
  return RuntimeText(RuntimeTextKey::kSubidarechazada, {QString::number(status), detail});
}

QString UploadedVideoAddress(const QString& watch_prefix, const QString& video_id) {
  return watch_prefix + QString::fromLatin1(QUrl::toPercentEncoding(video_id));
}
