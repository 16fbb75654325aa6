/*
 * Encodes the feedback form and posts it, one message at a time. Send marks the sender busy and
 * hands address, body and headers to inet1_, whose signals drive the rest. StateChanged ends the
 * send on an error or notes a refusal, Drain empties the answer as it arrives, and BodyEnded
 * settles the outcome through Finish.
 */
#include "menus/feedback_request.h"

#include "common/ansi_text.h"

using namespace Qt::StringLiterals;

namespace {

// The answer is read in pieces of this many bytes and thrown away.
constexpr qsizetype kPieceBytes = 1024;

bool KeptAsIs(char byte) {
  return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
         (byte >= '0' && byte <= '9') || byte == '*' || byte == '-' || byte == '.' || byte == '_';
}

}  // namespace

QByteArray FormValue(const QString& value) {
  QString text = value;
  // Normalise first so a CR LF typed or pasted stays one line break.
  text.replace(u"\r\n"_s, u"\n"_s);
  // Must come after the CR LF step: run first, it would turn one CR LF into two breaks. Each break
  // leaves here encoded as "%0D%0A".
  text.replace(u'\r', u'\n');
  text.replace(u"\n"_s, u"\r\n"_s);
  static constexpr char kHex[] = "0123456789ABCDEF";
  QByteArray encoded;
  for (const char byte : ToAnsi(text)) {
    if (KeptAsIs(byte)) {
      encoded += byte;
    } else if (byte == ' ') {
      encoded += '+';
    } else {
      // Where char is signed, a byte above 127 would be a negative index without this cast. "ñ" is
      // 0xF1, so kHex[15] and kHex[1] give "%F1".
      const auto code = static_cast<unsigned char>(byte);
      encoded += '%';
      encoded += kHex[code >> 4];
      encoded += kHex[code & 0x0F];
    }
  }
  return encoded;
}

QByteArray FeedbackBody(const QString& name, const QString& email, const QString& message) {
  return "nombre=" + FormValue(name) + "&email=" + FormValue(email) +
         "&mensaje=" + FormValue(message);
}

QString FeedbackHeaders(const QString& feedback_host) {
  return u"\r\nUser-Agent: Kelvaro\r\nReferer: "_s + feedback_host +
         u"/kelvaro/correo.swf\r\nContent-Type: application/x-www-form-urlencoded"_s;
}

QString FeedbackAddress(const QString& feedback_host) {
  return feedback_host + u"/kelvaro/guardarmensage.asp"_s;
}

FeedbackSender::FeedbackSender(QNetworkAccessManager& network, QString feedback_host,
                               QObject* parent)
    : QObject(parent), feedback_host_(std::move(feedback_host)), inet1_(network) {
  // A member may have a parent here: members are destroyed before QObject deletes its children, so
  // it is not deleted twice.
  inet1_.setParent(this);
  inet1_.setObjectName(u"Inet1"_s);
  connect(&inet1_, &TransferControl::StateChanged, this, [this](int state) {
    // Once a send has ended, a late signal must not report it again.
    if (!busy_) return;
    if (state == TransferControl::kError) {
      Finish(false, inet1_.ResponseInfo());
    } else if (state == TransferControl::kResponseCompleted &&
               (inet1_.StatusCode() < 200 || inet1_.StatusCode() > 299)) {
      // The receiver did not take the message: saying it was sent would lose it unnoticed.
      refusal_ = inet1_.ResponseInfo();
    }
  });
  connect(&inet1_, &TransferControl::BodyBytesAvailable, this, &FeedbackSender::Drain);
  connect(&inet1_, &TransferControl::BodyEnded, this, [this] {
    if (!busy_) return;
    Drain();
    Finish(refusal_.isEmpty(), refusal_);
  });
}

bool FeedbackSender::Send(const QString& name, const QString& email, const QString& message) {
  if (busy_) return false;
  busy_ = true;
  refusal_.clear();
  inet1_.Execute(FeedbackAddress(feedback_host_), u"POST"_s, FeedbackBody(name, email, message),
                 FeedbackHeaders(feedback_host_));
  return true;
}

void FeedbackSender::Drain() {
  while (!inet1_.GetChunkBytes(kPieceBytes).isEmpty()) {
  }
}

void FeedbackSender::Finish(bool ok, const QString& info) {
  // Cleared before the signals, so a slot connected to them can call Send again.
  busy_ = false;
  if (ok) {
    Q_EMIT Sent();
  } else {
    Q_EMIT Failed(info);
  }
}
