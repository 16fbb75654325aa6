/*
 * Checks how a conversion is described and then turned into ffmpeg runs. BuildConverterCommand
 * joins input, preset or file type and panel options into an old-style command text, asking
 * through the prompts when the output exists. FfmpegRuns and TranslateOptions turn the option text
 * into argument lists for a present-day ffmpeg. ParseSeconds, ExpectedSeconds and the two readers
 * supply lengths, progress and errors from ffmpeg's output. No test here starts ffmpeg; texts,
 * lists and canned output are compared. The temporary folder is shared by all tests and not
 * emptied between them.
 */
#include <QtTest>

#include "common/paths.h"
#include "converter/converter_command.h"
#include "converter/ffmpeg_arguments.h"
#include "converter/presets.h"
#include "tests/support/scripted_prompts.h"

using namespace Qt::StringLiterals;

namespace {

// Only the title varies; the other fields are what untouched options give. The blanks at both ends
// belong to the text, since the tests compare the whole command exactly.
QString MetadataOf(const QString& title) {
  return u" -title \""_s + title +
         u"\" -comment \"Kelvaro\" -author \"\" -copyright \"ZOVK\" -year \"2009\""
         u" -album \"\" -track \"30\" "_s;
}
const QString kMetadataOfClip = MetadataOf(u"clip"_s);

// Opening for writing also empties a file that already exists. A failed check returns from this
// helper only, not from the test that called it.
void Touch(const QString& path) {
  QFile file(path);
  QVERIFY(file.open(QIODevice::WriteOnly));
}

// The entry must be spelled as in the list: indexOf gives -1 for an unknown text, and that would
// be passed on as the choice.
void Choose(ConverterOptions& options, OptionList list, const QString& entry) {
  options.ChooseEntry(list, static_cast<int>(ListEntries(list).indexOf(entry)));
}

}  // namespace

class ConverterCommandTest : public QObject {
  Q_OBJECT

