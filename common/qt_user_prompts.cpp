#include "common/qt_user_prompts.h"

#include <algorithm>

#include <QApplication>
#include <QGuiApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace {

constexpr int kTitleBarButtonsRoom = 160;  // px at 96 DPI: icon, close, minimise, margins

QString& StoredProgramTitle() {
  static QString title;
  return title;
}

QString TitleOrProgramTitle(const QString& title) {
  return title.isEmpty() ? ProgramTitle() : title;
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

// The shown dialogs over `window`, owners before the dialogs they own.
QList<QWidget*> PromptsOver(const QWidget& window) {
  QList<QWidget*> prompts;
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->windowType() != Qt::Dialog || !widget->isVisible()) continue;
    for (const QWidget* owner = widget->parentWidget(); owner != nullptr;
         owner = owner->parentWidget()) {
      if (owner == &window) {
        prompts.append(widget);
        break;
      }
    }
  }
  // A window's owner is always nearer `window`: fewer steps up come first.
  const auto depth = [](const QWidget* widget) {
    int steps = 0;
    for (; widget->parentWidget() != nullptr; widget = widget->parentWidget()) ++steps;
    return steps;
  };
  std::stable_sort(prompts.begin(), prompts.end(),
                   [&](QWidget* a, QWidget* b) { return depth(a) < depth(b); });
  return prompts;
}

}  // namespace

void SetProgramTitle(const QString& title) { StoredProgramTitle() = title; }

// Before any is set, the application's own name: never an empty title bar.
QString ProgramTitle() {
  const QString& title = StoredProgramTitle();
  return title.isEmpty() ? QGuiApplication::applicationDisplayName() : title;
}

void MinimisePromptsOver(QWidget& window) {
  for (QWidget* prompt : PromptsOver(window))
    prompt->setWindowState(prompt->windowState() | Qt::WindowMinimized);
}

void RestorePromptsOver(QWidget& window) {
  const QList<QWidget*> prompts = PromptsOver(window);
  for (QWidget* prompt : prompts) {
    // Not hide() and show(): hiding a dialog ends its exec() as if it were cancelled.
    if (prompt->isMinimized()) prompt->setWindowState(prompt->windowState() & ~Qt::WindowMinimized);
    prompt->raise();
  }
  // Activating also brings back one the window manager left minimised without telling.
  QWidget* modal = QApplication::activeModalWidget();
  if (modal != nullptr && prompts.contains(modal)) modal->activateWindow();
}

void QtUserPrompts::Message(const QString& text, const QString& title, Icon icon) {
  QMessageBox box(ToQtIcon(icon), TitleOrProgramTitle(title), text, QMessageBox::Ok, owner_);
  box.exec();
}

UserPrompts::Answer QtUserPrompts::Question(const QString& text, const QString& title) {
  QMessageBox box(QMessageBox::Question, TitleOrProgramTitle(title), text,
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
  box.setWindowTitle(TitleOrProgramTitle(title));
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
