/*
 * Runs the converter end to end against the installed ffmpeg and ffprobe, from a chosen preset or
 * panel option to the finished file. initTestCase generates one short clip; the conversion tests
 * copy it into a folder of their own, build a command, run it and compare what ffprobe reads from
 * the output with expected text. Other tests put a shell script in ffmpeg's place to look at
 * caching and the choice of program, or check which extensions may be written. The app folder and
 * PATH belong to the whole process, so the tests that change them put them back before their
 * checks.
 */
#include <QtTest>

#include "common/paths.h"
#include "converter/converter_command.h"
#include "converter/converter_runner.h"
#include "converter/ffmpeg_arguments.h"
#include "converter/ffmpeg_muxers.h"
#include "converter/presets.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

// What ffprobe tells of a file; -1 or empty where the file has no such stream.
struct Probed {
  QString video_codec;
  int width = -1;
  int height = -1;
  // Kept as ffprobe's fraction, such as 25/1 or 30000/1001, and compared as text, so no rounding
  // comes into it.
  QString frame_rate;
  QString audio_codec;
  int sample_rate = -1;
  int channels = -1;
  double duration = -1;

  // "codec WxH rate", or empty without video.
  QString Video() const {
    if (video_codec.isEmpty()) return {};
    return u"%1 %2x%3 %4"_s.arg(video_codec).arg(width).arg(height).arg(frame_rate);
  }
  // "codec rate channels", or empty without audio.
  QString Audio() const {
    if (audio_codec.isEmpty()) return {};
    return u"%1 %2 %3"_s.arg(audio_codec).arg(sample_rate).arg(channels);
  }
};

// Asks ffprobe for JSON and keeps one video and one audio stream; with several of a kind, the last
// one wins. If ffprobe gives no usable JSON, the loop has nothing to visit and the defaults of
// Probed stay.
Probed Probe(const QString& file) {
  QProcess ffprobe;
  ffprobe.start(u"ffprobe"_s, {u"-v"_s, u"error"_s, u"-show_entries"_s,
                               u"stream=codec_type,codec_name,width,height,r_frame_rate,"
                               u"sample_rate,channels:format=duration"_s,
                               u"-of"_s, u"json"_s, file});
  ffprobe.waitForFinished(-1);
  const QJsonObject root = QJsonDocument::fromJson(ffprobe.readAllStandardOutput()).object();
  Probed probed;
  for (const QJsonValue& value : root[u"streams"_s].toArray()) {
    const QJsonObject stream = value.toObject();
    if (stream[u"codec_type"_s] == u"video"_s) {
      probed.video_codec = stream[u"codec_name"_s].toString();
      probed.width = stream[u"width"_s].toInt();
      probed.height = stream[u"height"_s].toInt();
      probed.frame_rate = stream[u"r_frame_rate"_s].toString();
    } else if (stream[u"codec_type"_s] == u"audio"_s) {
      probed.audio_codec = stream[u"codec_name"_s].toString();
      // ffprobe writes the sample rate as a JSON string, unlike width or channels, so toInt() on
      // the value itself would give 0.
      probed.sample_rate = stream[u"sample_rate"_s].toString().toInt();
      probed.channels = stream[u"channels"_s].toInt();
    }
  }
  // The duration is a JSON string too. The default "-1" keeps a missing duration apart from a real
  // length of zero.
  probed.duration = root[u"format"_s][u"duration"_s].toString(u"-1"_s).toDouble();
  return probed;
}

// What one run reported. If no Finished signal came in time, ok is false and both error and
// progress are empty.
struct Result {
  bool ok = false;
  QString error;
  QList<int> progress;
};

// Runs a command to its end and gathers its signals. The spies are connected before Start so that
// no early progress is lost. wait() counts only signals that arrive after it is called, so this
// relies on Finished coming through the event loop once Start has returned.
Result Run(const ConverterCommand& command) {
  ConverterRunner runner;
  QSignalSpy finished(&runner, &ConverterRunner::Finished);
  QSignalSpy progress(&runner, &ConverterRunner::ProgressChanged);
  runner.Start(command);
  Result result;
  // Only a guard against a hang: the conversions take well under a second.
  if (!finished.wait(120000)) return result;
  result.ok = finished[0][0].toBool();
  result.error = finished[0][1].toString();
  for (const QList<QVariant>& signal : progress) result.progress << signal[0].toInt();
  return result;
}

