#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "net/transfer_control.h"

// A value of an application/x-www-form-urlencoded body: its Windows-1252 bytes, letters,
// digits and "*-._" kept, a blank as "+", every other byte as "%XX". A character the code page
// lacks is sent as "?"; a line break of the message box is sent as CR LF.
QByteArray FormValue(const QString& value);

// "nombre=", "&email=", "&mensaje=", each followed by its value form-encoded, so "&" or "="
// typed into a box reaches the receiver inside its own field.
QByteArray FeedbackBody(const QString& name, const QString& email, const QString& message);

// The extra request lines, each after CR LF: User-Agent, Referer (the maker's feedback page),
// Content-Type. `feedback_host` is FeedbackSiteHost.
QString FeedbackHeaders(const QString& feedback_host);

// Where the message is posted.
QString FeedbackAddress(const QString& feedback_host);

// Posts one message at a time through its own transfer control ("Inet1") and says how it went.
class FeedbackSender : public QObject {
  Q_OBJECT

 public:
  // The message goes through the program's one network `network`, with its cookies.
  FeedbackSender(QNetworkAccessManager& network, QString feedback_host, QObject* parent = nullptr);

  TransferControl& Control() { return inet1_; }
  bool Busy() const { return busy_; }

  // Starts the POST; false, nothing sent, while an earlier one is still under way.
  bool Send(const QString& name, const QString& email, const QString& message);

 Q_SIGNALS:
  // The whole answer arrived (and was read and dropped).
  void Sent();
  // A transfer error, or an answer that is not a success; the control's description of it.
  void Failed(const QString& response_info);

 private:
  void Drain();
  void Finish(bool ok, const QString& info = {});

  QString feedback_host_;
  TransferControl inet1_;
  bool busy_ = false;
  // The status line of an answer that is no success; the body is still read to its end.
  QString refusal_;
};