 private:
  // Files made by one test are still there for the next, and an existing output brings up the
  // replace question. A new test should therefore use file names of its own.
  QTemporaryDir dir_;
  QString Path(const QString& name) const { return dir_.filePath(name); }
  // The program's folder here has to match the one given to SetAppFolder in initTestCase.
  QString Head(const QString& input) const {
    return u"\"/prog/ffmpeg.dll\" -i \""_s + input + u"\" -y "_s;
  }

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(dir_.isValid());
    SetAppFolder(u"/prog"_s);
  }

  void Mp3Example() {
    ConverterOptions options;
    Choose(options, OptionList::kAudioBitrate, u"128"_s);
    Choose(options, OptionList::kAudioChannels, u"Stereo"_s);
    options.SetTitle(u"clip"_s);
    ScriptedPrompts prompts;
    const QString input = Path(u"clip.flv"_s);
    // The preset number -1 means that no template is chosen, so the file type alone decides the
    // extension.
    const auto command = BuildConverterCommand(input, {-1, u".mp3"_s}, options, prompts);
    QVERIFY(command);
    // In the text the closing quote stands before the extension, while output_path holds the plain
    // path. The two forms are checked separately.
    QCOMPARE(command->text, Head(input) + u" -sameq  -ac 2 -ab 128000"_s + kMetadataOfClip + u'"' +
                                Path(u"clip"_s) + u"\".mp3"_s);
    QCOMPARE(command->output_path, Path(u"clip.mp3"_s));
    QVERIFY(prompts.asked().isEmpty());
  }

  void PresetExample() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kDurationLimit, true);
    options.SetBoxText(OptionBox::kDuration, u"5"_s);
    ScriptedPrompts prompts;
    const QString input = Path(u"clip.flv"_s);
    const auto command = BuildConverterCommand(input, {0, u"Plantillas"_s}, options, prompts);
    QVERIFY(command);
    // The preset supplies both its arguments and the .mp3 extension; "Plantillas" is only the
    // choice that puts presets in force. The -sameq of the file type commands does not appear.
    QCOMPARE(command->text, Head(input) +
                                u" -vn -ac 2 -ab 128000 -acodec libmp3lame -ar 44100  -t 5 "_s +
                                kMetadataOfClip + u'"' + Path(u"clip"_s) + u"\".mp3"_s);
    // The options field holds the panel's part alone. The preset's arguments are added from its
    // number when the runs are made, so including them here would give them twice.
    QCOMPARE(command->options, u" -t 5 "_s);
  }

  // The panel's options as they reach the command text.
  void PanelFragmentsInTheCommand_data() {
    QTest::addColumn<QString>("fragments");
    QTest::newRow("mpeg4 HQ before Quitar Video") << " -vn -flags +4mv+aic -cmp 2 -subcmp 2 "
                                                     "-mbd rd -g 300";
    QTest::newRow("start offset") << " -sameq  -ss 00:1:30.000";
    // Two megabytes are counted as 2 * 1024 * 1024 = 2097152 bytes.
    QTest::newRow("size limit left in force") << " -sameq  -fs 2097152 ";
    QTest::newRow("frame size with its blank") << " -sameq  -s 128x96 ";
  }
  void PanelFragmentsInTheCommand() {
    QFETCH(QString, fragments);
    ConverterOptions options;
    // The row's name picks the set-up, so renaming a row can send it to the last branch, which
    // chooses a frame size.
    const QString row = QTest::currentDataTag();
    if (row.startsWith(u"mpeg4"_s)) {
      // The HQ box is checked first, yet -vn comes first in the expected text, so the order of the
      // fragments is not the order of these calls.
      options.SetChecked(OptionCheck::kMpeg4HQ, true);
      options.SetChecked(OptionCheck::kNoVideo, true);
    } else if (row.startsWith(u"start"_s)) {
      options.SetChecked(OptionCheck::kStartOffset, true);
      options.SetBoxText(OptionBox::kStartMinutes, u"1"_s);
      options.SetBoxText(OptionBox::kStartSeconds, u"30"_s);
    } else if (row.startsWith(u"size"_s)) {
      options.SetChecked(OptionCheck::kSizeLimit, true);
      options.SetBoxText(OptionBox::kSizeMb, u"2"_s);
      // Emptying the box after typing 2 does not lift the limit: the fragment of the earlier value
      // is still expected.
      options.SetBoxText(OptionBox::kSizeMb, QString());
    } else {
      options.ChooseEntry(OptionList::kFrameSize, 1);
    }
    ScriptedPrompts prompts;
    const QString input = Path(u"clip.flv"_s);
    const auto command = BuildConverterCommand(input, {-1, u".avi"_s}, options, prompts);
    QVERIFY(command);
    QCOMPARE(command->text,
             Head(input) + fragments + kMetadataOfClip + u'"' + Path(u"clip"_s) + u"\".avi"_s);
  }

  void TitleBoxFilledForOneConversionOnly() {
    ConverterOptions options;
    ScriptedPrompts prompts;
    // With no title set, the file's base name is used for this command only. The options must stay
    // empty, or the next file would carry the title of this one.
    auto command = BuildConverterCommand(Path(u"clip.flv"_s), {-1, u".avi"_s}, options, prompts);
    QVERIFY(command);
    QCOMPARE(command->title, u"clip"_s);
    QVERIFY(command->text.contains(u" -title \"clip\" "_s));
    QCOMPARE(options.Title(), QString());
    options.SetTitle(u"Mi video"_s);
    options.SetAuthor(u"Ana"_s);
    // A title that was set wins over the name of the new input.
    command = BuildConverterCommand(Path(u"other.flv"_s), {-1, u".avi"_s}, options, prompts);
    QVERIFY(command);
    QVERIFY(command->text.contains(u" -title \"Mi video\" "_s));
    QVERIFY(command->text.contains(u" -author \"Ana\" "_s));
  }

  void OutputNeverIsTheInput_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    QTest::newRow("same name") << "song.mp3"
                               << "song (2).mp3";
    // On this disk the names differ: another file.
    QTest::newRow("case differs") << "song.MP3"
                                  << "song.mp3";
  }
  void OutputNeverIsTheInput() {
    QFETCH(QString, input);
    QFETCH(QString, output);
    ConverterOptions options;
    ScriptedPrompts prompts;
    // None of these files exists, so the clash must be found by comparing paths and not by looking
    // at the disk.
    const auto command = BuildConverterCommand(Path(input), {-1, u".mp3"_s}, options, prompts);
    QVERIFY(command);
    QCOMPARE(command->output_path, Path(output));
    // The last four characters, the extension, are cut off because the closing quote comes before
    // them in the text.
    QVERIFY(command->text.endsWith(u'"' + Path(output).chopped(4) + u"\".mp3"_s));
  }

  void LinkToTheInputGetsANewName() {
    const QString input = Path(u"real.mp3"_s);
    Touch(input);
    QVERIFY(QFile::link(input, Path(u"link.mp3"_s)));
    ConverterOptions options;
    ScriptedPrompts prompts;
    // Writing to the link would follow it to real.mp3, the very file being read, so the output
    // gets a numbered name beside the link.
    const auto command =
        BuildConverterCommand(Path(u"link.mp3"_s), {-1, u".mp3"_s}, options, prompts);
    QVERIFY(command);
    QCOMPARE(command->output_path, Path(u"link (2).mp3"_s));
  }

  void ReplaceQuestion_data() {
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("output");  // empty: nothing is built
    QTest::newRow("yes") << int(UserPrompts::Answer::kYes) << ""
                         << "taken.avi";
    QTest::newRow("cancel") << int(UserPrompts::Answer::kCancel) << ""
                            << "";
    QTest::newRow("no, blanked name") << int(UserPrompts::Answer::kNo) << "a:b*c"
                                      << "a b c.avi";
    // Ten signs become ten blanks, one for one, and the blanks in front of the x are kept.
    QTest::newRow("no, every blanked sign") << int(UserPrompts::Answer::kNo) << "/\\<>:|\"*?&x"
                                            << "          x.avi";
    // The same rule as the saved videos' names: control characters go too.
    QTest::newRow("no, control characters") << int(UserPrompts::Answer::kNo)
                                            << "a\tb\x1b"
                                               "c"
                                            << "a b c.avi";
    QTest::newRow("no, empty name") << int(UserPrompts::Answer::kNo) << ""
                                    << "";
    // Both signs turn into blanks, and a name of blanks alone is refused just as an empty one is.
    QTest::newRow("no, only signs") << int(UserPrompts::Answer::kNo) << "::"
                                    << "";
  }
  void ReplaceQuestion() {
    QFETCH(int, answer);
    QFETCH(QString, typed);
    QFETCH(QString, output);
    Touch(Path(u"taken.avi"_s));
    ConverterOptions options;
    ScriptedPrompts prompts;
    prompts.QueueAnswer(UserPrompts::Answer(answer));
    // A name is queued for every row but is asked for only after a "no".
    prompts.QueueInput(typed);
    const auto command =
        BuildConverterCommand(Path(u"taken.flv"_s), {-1, u".avi"_s}, options, prompts);
    QCOMPARE(prompts.asked().first().text,
             u"\""_s + Path(u"taken.avi"_s) + u"\" Ya existe.\r\n ¿Desea reemplazarlo?"_s);
    if (output.isEmpty()) {
      QVERIFY(!command);
    } else {
      QVERIFY(command);
      QCOMPARE(command->output_path, Path(output));
    }
    // A "yes" or "cancel" ends with the one question. A "no" adds the request for a name, and a
    // name that is refused adds a message, which makes three.
    if (answer == int(UserPrompts::Answer::kNo)) {
      QCOMPARE(prompts.asked()[1].kind, ScriptedPrompts::Kind::kInput);
      QCOMPARE(prompts.asked()[1].text, u"Nombre del archivo:"_s);
      QCOMPARE(prompts.asked()[1].title, u"Nombre del Video"_s);
    }
    // An empty name is refused with a message.
    QCOMPARE(prompts.asked().size(),
             answer == int(UserPrompts::Answer::kNo) ? (output.isEmpty() ? 3 : 2) : 1);
  }

  // Directory listings leave out dot files by default, so the check for an existing output must
  // not depend on one. No answer is queued, and the question then leaves the command unbuilt.
  void HiddenOutputIsAskedAbout() {
    Touch(Path(u".hidden.avi"_s));
    ConverterOptions options;
    ScriptedPrompts prompts;
    QVERIFY(!BuildConverterCommand(Path(u".hidden.flv"_s), {-1, u".avi"_s}, options, prompts));
    QCOMPARE(prompts.asked().size(), 1);
  }

  void ImagesPresetMakesItsFolder() {
    ConverterOptions options;
    ScriptedPrompts prompts;
    const QString input = Path(u"pics.avi"_s);
    const auto command =
        BuildConverterCommand(input, {kImagesPreset, u"Plantillas"_s}, options, prompts);
    QVERIFY(command);
    QVERIFY(QFileInfo(Path(u"pics"_s)).isDir());
    // The output is a numbering pattern inside a folder named after the input; ffmpeg fills in
    // %03d as 001, 002 and so on.
    QCOMPARE(command->output_path, Path(u"pics/%03d.jpeg"_s));
    QVERIFY(command->text.endsWith(u" -r 1 -f image2"_s + MetadataOf(u"pics"_s) + u'"' +
                                   Path(u"pics"_s) + u"\"/%03d.jpeg"_s));
    QVERIFY(prompts.asked().isEmpty());
    // A folder that exists stays as it is.
    Touch(Path(u"pics/mine.txt"_s));
    // Building again over the same folder must succeed and leave the user's own file in place.
    QVERIFY(BuildConverterCommand(input, {kImagesPreset, u"Plantillas"_s}, options, prompts));
    QVERIFY(QFile::exists(Path(u"pics/mine.txt"_s)));
  }

  void Refusals_data() {
    QTest::addColumn<QString>("input");
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("type");
    QTest::addColumn<bool>("empty_duration");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("fine") << "/v/a.flv" << -1 << ".avi" << false << "";
    // The dot in the folder name must not count: only the last part of the path is searched for an
    // extension.
    QTest::newRow("name without a dot")
        << "/v.x/clip" << -1 << ".avi" << false << "El archivo \"/v.x/clip\" no tiene extensión.";
    QTest::newRow("templates, none chosen")
        << "/v/a.flv" << -1 << "Plantillas" << false << "Elija una plantilla o un tipo de archivo.";
    QTest::newRow("templates, one chosen") << "/v/a.flv" << 0 << "Plantillas" << false << "";
    QTest::newRow("empty duration: no limit") << "/v/a.flv" << 0 << "Plantillas" << true << "";
    QTest::newRow("refused type") << "/v/a.flv" << -1 << ".IFF" << false
                                  << "El convertidor no puede crear archivos .IFF.";
    QTest::newRow("refused type, other case")
        << "/v/a.flv" << -1 << ".3GP2" << false << "El convertidor no puede crear archivos .3GP2.";
  }
  void Refusals() {
    QFETCH(QString, input);
    QFETCH(int, preset);
    QFETCH(QString, type);
    QFETCH(bool, empty_duration);
    QFETCH(QString, refusal);
    ConverterOptions options;
    if (empty_duration) options.SetChecked(OptionCheck::kDurationLimit, true);
    // The two refusals are joined, so a row expecting one message also fails if the other function
    // objects as well.
    QCOMPARE(InputRefusal(input) + OptionsRefusal({preset, type}, options), refusal);
  }

  void TranslatesOldOptions_data() {
    QTest::addColumn<QString>("legacy");
    QTest::addColumn<QStringList>("arguments");
    QTest::newRow("same quality") << " -sameq " << QStringList{"-q:v", "2"};
    // What -sameq becomes depends on a codec named after it: -crf 18 for libx264, otherwise -q:v
    // 2. The option text has to be considered as a whole, not one option at a time.
    QTest::newRow("same quality, H.264")
        << " -sameq  -vcodec libx264" << QStringList{"-crf", "18", "-c:v", "libx264"};
    QTest::newRow("video bitrate") << " -b 512kb" << QStringList{"-b:v", "512k"};
    QTest::newRow("frame size") << " -s 128x96 " << QStringList{"-s", "128x96"};
    // The misspelled codec name is part of the old option text and has to be accepted as it
    // stands.
    QTest::newRow("xvid") << " -vcodec ibxvid" << QStringList{"-c:v", "libxvid"};
    QTest::newRow("aspect") << " -aspect 4:3" << QStringList{"-aspect", "4:3"};
    QTest::newRow("video tag") << " -vtag DIVX" << QStringList{"-tag:v", "DIVX"};
    QTest::newRow("frame rate") << " -r 30000/1001" << QStringList{"-r", "30000/1001"};
    QTest::newRow("no video") << " -vn" << QStringList{"-vn"};
    // The flag 4mv is called mv4 in the new list, while the other values pass through unchanged.
    QTest::newRow("mpeg4 HQ") << " -flags +4mv+aic -cmp 2 -subcmp 2 -mbd rd -g 300"
                              << QStringList{"-flags:v", "+mv4+aic", "-cmp", "2",  "-subcmp",
                                             "2",        "-mbd",     "rd",   "-g", "300"};
    QTest::newRow("channels") << " -ac 1" << QStringList{"-ac", "1"};
    QTest::newRow("audio bitrate") << " -ab 128000" << QStringList{"-b:a", "128000"};
    QTest::newRow("faac") << " -acodec libfaac" << QStringList{"-c:a", "aac"};
    QTest::newRow("audio codec") << " -acodec mp2" << QStringList{"-c:a", "mp2"};
    QTest::newRow("sample rate") << " -ar 44100" << QStringList{"-ar", "44100"};
    // The rate is moved to 22050, the nearby standard one, since encoders such as MP3 accept only
    // a fixed set of rates.
    QTest::newRow("22000 Hz") << " -ar 22000" << QStringList{"-ar", "22050"};
    // The option is dropped together with its value; a WMA2 left behind would be taken by ffmpeg
    // for an output file.
    QTest::newRow("audio tag") << " -atag WMA2" << QStringList{};
    QTest::newRow("no audio") << " -an" << QStringList{"-an"};
    QTest::newRow("duration") << " -t 5 " << QStringList{"-t", "5"};
    QTest::newRow("size") << " -fs 2097152 " << QStringList{"-fs", "2097152"};
  }
  void TranslatesOldOptions() {
    QFETCH(QString, legacy);
    QFETCH(QStringList, arguments);
    const FfmpegOptions options = TranslateOptions(legacy);
    QCOMPARE(options.after_input, arguments);
    QVERIFY(options.before_input.isEmpty());
    QVERIFY(!options.two_pass);
  }

  void StartOffsetAndTwoPassLeaveTheOptions() {
    const FfmpegOptions options = TranslateOptions(u" -sameq  -pass 1/2 -ss 00:1:30.000"_s);
    // Placed before -i, the offset makes ffmpeg seek in the input. The pass option becomes a flag
    // because two passes need two separate runs.
    QCOMPARE(options.before_input, (QStringList{u"-ss"_s, u"00:1:30.000"_s}));
    QCOMPARE(options.after_input, (QStringList{u"-q:v"_s, u"2"_s}));
    QVERIFY(options.two_pass);
  }

  // Both names are chosen to be misread by ffmpeg: one looks like an option, the other like its
  // concat protocol. Made absolute, they start with a slash and can only be file paths.
  void RunsTakeAbsolutePathsAndMetadata() {
    ConverterCommand command;
    command.input_path = u"-y.flv"_s;
    command.output_path = u"concat:a|b.mp3"_s;
    command.options = u" -sameq  -ss 00:0:10.000"_s;
    command.title = u"T \"q\""_s;
    const QList<QStringList> runs = FfmpegRuns(command, u"/work"_s);
    QCOMPARE(runs.size(), 1);
    const QString cwd = QDir::currentPath();
    // Arguments go as a list without a shell, so the quotes in the title need no escaping. The old
    // author and year appear as artist and date. Progress goes to standard output, and level+info
    // puts a level tag on the log lines, the form that ReadsTheLog feeds to its reader.
    QCOMPARE(runs[0], (QStringList{u"-hide_banner"_s,
                                   u"-nostdin"_s,
                                   u"-y"_s,
                                   u"-loglevel"_s,
                                   u"level+info"_s,
                                   u"-nostats"_s,
                                   u"-progress"_s,
                                   u"pipe:1"_s,
                                   u"-ss"_s,
                                   u"00:0:10.000"_s,
                                   u"-i"_s,
                                   cwd + u"/-y.flv"_s,
                                   u"-q:v"_s,
                                   u"2"_s,
                                   u"-metadata"_s,
                                   u"title=T \"q\""_s,
                                   u"-metadata"_s,
                                   u"comment=Kelvaro"_s,
                                   u"-metadata"_s,
                                   u"artist="_s,
                                   u"-metadata"_s,
                                   u"copyright=ZOVK"_s,
                                   u"-metadata"_s,
                                   u"date=2009"_s,
                                   u"-metadata"_s,
                                   u"album="_s,
                                   u"-metadata"_s,
                                   u"track=30"_s,
                                   cwd + u"/concat:a|b.mp3"_s}));
  }

  void RunsOfPresetsTwoPassAndPictures() {
    ConverterCommand command;
    command.input_path = u"/v/a.flv"_s;
    command.output_path = u"/v/a.mp4"_s;
    command.preset = 2;
    command.options = u" -t 3 "_s;
    // Using value(0) gives an empty list if no run was made, so the comparison fails instead of
    // reading out of range.
    QStringList run = FfmpegRuns(command, u"/w"_s).value(0);
    const qsizetype options_at = run.indexOf(u"/v/a.flv"_s) + 1;
    // The preset's arguments come first and the panel's two after them; where both set the same
    // option, ffmpeg lets the later one win.
    QCOMPARE(run.mid(options_at, Presets()[2].arguments.size() + 2),
             (Presets()[2].arguments + QStringList{u"-t"_s, u"3"_s}));

    command.preset = -1;
    command.options = u" -b 512kb -pass 1/2"_s;
    const QList<QStringList> passes = FfmpegRuns(command, u"/w"_s);
    QCOMPARE(passes.size(), 2);
    // The first pass only gathers statistics, so its video goes to the work folder. Both passes
    // must name the same log file, because the second reads what the first wrote.
    QCOMPARE(passes[0].mid(passes[0].indexOf(u"-pass"_s)),
             (QStringList{u"-pass"_s, u"1"_s, u"-passlogfile"_s, u"/w/pass"_s, u"-fps_mode"_s,
                          u"cfr"_s, u"/w/first.mp4"_s}));
    QVERIFY(passes[1].join(u' ').contains(u"-b:v 512k -pass 2 -passlogfile /w/pass"_s));
    QCOMPARE(passes[1].last(), u"/v/a.mp4"_s);

    command.options.clear();
    command.output_path = u"/v/a.jpeg"_s;
    run = FfmpegRuns(command, u"/w"_s).value(0);
    // One picture file can hold one frame, hence the limit. The images preset below writes a
    // numbered series, where the same limit would stop after the first picture.
    QVERIFY(run.join(u' ').contains(u"-frames:v 1 -metadata"_s));
    command.preset = kImagesPreset;
    command.output_path = u"/v/a/%03d.jpeg"_s;
    QVERIFY(!FfmpegRuns(command, u"/w"_s).value(0).contains(u"-frames:v"_s));
  }

  void ParsesTimes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("seconds");  // -1: not a time
    QTest::newRow("seconds") << "90" << 90.0;
    QTest::newRow("fraction") << "2.5" << 2.5;
    // Parts need no leading zero: 00:1:30.000 is 0 hours, 1 minute and 30 seconds, so 90.
    QTest::newRow("unpadded offset") << "00:1:30.000" << 90.0;
    QTest::newRow("minutes") << "1:30" << 90.0;
    // This is the offset text with nothing between its fixed parts. It must count as no time at
    // all, not as zero.
    QTest::newRow("empty boxes") << "00::.000" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("words") << "cinco" << -1.0;
  }
  void ParsesTimes() {
    QFETCH(QString, text);
    QFETCH(double, seconds);
    const std::optional<double> parsed = ParseSeconds(text);
    QCOMPARE(parsed.value_or(-1.0), seconds);
  }

  void ExpectsTheOutputLength_data() {
    QTest::addColumn<double>("input");  // -1: unknown
    QTest::addColumn<QString>("legacy");
    QTest::addColumn<double>("expected");  // -1: unknown
    QTest::newRow("whole input") << 100.0 << "" << 100.0;
    // The offset is 90 seconds, which leaves 10 of the 100.
    QTest::newRow("after an offset") << 100.0 << " -ss 00:1:30.000" << 10.0;
    QTest::newRow("duration limit") << 100.0 << " -t 5 " << 5.0;
    // The limit of 50 exceeds the 10 seconds left after the offset, so the smaller number holds.
    QTest::newRow("limit past the end") << 100.0 << " -t 50  -ss 00:1:30.000" << 10.0;
    // Nothing is left after the offset, and the answer is unknown instead of a negative length.
    QTest::newRow("offset past the end") << 10.0 << " -ss 00:1:30.000" << -1.0;
    QTest::newRow("unknown input") << -1.0 << "" << -1.0;
    QTest::newRow("unknown input, limit") << -1.0 << " -t 5 " << 5.0;
  }
  void ExpectsTheOutputLength() {
    QFETCH(double, input);
    QFETCH(QString, legacy);
    QFETCH(double, expected);
    const std::optional<double> known = input < 0 ? std::nullopt : std::optional<double>(input);
    QCOMPARE(ExpectedSeconds(known, TranslateOptions(legacy)).value_or(-1.0), expected);
  }

  void ReadsProgressInPieces() {
    ProgressReader reader;
    // The value N/A gives no time, and the piece ends in the middle of a key, so the reader has to
    // keep the unfinished line for the next call.
    reader.Feed("bitrate=N/A\nout_time_us=N/A\nprogress=continue\nout_ti");
    QVERIFY(!reader.OutputSeconds());
    // Completes out_time_us, which counts microseconds: 2500000 is 2.5 seconds. The out_time_ms
    // line carries the same number despite its name, so treating it as milliseconds would give
    // 2500.
    reader.Feed("me_us=2500000\nout_time_ms=2500000\nprogress=cont");
    QCOMPARE(reader.OutputSeconds().value_or(-1), 2.5);
    QVERIFY(!reader.Ended());
    // Finishes the cut "continue", which must not count as the end, and closes a line with CR LF,
    // whose CR must not spoil the number.
    reader.Feed("inue\nout_time_us=4000000\r\nprogress=end\n");
    QCOMPARE(reader.OutputSeconds().value_or(-1), 4.0);
    QVERIFY(reader.Ended());
  }

  void ReadsTheLog_data() {
    QTest::addColumn<QByteArray>("log");
    QTest::addColumn<double>("seconds");  // -1: unknown
    QTest::addColumn<QString>("error");
    const QByteArray input =
        "[info] Input #0, flv, from 'in.flv':\n[info]   Metadata:\n"
        "[info]     encoder         : Lavf59.27.100\n"
        "[info]   Duration: 00:01:40.05, start: 0.000000, bitrate: 466 kb/s\n"
        "[info]   Stream #0:0: Audio: mp3, 44100 Hz, mono, fltp, 64 kb/s\n";
    // The input lasts 60 + 40.05 = 100.05 seconds. The Duration line in the output's section must
    // not replace it.
    QTest::newRow("success") << input +
                                    "[info] Output #0, mp3, to 'out.mp3':\n"
                                    "[info]   Duration: 00:00:09.00\n"
                                    "[info] size=      64kB time=00:00:04.05 bitrate= 129\r\n"
                             << 100.05 << QString();
    // The last error line wins over the earlier one, and the warning and info lines after it do
    // not count as errors.
    QTest::newRow("encoder error")
        << input +
               "[aac @ 0x55eafa690b00] [error] Specified sample rate 12345 is not supported\n"
               "[error] Error initializing output stream 0:1 -- Error while opening encoder\n"
               "[warning] something else\n[info] Conversion failed!\n"
        << 100.05 << u"Error initializing output stream 0:1 -- Error while opening encoder"_s;
    // Only the level tag is taken out; the part in front, which names the component, stays in the
    // message.
    QTest::newRow("context kept")
        << QByteArray("[image2 @ 0x1] [error] Could not open file : nodir/001.jpeg\n") << -1.0
        << u"[image2 @ 0x1] Could not open file : nodir/001.jpeg"_s;
    QTest::newRow("unknown length")
        << QByteArray(
               "[info] Input #0, mjpeg, from 'a.mjpeg':\n[info]   Duration: N/A, bitrate: N/A\n"
               "[fatal] junk.flv: Invalid data found when processing input\n")
        << -1.0 << u"junk.flv: Invalid data found when processing input"_s;
    // A line without a level tag counts as an error too, and the empty line after it must not wipe
    // out the message.
    QTest::newRow("untagged line")
        << QByteArray("usage: ffmpeg [options]\n\n") << -1.0 << u"usage: ffmpeg [options]"_s;
    // A value in the text is no "Duration:" line of the input.
    QTest::newRow("title with Duration")
        << QByteArray("[info]     title           : Duration: 00:00:05.00\n") << -1.0 << QString();
  }

  void ReadsTheLog() {
    QFETCH(QByteArray, log);
    QFETCH(double, seconds);
    QFETCH(QString, error);
    // Whole, and in pieces of every size up to 7 bytes: lines arrive cut anywhere.
    for (qsizetype piece = log.size(); piece > 0; piece = piece > 7 ? 7 : piece - 1) {
      // The reader keeps unfinished lines and results between calls, so each piece size starts
      // with a fresh one.
      FfmpegLogReader reader;
      // Every log in the table ends with a line break, so no last line is left waiting when the
      // feeding stops.
      for (qsizetype at = 0; at < log.size(); at += piece) reader.Feed(log.mid(at, piece));
      QCOMPARE(reader.InputSeconds().value_or(-1.0), seconds);
      QCOMPARE(reader.LastError(), error);
    }
  }
};

QTEST_GUILESS_MAIN(ConverterCommandTest)
#include "test_converter_command.moc"
