#include "upload/login_window.h"

#include <QFont>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "common/paths.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"

using namespace Qt::StringLiterals;

LoginWindow::LoginWindow(AppContext& context, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint),
      session_(context) {
  setObjectName(u"Form7"_s);
  setWindowTitle(u"Iniciar Sesion"_s);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  setAttribute(Qt::WA_DeleteOnClose, false);

  auto* label1 = new QLabel(u"Usuario:"_s, this);
  label1->setObjectName(u"SkinLabel1"_s);
  text1_ = new QLineEdit(this);
  text1_->setObjectName(u"Text1"_s);
  label1->setBuddy(text1_);
  auto* label2 = new QLabel(u"Contraseña:"_s, this);
  label2->setObjectName(u"SkinLabel2"_s);
  text2_ = new QLineEdit(this);
  text2_->setObjectName(u"Text2"_s);
  text2_->setEchoMode(QLineEdit::Password);
  // Every character shows as a middle dot (U+00B7).
  text2_->setStyleSheet(u"QLineEdit { lineedit-password-character: 183; }"_s);
  QFont bold(u"MS Sans Serif"_s);
  bold.setPointSizeF(13.5);
  bold.setBold(true);
  text2_->setFont(bold);
  label2->setBuddy(text2_);
  command1_ = new QPushButton(u"Iniciar"_s, this);
  command1_->setObjectName(u"Command1"_s);
  // Enter is the boxes' own rule, which asks for both to be filled; never the button's.
  command1_->setAutoDefault(false);
  command1_->setDefault(false);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label1);
  layout->addWidget(text1_);
  layout->addWidget(label2);
  layout->addWidget(text2_);
  layout->addWidget(command1_, 0, Qt::AlignHCenter);
  layout->setSizeConstraint(QLayout::SetFixedSize);
  ApplyWindowTexts(this);
  text1_->setMinimumWidth(260);

  connect(command1_, &QPushButton::clicked, this,
          [this] { session_.SendLogin(text1_->text(), text2_->text()); });
  for (QLineEdit* box : {text1_, text2_}) {
    connect(box, &QLineEdit::returnPressed, this,
            [this] { session_.PressEnter(text1_->text(), text2_->text()); });
  }
  connect(&session_, &LoginSession::Changed, this, &LoginWindow::Refresh);
  connect(&session_, &LoginSession::LoggedIn, this, [this](const QString& account) {
    text2_->clear();
    Q_EMIT LoggedIn(account);
    accept();
  });
}

void LoginWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}

void LoginWindow::Refresh() { command1_->setEnabled(session_.SendEnabled()); }
