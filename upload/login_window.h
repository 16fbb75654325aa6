#pragma once

#include <QDialog>

#include "upload/login_session.h"

class QLabel;
class QLineEdit;
class QPushButton;
class ServiceAccount;
struct AppContext;

// The login window Form7: shows a LoginSession. Each opening is a new window with empty boxes.
// Given an account of the service of today (sites.ini names a client), it offers the sign-in
// in the browser and the sign-out in their place.
class LoginWindow : public QDialog {
  Q_OBJECT

 public:
  explicit LoginWindow(AppContext& context, QWidget* parent = nullptr,
                       ServiceAccount* account = nullptr);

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
  AppContext& context_;
  ServiceAccount* account_ = nullptr;
  QPushButton* browser_button_ = nullptr;   // CommandNavegador
  QPushButton* sign_out_button_ = nullptr;  // CommandCerrarSesion
  bool centred_ = false;
};
