#pragma once

#include <QDialog>

#include "upload/login_session.h"

class QLineEdit;
class QPushButton;
struct AppContext;

// The login window Form7: shows a LoginSession. Each opening is a new window with empty boxes.
class LoginWindow : public QDialog {
  Q_OBJECT

 public:
  explicit LoginWindow(AppContext& context, QWidget* parent = nullptr);

  LoginSession& Session() { return session_; }

 Q_SIGNALS:
  void LoggedIn(const QString& account);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();

  LoginSession session_;
  QLineEdit* user_box_ = nullptr;        // Text1
  QLineEdit* password_box_ = nullptr;    // Text2
  QPushButton* login_button_ = nullptr;  // Command1
  bool centred_ = false;
};
