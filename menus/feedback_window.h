#pragma once

#include <QString>
#include <QWidget>

#include "menus/feedback_request.h"

class Appearance;
class QLineEdit;
class QPlainTextEdit;
class UserPrompts;

// Form5, "Enviar Comentario": a name, an e-mail address and a message posted to the maker's
// feedback service. Each opening starts with empty boxes; it deletes itself on close.
class FeedbackWindow : public QWidget {
  Q_OBJECT

 public:
  // `feedback_host` is FeedbackSiteHost.
  FeedbackWindow(UserPrompts* prompts, QNetworkAccessManager& network, const QString& feedback_host,
                 Appearance* appearance = nullptr, QWidget* parent = nullptr);

  FeedbackSender& Sender() { return sender_; }

  // The load step: texts and the skin.
  void Load();
  // "Enviar": ignored while a message is still on its way.
  void Send();

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnSent();
  void OnFailed(const QString& response_info);

  UserPrompts* prompts_;
  Appearance* appearance_;
  FeedbackSender sender_;
  QLineEdit* name_box_ = nullptr;          // Text1
  QLineEdit* email_box_ = nullptr;         // Text2
  QPlainTextEdit* message_box_ = nullptr;  // Text3
  bool centred_ = false;
};
