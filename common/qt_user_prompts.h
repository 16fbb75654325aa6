#pragma once

#include <QString>

#include "common/user_prompts.h"

class QWidget;

// The title of a prompt raised without one, as the old message boxes took the program's
// title. Each program sets it once at start, before its first window.
void SetProgramTitle(const QString& title);
QString ProgramTitle();

// UserPrompts over QMessageBox and QInputDialog, modal to `owner` (may be null). An empty
// title shows ProgramTitle().
class QtUserPrompts : public UserPrompts {
 public:
  explicit QtUserPrompts(QWidget* owner = nullptr) : owner_(owner) {}

  void Message(const QString& text, const QString& title = QString(),
               Icon icon = Icon::kNone) override;
  Answer Question(const QString& text, const QString& title = QString()) override;
  QString Input(const QString& prompt, const QString& title = QString(),
                const QString& default_text = QString()) override;

 private:
  QWidget* owner_;
};

// The prompts open over `window`: its dialogs and theirs. They go into the tray and come back
// with it. A window manager minimises them with their window but may leave them minimised when
// it comes back, and a modal prompt left so takes every key and click of the program.
void MinimisePromptsOver(QWidget& window);
// Shows the minimised ones again, the modal one on top with the focus.
void RestorePromptsOver(QWidget& window);
