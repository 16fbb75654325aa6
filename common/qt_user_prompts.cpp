#include "common/qt_user_prompts.h"

#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

constexpr int kTitleBarButtonsRoom = 160;  // px at 96 DPI: icon, close, minimise, margins

QString TitleOrProgramName(const QString& title) {
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

QMessageBox::Icon ToQtIcon(UserPrompts::Icon icon) {
  switch (icon) {
    case UserPrompts::Icon::kInformation:
      return QMessageBox::Information;
    case UserPrompts::Icon::kWarning:
      return QMessageBox::Warning;
    case UserPrompts::Icon::kCritical:
      return QMessageBox::Critical;
    case UserPrompts::Icon::kQuestion:
      return QMessageBox::Question;
    case UserPrompts::Icon::kNone:
      break;
  }
  return QMessageBox::NoIcon;
}

}  // namespace

void QtUserPrompts::Message(const QString& text, const QString& title, Icon icon) {
  QMessageBox box(ToQtIcon(icon), TitleOrProgramName(title), text, QMessageBox::Ok, owner_);
  box.exec();
}

UserPrompts::Answer QtUserPrompts::Question(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, TitleOrProgramName(title), text,
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, owner_);
  switch (box.exec()) {
    case QMessageBox::Yes:
      return Answer::kYes;
    case QMessageBox::No:
      return Answer::kNo;
    default:
      return Answer::kCancel;
  }
}

QString QtUserPrompts::Input(const QString& prompt, const QString& title,
                             const QString& default_text) {
  QInputDialog box(owner_);
  box.setWindowTitle(TitleOrProgramName(title));
  box.setLabelText(prompt);
  box.setTextValue(default_text);
  // A window manager shortens a title wider than its window ("Nomb... Video"): room for the
  // title in the title bar's (often larger, bold) font, and for the bar's icon and buttons.
  const int title_room =
      box.fontMetrics().horizontalAdvance(box.windowTitle()) * 3 / 2 + kTitleBarButtonsRoom;
  // The box's layout fixes its size from its contents, so the room goes to the text field.
  if (auto* field = box.findChild<QLineEdit*>()) field->setMinimumWidth(title_room);
  // Null after Cancel, as the old input box gave.
  return box.exec() == QDialog::Accepted ? box.textValue() : QString();
}
