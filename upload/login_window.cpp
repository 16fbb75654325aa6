#include "upload/login_window.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/user_prompts.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "upload/service_account.h"

using namespace Qt::StringLiterals;

LoginWindow::LoginWindow(AppContext& context, QWidget* parent, ServiceAccount* account)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(context),
      context_(context),
      account_(account) {
  setObjectName(u"Form7"_s);
  setWindowTitle(u"Iniciar Sesion"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* label1 = new QLabel(u"Usuario:"_s, this);
  label1->setObjectName(u"SkinLabel1"_s);
  user_box_ = new QLineEdit(this);
  user_box_->setObjectName(u"Text1"_s);
  label1->setBuddy(user_box_);
  auto* label2 = new QLabel(u"Contraseña:"_s, this);
  label2->setObjectName(u"SkinLabel2"_s);
  password_box_ = new QLineEdit(this);
  password_box_->setObjectName(u"Text2"_s);
  password_box_->setEchoMode(QLineEdit::Password);
  // Every character shows as a middle dot (U+00B7).
  password_box_->setStyleSheet(u"QLineEdit { lineedit-password-character: 183; }"_s);
  QFont bold(u"MS Sans Serif"_s);
  bold.setPointSizeF(13.5);
  bold.setBold(true);
  password_box_->setFont(bold);
  label2->setBuddy(password_box_);
  login_button_ = new QPushButton(u"Iniciar"_s, this);
  login_button_->setObjectName(u"Command1"_s);
  // Enter is the boxes' own rule, which asks for both to be filled; never the button's.
  login_button_->setAutoDefault(false);
  login_button_->setDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1);
  layout->addWidget(user_box_);
  layout->addWidget(label2);
  layout->addWidget(password_box_);
  layout->addWidget(login_button_, 0, Qt::AlignHCenter);
  if (account_ != nullptr) {
    // The e-mail and password serve the old service alone.
    for (QWidget* old :
         std::initializer_list<QWidget*>{label1, user_box_, label2, password_box_, login_button_})
      old->hide();
    browser_button_ = new QPushButton(RuntimeText(RuntimeTextKey::kSesionnavegador), this);
    browser_button_->setObjectName(u"CommandNavegador"_s);
    browser_button_->setAccessibleName(browser_button_->text());
    sign_out_button_ = new QPushButton(RuntimeText(RuntimeTextKey::kCerrarsesion), this);
    sign_out_button_->setObjectName(u"CommandCerrarSesion"_s);
    sign_out_button_->setAccessibleName(sign_out_button_->text());
    layout->addWidget(browser_button_, 0, Qt::AlignHCenter);
    layout->addWidget(sign_out_button_, 0, Qt::AlignHCenter);
    connect(browser_button_, &QPushButton::clicked, account_, &ServiceAccount::SignIn);
    connect(sign_out_button_, &QPushButton::clicked, account_, &ServiceAccount::SignOut);
    connect(account_, &ServiceAccount::Changed, this, &LoginWindow::Refresh);
    connect(account_, &ServiceAccount::SignInDone, this, &QDialog::accept);
    connect(account_, &ServiceAccount::SignInFailed, this, [this](const QString& text) {
      if (context_.prompts != nullptr)
        context_.prompts->Message(text, u' ' + RuntimeText(RuntimeTextKey::kErrortitulo) + u' ',
                                  UserPrompts::Icon::kCritical);
    });
    Refresh();
  }
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ApplyWindowTexts(this);
  user_box_->setMinimumWidth(260);

  connect(login_button_, &QPushButton::clicked, this,
          [this] { session_.SendLogin(user_box_->text(), password_box_->text()); });
  for (QLineEdit* box : {user_box_, password_box_}) {
    connect(box, &QLineEdit::returnPressed, this,
            [this] { session_.PressEnter(user_box_->text(), password_box_->text()); });
  }
  connect(&session_, &LoginSession::Changed, this, &LoginWindow::Refresh);
  connect(&session_, &LoginSession::LoggedIn, this, [this](const QString& account) {
    password_box_->clear();
    Q_EMIT LoggedIn(account);
    accept();
  });
}

void LoginWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}

void LoginWindow::Refresh() {
  login_button_->setEnabled(session_.SendEnabled());
  if (account_ == nullptr) return;
  browser_button_->setEnabled(!account_->SigningIn());
  sign_out_button_->setVisible(account_->SignedIn());
}
