#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include "i18n/text_keys.h"

// What --help tells of one program: its name as typed, its usage line, and one line for each
// of its own arguments.
struct ProgramHelp {
  QString name;
  RuntimeTextKey usage;
  QList<RuntimeTextKey> arguments;
};

// Whether `arguments` (without the program) hold one beginning with "--": then
// AnswerProgramOptions answers the command line, and the program does nothing else.
bool AsksProgramOptions(const QStringList& arguments);

// The first argument beginning with "--": "--help" prints the usage and every option on stdout,
// "--version" the name and the version; both give exit code 0. Any other is refused on stderr
// with exit code 2. The texts are looked up in the language file already chosen.
int AnswerProgramOptions(const QStringList& arguments, const ProgramHelp& help);