// Picks a list entry by its text, so that the tests don't depend on its position. An unknown text
// gives index -1; the check then fails the test and returns before ChooseEntry can see it. That
// return leaves only this function, and the calling test goes on.
void Choose(ConverterOptions& options, OptionList list, const QString& entry) {
  const int index = static_cast<int>(ListEntries(list).indexOf(entry));
  QVERIFY2(index >= 0, qPrintable(entry));
  options.ChooseEntry(list, index);
}

}  // namespace

class ConverterFfmpegTest : public QObject {
  Q_OBJECT

 private:
  TestHome home_;  // the muxer answer is kept in its cache folder
  QTemporaryDir dir_;
  QString input_;  // 2 s of 320x240 at 25 fps, FLV1 video and MP3 mono audio at 44100 Hz
  // Raised before each use, so the copies lie in folders "1", "2" and so on, and the output of one
  // test can't meet that of another.
  int folder_count_ = 0;
  QSet<QString> writable_;  // the installed ffmpeg's own answer, asked once

  // A fresh folder holding a copy of the input named `name`.
  QString InputCopy(const QString& name) {
    const QString folder = dir_.filePath(QString::number(++folder_count_));
    QDir().mkpath(folder);
    QFile::copy(input_, folder + u'/' + name);
    return folder + u'/' + name;
  }

  // Builds a command with one Yes already queued, which answers the question about replacing an
  // existing output. The prompts live only for this call, so an unused answer doesn't carry over
  // to the next one.
  std::optional<ConverterCommand> Build(const QString& input, const OutputChoice& choice,
                                        const ConverterOptions& options = {}) {
    ScriptedPrompts prompts;
    prompts.QueueAnswer(UserPrompts::Answer::kYes);
    return BuildConverterCommand(input, choice, options, prompts);
  }

