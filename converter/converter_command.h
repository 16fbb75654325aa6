#pragma once

#include <optional>

#include <QString>

#include "converter/converter_options.h"

class UserPrompts;

// The output of a conversion: an active preset, or else the text of Combo1.
struct OutputChoice {
  int preset = -1;  // index into Presets(); -1 when no preset is active
  QString output_type;
};

// One conversion, ready to run.
struct ConverterCommand {
  // The command line in the converter's historic form, as it can be shown to the user.
  QString text;
  QString input_path;
  // OutputBase + extension; under the image preset a %03d pattern inside a folder.
  QString output_path;
  int preset = -1;
  // The option text that is not a preset's: every panel fragment, or under a preset only
  // the duration, size and start limits.
  QString options;
  QString title;
  QString author;
  QString album;
};

// The part of a path after its last "/"; it becomes the window's caption.
QString InputName(const QString& input_path);
// The text up to the last "." of a name; empty when it holds none.
QString NameWithoutExtension(const QString& name);
// The extension a choice appends to the output base.
QString ChoiceExtension(const OutputChoice& choice);

// Extensions the installed ffmpeg finds no output format for (compared without case): its own
// answer once WritableTypes has it, else what ffmpeg 5.1 refuses.
bool IsRefusedExtension(const QString& extension);

// Why the input cannot be converted at all (a name without "." leaves no output base);
// empty when it can.
QString InputRefusal(const QString& input_path);
// Why the chosen output and options cannot make a working conversion; empty when they can.
QString OptionsRefusal(const OutputChoice& choice, const ConverterOptions& options);

// Names the output, asking the user when that file exists, fills in the metadata and builds
// the command line; under the image preset it also creates the output folder. nullopt when
// the user cancels (in the replace question, or by giving no new name). Expects a choice and
// an input that the two refusals above let through.
std::optional<ConverterCommand> BuildConverterCommand(const QString& input_path,
                                                      const OutputChoice& choice,
                                                      const ConverterOptions& options,
                                                      UserPrompts& prompts);
