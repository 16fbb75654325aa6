/*
 * Shows the comment form and tells the user how the posting went. The constructor builds the
 * boxes, buttons and connections; Load then applies the window texts and the skin. Command2 runs
 * Send, which passes the box contents to sender_. Its Sent signal comes back to OnSent, which
 * closes the window, and its Failed signal to OnFailed, which leaves it open.
 */
#include "menus/feedback_window.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "appearance/appearance.h"
#include "common/keyboard_access.h"
#include "common/paths.h"
#include "common/user_prompts.h"
#include "common/window_placement.h"
#include "i18n/apply_texts.h"
#include "i18n/text_keys.h"

using namespace Qt::StringLiterals;

namespace {

// Screen readers name each box by its label, in whichever language the texts are.
void NameBoxesByLabels(const QWidget& window) {
  // Works through the label's buddy, so a label without one is skipped. It copies the text as it
  // is now and has to run again after each change of texts.
  for (QLabel* label : window.findChildren<QLabel*>()) {
    if (label->buddy() != nullptr) label->buddy()->setAccessibleName(label->text());
  }
}

}  // namespace

FeedbackWindow::FeedbackWindow(UserPrompts* prompts, QNetworkAccessManager& network,
                               const QString& feedback_host, Appearance* appearance,
                               QWidget* parent)
    : QWidget(parent, Qt::Window),
      prompts_(prompts),
      appearance_(appearance),
      sender_(network, feedback_host) {
  setObjectName(u"Form5"_s);
  // Closing deletes the window, so it has to be created with new, and a plain pointer to it must
  // not be used after the close.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowIcon(QIcon(AppFile(u"icon.ico"_s)));
  sender_.setParent(this);

  auto* grid = new QGridLayout(this);
  const auto add_label = [this, grid](const char* name, QWidget* buddy, int row) {
    auto* label = new QLabel(this);
    label->setObjectName(QString::fromLatin1(name));
    // The buddy link is what NameBoxesByLabels follows to find the box; a row added without it
    // would have no accessible name.
    label->setBuddy(buddy);
    grid->addWidget(label, row, 0, Qt::AlignTop);
    grid->addWidget(buddy, row, 1);
  };
  name_box_ = new QLineEdit(this);
  name_box_->setObjectName(u"Text1"_s);
  email_box_ = new QLineEdit(this);
  email_box_->setObjectName(u"Text2"_s);
  message_box_ = new QPlainTextEdit(this);
  message_box_->setObjectName(u"Text3"_s);
  message_box_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of typing a tab, so the buttons can be reached from
  // the message by keyboard.
  message_box_->setTabChangesFocus(true);
  add_label("Label1", name_box_, 0);
  add_label("Label2", email_box_, 1);
  add_label("Label3", message_box_, 2);
  grid->setRowStretch(2, 1);

  auto* command2 = new QPushButton(this);
  command2->setObjectName(u"Command2"_s);
  auto* command1 = new QPushButton(this);
  command1->setObjectName(u"Command1"_s);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(command2);
  buttons->addWidget(command1);
  grid->addLayout(buttons, 3, 0, 1, 2);
  connect(command2, &QPushButton::clicked, this, &FeedbackWindow::Send);
  connect(command1, &QPushButton::clicked, this, &QWidget::close);
  CloseOnEscape(*this, command1);
  connect(&sender_, &FeedbackSender::Sent, this, &FeedbackWindow::OnSent);
  connect(&sender_, &FeedbackSender::Failed, this, &FeedbackWindow::OnFailed);

  ApplyDesignTexts(this, WindowTexts(u"Form5"));
  // After the texts are applied, since the names are copied from the labels.
  NameBoxesByLabels(*this);
  resize(380, 320);
}

void FeedbackWindow::Load() {
  ApplyWindowTexts(this);
  NameBoxesByLabels(*this);
  if (appearance_ != nullptr) appearance_->ApplySkinAtLoad(this);
}

void FeedbackWindow::Send() {
  // The result can be ignored: false means that an earlier message is still under way, and its own
  // outcome will arrive through the signals.
  sender_.Send(name_box_->text(), email_box_->text(), message_box_->toPlainText());
}

void FeedbackWindow::OnSent() {
  if (prompts_ != nullptr) {
    prompts_->Message(RuntimeText(RuntimeTextKey::kMensajeenviado), u"KVZT"_s,
                      UserPrompts::Icon::kInformation);
  }
  // Comes after the message and also runs without prompts_, so a sent form never stays open.
  close();
}

void FeedbackWindow::OnFailed(const QString& response_info) {
  // The window and its texts stay, so the user can send again.
  if (prompts_ != nullptr) {
    prompts_->Message(response_info, u' ' + RuntimeText(RuntimeTextKey::kErrortitulo) + u' ',
                      UserPrompts::Icon::kCritical);
  }
}

void FeedbackWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  CentreAtFirstShow(*this, centred_);
}
