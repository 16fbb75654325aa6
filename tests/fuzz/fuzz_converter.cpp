#include <cmath>
#include <cstdint>

#include <QDir>
#include <QFile>

#include "converter/converter_command.h"
#include "converter/converter_options.h"
#include "converter/ffmpeg_arguments.h"
#include "converter/presets.h"
#include "tests/fuzz/fuzz_setup.h"

namespace {

// ffmpeg reads a name as an option or a protocol unless it is an absolute path: the input the
// program names and the output are. (Option text the user types into the boxes goes in as
// options, as it always did; it may name inputs of its own.)
void CheckRun(const QStringList& run) {
  bool absolute_input = false;
  for (qsizetype i = 0; i + 1 < run.size(); ++i) {
    if (run[i] == u"-i" && run[i + 1].startsWith(u'/')) absolute_input = true;
  }
  FUZZ_CHECK(absolute_input);
  FUZZ_CHECK(!run.isEmpty() && (run.back().startsWith(u'/') || run.back() == u"-"));
}

}  // namespace

// The converter: option panels set in any order, any output choice and input name, the command
// built from them and its translation to ffmpeg arguments; the legacy option text and the
// progress reader over any bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const QString folder = [] {
    const QString path = FuzzHome() + QStringLiteral("/convert");
    QDir().mkpath(path);
    return path;
  }();
  FuzzedDataProvider data(bytes, size);
  switch (data.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: {
      const QString legacy = QString::fromUtf8(data.ConsumeRemainingBytesAsString());
      const FfmpegOptions options = TranslateOptions(legacy);
      const std::optional<double> expected = ExpectedSeconds(120.0, options);
      if (expected) FUZZ_CHECK(!std::isnan(*expected));
      ParseSeconds(legacy);
      return 0;
    }
    case 1: {
      const std::string text = data.ConsumeRemainingBytesAsString();
      ProgressReader whole;
      whole.Feed(QByteArray::fromStdString(text));
      ProgressReader pieces;
      for (size_t i = 0; i < text.size(); i += 7) {
        pieces.Feed(QByteArray::fromStdString(text.substr(i, 7)));
      }
      FUZZ_CHECK(whole.Ended() == pieces.Ended());
      FUZZ_CHECK(whole.OutputSeconds().has_value() == pieces.OutputSeconds().has_value());
      return 0;
    }
    default:
      break;
  }

  ConverterOptions options;
  for (int step = data.ConsumeIntegralInRange<int>(0, 12); step > 0; --step) {
    switch (data.ConsumeIntegralInRange<int>(0, 3)) {
      case 0: {
        const auto list =
            static_cast<OptionList>(data.ConsumeIntegralInRange<int>(0, kOptionListCount - 1));
        options.ChooseEntry(list, data.ConsumeIntegralInRange<int>(-1, ListEntries(list).size()));
        break;
      }
      case 1:
        options.SetChecked(
            static_cast<OptionCheck>(data.ConsumeIntegralInRange<int>(0, kOptionCheckCount - 1)),
            data.ConsumeBool());
        break;
      case 2:
        options.SetBoxText(
            static_cast<OptionBox>(data.ConsumeIntegralInRange<int>(0, kOptionBoxCount - 1)),
            QString::fromUtf8(data.ConsumeRandomLengthString(12)));
        break;
      default:
        options.SetTitle(QString::fromUtf8(data.ConsumeRandomLengthString(40)));
        options.SetAuthor(QString::fromUtf8(data.ConsumeRandomLengthString(40)));
        break;
    }
  }
  OutputChoice choice;
  choice.preset = data.ConsumeIntegralInRange<int>(-1, kPresetCount - 1);
  choice.output_type =
      data.ConsumeBool()
          ? data.PickValueInArray<QString>(
                {OutputTypes().value(0), OutputTypes().value(3), OutputTypes().value(7)})
          : QString::fromUtf8(data.ConsumeRandomLengthString(8));
  QString name = QString::fromUtf8(data.ConsumeRandomLengthString(60));
  name.replace(u'/', u'_');
  const QString input = folder + u'/' + name;
  if (!InputRefusal(input).isEmpty() || !OptionsRefusal(choice, options).isEmpty()) return 0;
  FuzzPrompts prompts(data);
  const std::optional<ConverterCommand> command =
      BuildConverterCommand(input, choice, options, prompts);
  if (!command) return 0;
  FUZZ_CHECK(command->input_path == input);
  for (const QStringList& run : FfmpegRuns(*command, folder)) CheckRun(run);
  QDir(folder).removeRecursively();
  QDir().mkpath(folder);
  return 0;
}