 private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty() ||
        QStandardPaths::findExecutable(u"ffprobe"_s).isEmpty()) {
      // A skip in initTestCase skips all the tests of the class, not just this function.
      QSKIP("ffmpeg and ffprobe are needed");
    }
    QVERIFY(dir_.isValid());
    SetAppFolder(dir_.filePath(u"app"_s));  // no ffmpeg.dll there: ffmpeg on PATH runs
    input_ = dir_.filePath(u"source.flv"_s);
    QProcess ffmpeg;
    // Both sources are synthetic, a test picture and a 440 Hz tone, so the tests need no media
    // file of their own.
    ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s,
                               u"-i"_s, u"testsrc=size=320x240:rate=25:duration=2"_s, u"-f"_s,
                               u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=2"_s, u"-c:v"_s,
                               u"flv1"_s, u"-c:a"_s, u"libmp3lame"_s, u"-shortest"_s, input_});
    QVERIFY(ffmpeg.waitForFinished(-1));
    QCOMPARE(ffmpeg.exitCode(), 0);
    // Stays false throughout, so the query is not cut short.
    const std::atomic_bool stop = false;
    writable_ = AskWritableExtensions(ConverterProgram(), stop);
  }

  void MuxerAnswerMatchesTheFormatGuess_data() {
    QTest::addColumn<QString>("type");
    QSet<QString> seen;
    for (const QString& type : OutputTypes().mid(1)) {
      // Repeated types get a single row. The comparison minds case, so two spellings of one
      // extension would each be tried.
      if (!seen.contains(type)) QTest::newRow(qPrintable(type)) << type;
      seen << type;
    }
  }
  // Every entry of the type list, as ffmpeg itself guesses a format from the name: it says so
  // before it opens the output, which lies in a folder that does not exist.
  void MuxerAnswerMatchesTheFormatGuess() {
    QFETCH(QString, type);
    QProcess ffmpeg;
    // ffmpeg fails here whatever the type, for lack of either a format or the folder. Only the
    // error text tells the two apart, so the exit code is of no use.
    ffmpeg.start(u"ffmpeg"_s, {u"-nostdin"_s, u"-hide_banner"_s, u"-loglevel"_s, u"error"_s,
                               u"-f"_s, u"lavfi"_s, u"-i"_s, u"testsrc=duration=0.1"_s, u"-y"_s,
                               dir_.filePath(u"missing/out"_s) + type});
    QVERIFY(ffmpeg.waitForFinished(-1));
    const bool guessed =
        !ffmpeg.readAllStandardError().contains("Unable to find a suitable output format");
    // The set holds extensions in lower case with their dot, while the type list also has
    // spellings such as ".Avi".
    QCOMPARE(writable_.contains(type.toLower()), guessed);
    QVERIFY(!QFileInfo::exists(dir_.filePath(u"missing"_s)));
  }

  // Once the answer is in, the refusal follows it; a program that gives none refuses nothing.
  void RefusalFollowsTheAnswer() {
    WritableTypes& types = WritableTypes::Instance();
    // Connected before the first Ask, so that neither of the two expected signals can be missed.
    QSignalSpy known(&types, &WritableTypes::Known);
    const QString program = ConverterProgram();
    types.Ask(program);
    // Nothing is created at this path, so the second question can't be answered. Known is still
    // expected for it, which makes the count below 2.
    const QString absent = dir_.filePath(u"app/no-ffmpeg"_s);
    types.Ask(absent);
    QTRY_COMPARE_WITH_TIMEOUT(known.size(), 2, 60000);
    QVERIFY(types.IsKnown(program));
    QVERIFY(!types.CanWrite(program, u".IFF"_s));
    QVERIFY(types.CanWrite(program, u".Avi"_s));
    QVERIFY(types.CanWrite(absent, u".IFF"_s));
    // "matroska" is the name of a muxer, not an extension it lists; its files end in .mkv, which
    // is accepted.
    QVERIFY(IsRefusedExtension(u".matroska"_s));
    QVERIFY(!IsRefusedExtension(u".mkv"_s));
    QCOMPARE(OptionsRefusal({-1, u".4xm"_s}, {}),
             u"El convertidor no puede crear archivos .4xm."_s);
  }

  // The answer of a build is asked once and then read back; another build is asked again.
  void TheAnswerIsKeptForTheSameBuild() {
    const QString program = dir_.filePath(u"fake-ffmpeg"_s);
    const QString runs = dir_.filePath(u"runs"_s);
    const auto write_program = [&](const QByteArray& extra) {
      QFile file(program);
      QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
      // The script picks its reply from its arguments: a listing with avi as the one muxer, or the
      // help for avi with its extension. `extra` follows the last command, so a shell comment
      // there changes the file but not the answer.
      file.write("#!/bin/sh\necho run >> '" + QFile::encodeName(runs) +
                 "'\n"
                 "case \"$*\" in\n"
                 "  *-muxers*) printf ' E = Muxing supported\\n --\\n  E avi  AVI\\n' ;;\n"
                 "  *muxer=avi*) printf 'Muxer avi [AVI]:\\n    Common extensions: avi.\\n' ;;\n"
                 "esac\n" +
                 extra);
      // Closing writes out the buffered text. It must also come before the program is started,
      // since Linux refuses to execute a file that is still open for writing.
      file.close();
      QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    const auto run_count = [&] {
      QFile file(runs);
      // Before the first run the file doesn't exist, which counts as 0.
      return file.open(QIODevice::ReadOnly) ? file.readAll().count('\n') : 0;
    };
    const std::atomic_bool stop = false;
    write_program({});
    QCOMPARE(WritableExtensions(program, stop), QSet<QString>{u".avi"_s});
    QCOMPARE(run_count(), 2);  // the listing and one muxer's help
    QCOMPARE(WritableExtensions(program, stop), QSet<QString>{u".avi"_s});
    QCOMPARE(run_count(), 2);
    write_program("# another build\n");
    QCOMPARE(WritableExtensions(program, stop), QSet<QString>{u".avi"_s});
    QCOMPARE(run_count(), 4);
  }

  // The expected texts have the form made by Probed::Video and Probed::Audio; an empty one demands
  // that the output has no such stream. The source is mono at 25 fps, so "44100 2" or "30000/1001"
  // shows that the preset's own settings were applied.
  void EveryPresetConverts_data() {
    QTest::addColumn<int>("preset");
    QTest::addColumn<QString>("video");  // codec, size and rate
    QTest::addColumn<QString>("audio");  // codec, rate and channels
    QTest::addColumn<double>("duration");
    QTest::newRow("Mp3") << 0 << ""
                         << "mp3 44100 2" << 2.0;
    QTest::newRow("Iphone") << 1 << "mpeg4 480x320 25/1"
                            << "aac 44100 2" << 2.0;
    QTest::newRow("Ipod Nano") << 2 << "mpeg4 320x240 25/1"
                               << "aac 44100 2" << 2.0;
    QTest::newRow("Psp") << 3 << "mpeg4 368x192 30000/1001"
                         << "aac 48000 2" << 2.0;
    QTest::newRow("Windows Media") << 4 << "wmv2 320x240 25/1"
                                   << "wmav2 32000 2" << 2.0;
    QTest::newRow("QuickTime") << 5 << "mpeg4 320x240 25/1"
                               << "aac 32000 2" << 2.0;
    QTest::newRow("Movil 3gp") << 6 << "h263 176x144 15/1"
                               << "aac 8000 1" << 2.0;
    // Three pictures at one a second.
    QTest::newRow("Gif") << 8 << "gif 320x240 1/1"
                         << "" << 3.0;
  }
  void EveryPresetConverts() {
    QFETCH(int, preset);
    QFETCH(QString, video);
    QFETCH(QString, audio);
    QFETCH(double, duration);
    const auto command = Build(InputCopy(u"clip.flv"_s), {preset, u"Plantillas"_s});
    QVERIFY(command);
    const Result result = Run(*command);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Must come before last(), which may not be called on an empty list.
    QVERIFY(!result.progress.isEmpty());
    QCOMPARE(result.progress.last(), 100);
    const Probed probed = Probe(command->output_path);
    QCOMPARE(probed.Video(), video);
    QCOMPARE(probed.Audio(), audio);
    // Encoders work in whole frames and may pad the sound, so the length is not exact: for 2.0,
    // anything between 1.7 and 2.3 passes.
    QVERIFY2(qAbs(probed.duration - duration) < 0.3, qPrintable(QString::number(probed.duration)));
  }

  void ImagesPresetWritesNumberedPictures() {
    // The content is still FLV; ffmpeg recognises the input by its data, not by its extension.
    const QString input = InputCopy(u"clip.avi"_s);
    const auto command = Build(input, {kImagesPreset, u"Plantillas"_s});
    QVERIFY(command);
    const Result result = Run(*command);
    QVERIFY2(result.ok, qPrintable(result.error));
    // Dropping the four characters of ".avi" leaves ".../clip", the folder in which the pictures
    // are expected.
    const QString folder = input.chopped(4);
    const QStringList pictures = QDir(folder).entryList(QDir::Files, QDir::Name);
    // Also guards the access to pictures[1] below.
    QVERIFY2(pictures.size() >= 2, qPrintable(pictures.join(u' ')));
    QCOMPARE(pictures.first(), u"001.jpeg"_s);
    QCOMPARE(pictures[1], u"002.jpeg"_s);
    const Probed first = Probe(folder + u"/001.jpeg"_s);
    QCOMPARE(first.video_codec, u"mjpeg"_s);
    QCOMPARE(first.width, 320);
  }

  void PanelCombinationsConvert_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("audio");
    QTest::addColumn<double>("duration");  // -1: not checked
    QTest::newRow("avi, codec, size with blank, rate, mono 64 kb/s") << ".avi"
                                                                     << "mpeg4 128x96 15/1"
                                                                     << "mp3 44100 1" << 2.0;
    QTest::newRow("mp4 without video, mpeg4 HQ left ticked") << ".mp4"
                                                             << ""
                                                             << "aac 44100 1" << 2.0;
    QTest::newRow("mp3 from an offset, for a duration") << ".mp3"
                                                        << ""
                                                        << "mp3 44100 1" << 0.5;
    QTest::newRow("two-pass avi at 256 kb/s") << ".Avi"
                                              << "mpeg4 320x240 25/1"
                                              << "mp3 44100 1" << 2.0;
    QTest::newRow("one picture") << ".jpeg"
                                 << "mjpeg 320x240 25/1"
                                 << "" << -1.0;
    // AAC has no rate of 22000 Hz, so the output is expected at the nearest one it has, 22050.
    QTest::newRow("same quality mp4, 22000 Hz") << ".mp4"
                                                << "h264 320x240 25/1"
                                                << "aac 22050 1" << 2.0;
  }
  void PanelCombinationsConvert() {
    QFETCH(QString, type);
    QFETCH(QString, video);
    QFETCH(QString, audio);
    QFETCH(double, duration);
    ConverterOptions options;
    // The second letter of the row's name selects the options: "avi" gives 'v', "mp4" and "mp3"
    // both give 'p', "two-pass" gives 'w'. A renamed or added row must keep a fitting second
    // letter, or it runs with default options or those of another row.
    switch (QTest::currentDataTag()[1]) {
      case 'v':  // avi
        Choose(options, OptionList::kVideoCodec, u"mpeg4"_s);
        // Chosen by position; the row expects this entry to give 128x96.
        options.ChooseEntry(OptionList::kFrameSize, 1);
        Choose(options, OptionList::kFrameRate, u"15"_s);
        Choose(options, OptionList::kAudioBitrate, u"64"_s);
        Choose(options, OptionList::kAudioChannels, u"Mono"_s);
        break;
      case 'p':  // mp4 or mp3
        if (type == u".mp4"_s) {
          // The HQ tick concerns video, which the next line turns off. The conversion must still
          // succeed and leave sound only.
          options.SetChecked(OptionCheck::kMpeg4HQ, true);
          options.SetChecked(OptionCheck::kNoVideo, true);
        } else {
          // Starting 1 s into the 2 s clip leaves 1 s, so the expected 0.5 s can only come from
          // the duration limit.
          options.SetChecked(OptionCheck::kStartOffset, true);
          options.SetBoxText(OptionBox::kStartSeconds, u"1"_s);
          options.SetChecked(OptionCheck::kDurationLimit, true);
          options.SetBoxText(OptionBox::kDuration, u"0.5"_s);
        }
        break;
      case 'w':  // two-pass
        options.SetChecked(OptionCheck::kSameQuality, false);
        Choose(options, OptionList::kVideoBitrate, u"256"_s);
        options.SetChecked(OptionCheck::kTwoPass, true);
        break;
      case 'n':  // one picture
        break;
      case 'a':  // same quality
        Choose(options, OptionList::kSampleRate, u"22000"_s);
        break;
    }
    const auto command = Build(InputCopy(u"clip.flv"_s), {-1, type}, options);
    QVERIFY(command);
    const Result result = Run(*command);
    QVERIFY2(result.ok, qPrintable(result.error));
    const Probed probed = Probe(command->output_path);
    QCOMPARE(probed.Video(), video);
    QCOMPARE(probed.Audio(), audio);
    if (duration >= 0) {
      QVERIFY2(qAbs(probed.duration - duration) < 0.3,
               qPrintable(QString::number(probed.duration)));
    }
  }

  // Given bare on a command line, the first name would read as ffmpeg's overwrite option and the
  // second as its concat protocol with two files.
  void NamesAreNeitherOptionsNorProtocols_data() {
    QTest::addColumn<QString>("name");
    QTest::newRow("option") << "-y.flv";
    QTest::newRow("protocol") << "concat:a|b.flv";
  }
  void NamesAreNeitherOptionsNorProtocols() {
    QFETCH(QString, name);
    const QString input = InputCopy(name);
    const auto command = Build(input, {0, u"Plantillas"_s});
    QVERIFY(command);
    const Result result = Run(*command);
    QVERIFY2(result.ok, qPrintable(result.error));
    QCOMPARE(Probe(command->output_path).audio_codec, u"mp3"_s);
    // The input and its one output: neither name made ffmpeg write anything else beside them.
    QCOMPARE(QDir(QFileInfo(input).path()).entryList(QDir::Files).size(), 2);
  }

  void FailureTellsWhyAndRemovesThePartialOutput() {
    ConverterOptions options;
    Choose(options, OptionList::kSampleRate, u"6000"_s);  // no MP3 rate: fails after opening
    const auto command = Build(InputCopy(u"clip.flv"_s), {-1, u".mp3"_s}, options);
    QVERIFY(command);
    const Result result = Run(*command);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(u"Error initializing output stream"_s),
             qPrintable(result.error));
    QVERIFY(!QFile::exists(command->output_path));
  }

  void FailureBeforeWritingKeepsAnExistingFile() {
    const QString input = InputCopy(u"clip.flv"_s);
    // The same folder and base name as the input, with the extension chosen below, so that the
    // conversion aims at this very file.
    const QString existing = input.chopped(4) + u".avi"_s;
    QFile file(existing);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("mine");
    file.close();
    ConverterOptions options;
    Choose(options, OptionList::kVideoCodec, u"4xm"_s);           // a decoder only
    const auto command = Build(input, {-1, u".avi"_s}, options);  // replace: yes
    QVERIFY(command);
    // The queued Yes has already allowed the replacement. What keeps the file is that ffmpeg
    // rejects the unknown encoder before it opens the output.
    const Result result = Run(*command);
    QVERIFY(!result.ok);
    QVERIFY2(result.error.contains(u"4xm"_s), qPrintable(result.error));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), QByteArray("mine"));
  }

  void MissingConverterIsSaid() {
    const QByteArray path = qgetenv("PATH");
    // The app folder holds no ffmpeg, and with PATH pointing there too, neither place offers one.
    qputenv("PATH", dir_.filePath(u"app"_s).toLocal8Bit());
    const auto command = Build(InputCopy(u"clip.flv"_s), {0, u"Plantillas"_s});
    const Result result = Run(*command);
    // Restored before the checks, because a failed check returns at once and would leave the later
    // tests without ffmpeg.
    qputenv("PATH", path);
    QVERIFY(!result.ok);
    QCOMPARE(result.error, u"No se encuentra el convertidor ffmpeg."_s);
  }

  // Puts a script named ffmpeg.dll into a separate app folder while the real ffmpeg is still on
  // PATH. The script's own error text in the result proves which of the two ran, and also that
  // ffmpeg's error output reaches the user without its line end.
  void BundledConverterComesFirst() {
    const QString app = dir_.filePath(u"bundled"_s);
    QDir().mkpath(app);
    QFile program(app + u"/ffmpeg.dll"_s);
    QVERIFY(program.open(QIODevice::WriteOnly));
    program.write("#!/bin/sh\necho 'bundled converter' >&2\nexit 3\n");
    program.close();
    program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    SetAppFolder(app);
    const auto command = Build(InputCopy(u"clip.flv"_s), {0, u"Plantillas"_s});
    const Result result = Run(*command);
    // Back to the folder without ffmpeg.dll before any check can return, or later conversions
    // would run the script.
    SetAppFolder(dir_.filePath(u"app"_s));
    QVERIFY(!result.ok);
    QCOMPARE(result.error, u"bundled converter"_s);
  }
};

// Creates a QCoreApplication, which gives the processes and signals their event loop without
// needing a display. The .moc include after it is required because the Q_OBJECT class is defined
// in a .cpp file.
QTEST_GUILESS_MAIN(ConverterFfmpegTest)
#include "test_converter_ffmpeg.moc"
