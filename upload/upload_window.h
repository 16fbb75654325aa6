#pragma once

#include <functional>

#include <QDialog>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class Appearance;
class UploadSession;
struct AppContext;

// The upload window Form3: shows an UploadSession and forwards the user's acts to it. It is
// only ever hidden, never destroyed, so everything typed stays for the run.
class UploadWindow : public QWidget {
  Q_OBJECT

 public:
  UploadWindow(AppContext& context, UploadSession& session, QWidget* parent = nullptr);
  // The skins the login window wears from its load.
  void SetAppearance(Appearance* appearance) { appearance_ = appearance; }

  // The filter of "Abrir Video...".
  static QString OpenFilter();

  // Command3: the login window, modal; replaceable by tests.
  std::function<void()> open_login;
  // Command2's file dialog; replaceable by tests. Gives the path, or "?" on cancel.
  std::function<QString()> choose_file;
  // Runs when the window is closed in a run started for it alone.
  std::function<void()> end_program;

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildControls();
  void Refresh();
  void OpenLogin();

  AppContext& context_;
  Appearance* appearance_ = nullptr;
  UploadSession& session_;
  QLabel* account_label_ = nullptr;            // SkinLabel5
  QPushButton* login_button_ = nullptr;        // Command3
  QLineEdit* file_box_ = nullptr;              // Text2
  QPushButton* open_button_ = nullptr;         // Command2
  QLineEdit* title_box_ = nullptr;             // Text3
  QPlainTextEdit* description_box_ = nullptr;  // Text4
  QLineEdit* tags_box_ = nullptr;              // Text5
  QComboBox* category_box_ = nullptr;          // Combo1
  QPushButton* upload_button_ = nullptr;       // Command1
  QLabel* address_label_ = nullptr;
  QLineEdit* address_box_ = nullptr;  // the uploaded video's address, shown once there is one
  bool centred_ = false;
};

// The progress window Form10, made for each upload and destroyed at its end.
class ProgressWindow : public QWidget {
  Q_OBJECT

 public:
  explicit ProgressWindow(UploadSession& session, QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void Refresh();

  UploadSession& session_;
  QLabel* sent_label_ = nullptr;       // SkinLabel1
  QLabel* speed_label_ = nullptr;      // SkinLabel2
  QLabel* time_left_label_ = nullptr;  // SkinLabel3
  QFrame* bar_fill_ = nullptr;         // Shape2
  QLabel* percent_label_ = nullptr;    // Label1
  bool centred_ = false;
};
