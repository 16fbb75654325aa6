/*
 * Runs the converter session against the real ffmpeg and checks which inputs it converts, in what
 * order, and what it shows and asks meanwhile. A typical test drops or chooses copies of small
 * sound files, picks a preset or an output type, and calls Convert, which returns while the first
 * conversion is still running. Finish then turns the event loop until the batch is over and
 * returns the inputs in the order they ended. ScriptedPrompts stands in for the user's dialogs and
 * records what was asked, so an unexpected question shows up as a failure.
 */
#include <QtTest>

#include "common/paths.h"
#include "converter/converter_session.h"
#include "converter/presets.h"
#include "tests/converter/tone_files.h"
#include "tests/support/scripted_prompts.h"

using namespace Qt::StringLiterals;

class ConverterSessionTest : public QObject {
  Q_OBJECT

 private:
  // Holds the application folder and the sound files, and is removed with its contents when the
  // test object goes. It is declared before tones_ and so is destroyed after it.
  QTemporaryDir dir_;
  ToneFiles tones_;

  // Tests reuse names such as "a.wav" and expect no question about an existing output, so a copy
  // must not lie next to an .mp3 left by an earlier test.
  QStringList Files(const QStringList& names) { return tones_.Copies(names); }

  // Runs the batch to its end; the inputs of its conversions in the order they ended.
  static QStringList Finish(ConverterSession& session) {
    QStringList ended;
    // The lambda writes to the local list, so its connection must not outlive this call. The
    // context is destroyed before the list on return, and that disconnects it.
    QObject context;
    QObject::connect(&session, &ConverterSession::ConversionEnded, &context,
                     [&] { ended << session.InputPath(); });
    // Only a guard against a hang: each conversion takes a fraction of a second.
    if (!QTest::qWaitFor([&] { return !session.IsBusy(); }, 60000)) ended << u"(still busy)"_s;
    return ended;
  }

  static QList<bool> Ticks(const ConverterSession& session) {
    QList<bool> ticks;
    for (const ConverterSession::Entry& entry : session.Entries()) ticks << entry.ticked;
    return ticks;
  }

 private Q_SLOTS:
  // A skip here skips the whole class, so the tests below can count on ffmpeg. The application
  // folder is redirected before the first session is built.
  void initTestCase() {
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()) QSKIP("ffmpeg is needed");
    QVERIFY(dir_.isValid());
    SetAppFolder(dir_.filePath(u"app"_s));
    QVERIFY(tones_.Make(dir_.path()));
  }

  // Covers the state before any batch; no conversion starts, so the paths under /v are mere text.
  // The name "?" is shown as a caption but does not enable converting. The title is the file name
  // without its extension.
  void StartsInPresetMode() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    QCOMPARE(session.OutputType(), u"Plantillas"_s);
    QVERIFY(!session.ConvertEnabled());
    QCOMPARE(session.RunState(), ConverterSession::Run::kNotYet);
    session.ShowChosenFile(u"?"_s);
    QCOMPARE(session.Caption(), u"?"_s);
    QVERIFY(!session.ConvertEnabled());
    session.ShowChosenFile(u"/v/clip one.avi"_s);
    QCOMPARE(session.Caption(), u"clip one.avi"_s);
    QCOMPARE(session.Options().Title(), u"clip one"_s);
    QVERIFY(session.ConvertEnabled());
    // The first of the dropped paths counts and the second is ignored. The "Carpeta" prompt does
    // not keep the path from becoming the input, but the title stays that of the earlier clip.
    session.DropOnOpenButton({u"/v/folder"_s, u"/v/ignored.avi"_s});
    QCOMPARE(session.InputPath(), u"/v/folder"_s);
    QCOMPARE(session.Options().Title(), u"clip one"_s);
    QCOMPARE(prompts.AskedTexts(), QStringList{u"Carpeta"_s});
  }

  // In the preset layout the "other" panel is shown, the three buttons are disabled and a press
  // does nothing. In the normal layout the button of the shown panel is the disabled one, so a
  // press leads to a different panel.
  void PanelButtonsFollowTheLayout() {
    using Panel = ConverterSession::Panel;
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    QVERIFY(session.PresetLayout());
    QCOMPARE(session.ShownPanel(), Panel::kOther);
    for (Panel panel : {Panel::kAudio, Panel::kVideo, Panel::kOther}) {
      QVERIFY(!session.PanelButtonEnabled(panel));
    }
    session.PressPanel(Panel::kVideo);
    QCOMPARE(session.ShownPanel(), Panel::kOther);

    session.ChooseOutputType(u".avi"_s);
    QVERIFY(!session.PresetLayout());
    QCOMPARE(session.ShownPanel(), Panel::kAudio);
    QVERIFY(!session.PanelButtonEnabled(Panel::kAudio));
    session.PressPanel(Panel::kVideo);
    QCOMPARE(session.ShownPanel(), Panel::kVideo);
    QVERIFY(session.PanelButtonEnabled(Panel::kAudio));
    QVERIFY(!session.PanelButtonEnabled(Panel::kVideo));
    // Every choice in Combo1 presses "Audio" again.
    session.ChooseOutputType(u".mp3"_s);
    QCOMPARE(session.ShownPanel(), Panel::kAudio);
    session.ChooseOutputType(u"Plantillas"_s);
    QCOMPARE(session.ShownPanel(), Panel::kOther);
    QVERIFY(!session.PanelButtonEnabled(Panel::kAudio));
  }

  // The last dropped file goes first and the others follow in list order, so a, b, c are converted
  // as c, a, b. A finished entry loses its tick, which is how the session knows what is left.
  void ThreeDroppedFilesConvertTheThirdFirst() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"a.wav"_s, u"b.wav"_s, u"c.wav"_s});
    session.DropOnList(files);
    session.SelectPreset(0);
    QCOMPARE(session.InputPath(), QString());  // before the first batch a drop leaves Text1
    session.Convert();
    QVERIFY(session.IsBusy());
    QCOMPARE(session.RunState(), ConverterSession::Run::kBusy);
    QVERIFY(!session.ConvertEnabled());
    QCOMPARE(Finish(session), (QStringList{files[2], files[0], files[1]}));
    QCOMPARE(Ticks(session), (QList<bool>{false, false, false}));
    QCOMPARE(session.RunState(), ConverterSession::Run::kDone);
    QCOMPARE(session.BarWidth(), 0);
    QVERIFY(session.ConvertEnabled());
    // Cutting the four characters of ".wav" gives the base name: the output lies beside its input.
    for (const QString& file : files) QVERIFY(QFile::exists(file.chopped(4) + u".mp3"_s));
    QVERIFY(prompts.asked().isEmpty());

    // After a batch, touching the list means the ticked entries come next.
    QCOMPARE(session.InputPath(), files[1]);
    session.ClickEntry(0);
    QCOMPARE(session.InputPath(), QString());
  }

  // A chosen file need not be in the list. It is converted first, and then the ticked entries
  // follow from the top, without the last-entry start of a plain drop. An output type serves here
  // instead of a preset.
  void ChosenFileGoesBeforeTheTickedEntries() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"a.wav"_s, u"b.wav"_s, u"chosen.wav"_s});
    session.DropOnList(files.mid(0, 2));
    session.ShowChosenFile(files[2]);
    session.ChooseOutputType(u".mp3"_s);
    session.Convert();
    QCOMPARE(Finish(session), (QStringList{files[2], files[0], files[1]}));
  }

  void DropsDuringAConversionJoinTheBatch() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"first.wav"_s, u"x.wav"_s, u"y.wav"_s, u"z.wav"_s});
    // Before a batch, a drop on a preset picture sets both the input and the preset, whereas a
    // drop on the list leaves the input empty.
    session.DropOnPreset(0, {files[0]});
    QCOMPARE(session.InputPath(), files[0]);
    QCOMPARE(session.PresetCaption(), u"Mp3"_s);
    session.Convert();
    session.DropOnList({files[1], files[2]});
    // While converting, a drop on another picture adds its file to the batch but does not switch
    // presets: preset 0 stays active, so this file becomes an .mp3 as well.
    session.DropOnPreset(6, {files[3]});
    // A drop on the open button is ignored while busy. The file is therefore converted once,
    // through the drop before it.
    session.DropOnOpenButton({files[3]});
    QCOMPARE(session.InputPath(), files[0]);
    QCOMPARE(session.ActivePreset(), 0);
    // While busy, asking to close shows the message and is refused; after the batch it is allowed
    // without a further prompt.
    QVERIFY(session.CloseRefused());
    QCOMPARE(prompts.AskedTexts(), QStringList{u"El video se está convertiendo"_s});
    QCOMPARE(Finish(session), (QStringList{files[0], files[1], files[2], files[3]}));
    QVERIFY(QFile::exists(files[3].chopped(4) + u".mp3"_s));
    QVERIFY(!session.CloseRefused());
  }

  // Whatever the user does while a batch runs, no second run starts beside it.
  void NothingStartsASecondRun_data() {
    QTest::addColumn<QString>("act");
    QTest::addColumn<int>("queued");  // files the act adds to the batch
    QTest::newRow("preset picture clicked") << u"preset"_s << 0;
    QTest::newRow("files dropped on a picture") << u"drop on preset"_s << 1;
    QTest::newRow("files dropped on the list") << u"drop on list"_s << 1;
    QTest::newRow("file dropped on the open button") << u"drop on open"_s << 0;
    QTest::newRow("output type chosen") << u"output type"_s << 0;
    QTest::newRow("file chosen") << u"chosen file"_s << 0;
    QTest::newRow("panel pressed") << u"panel"_s << 0;
    QTest::newRow("preset mode left") << u"leave presets"_s << 0;
  }
  void NothingStartsASecondRun() {
    QFETCH(QString, act);
    QFETCH(int, queued);
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"first.wav"_s, u"second.wav"_s});
    session.ShowChosenFile(files[0]);
    session.SelectPreset(0);
    session.Convert();
    QVERIFY(session.IsBusy());
    // The row's text picks the act to perform. A new row needs its own branch here, or it would
    // pass through without doing anything to the session.
    if (act == u"preset"_s) session.SelectPreset(0);
    if (act == u"drop on preset"_s) session.DropOnPreset(0, {files[1]});
    if (act == u"drop on list"_s) session.DropOnList({files[1]});
    if (act == u"drop on open"_s) session.DropOnOpenButton({files[1]});
    if (act == u"output type"_s) session.ChooseOutputType(u".mp3"_s);
    if (act == u"chosen file"_s) session.ShowChosenFile(files[1]);
    if (act == u"panel"_s) session.PressPanel(ConverterSession::Panel::kAudio);
    if (act == u"leave presets"_s) session.LeavePresetMode();
    QVERIFY(!session.ConvertEnabled());
    // Convert is called directly although it is disabled, so the session itself has to turn down
    // the second start and not rely on the button.
    session.Convert();
    QCOMPARE(session.InputPath(), files[0]);
    const QStringList ended = Finish(session);
    // With queued 0 the slice holds the first file alone; with 1 it holds both, the added file
    // coming second. The check on the second .mp3 then shows that an act which queues nothing also
    // converts nothing.
    QCOMPARE(ended, files.mid(0, 1 + queued));
    for (const QString& file : ended) QVERIFY(QFile::exists(file.chopped(4) + u".mp3"_s));
    QCOMPARE(QFile::exists(files[1].chopped(4) + u".mp3"_s), queued > 0);
    QVERIFY(prompts.asked().isEmpty());
    QVERIFY(session.ConvertEnabled());
  }

  // A ticked duration limit with an empty box converts the whole input.
  void EmptyDurationConvertsWithoutALimit() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QString file = Files({u"a.wav"_s})[0];
    session.ShowChosenFile(file);
    session.SelectPreset(0);
    // The box stays empty, so no -t may be passed. A bare -t would make ffmpeg take the next
    // argument as the duration.
    session.Options().SetChecked(OptionCheck::kDurationLimit, true);
    session.Convert();
    QCOMPARE(Finish(session), QStringList{file});
    QVERIFY(prompts.asked().isEmpty());
    QVERIFY(QFileInfo(file.chopped(4) + u".mp3"_s).size() > 0);
  }

  void OpeningOnNoFileGivesAnEmptyCaption() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const int serial = session.CaptionSerial();
    session.OpenOnFile(QString());
    QCOMPARE(session.Caption(), QString());
    // The serial must move whenever the caption is set, since comparing texts could not tell one
    // empty caption from another.
    QVERIFY(session.CaptionSerial() != serial);
  }

  // A failed conversion and a refused file each cost one prompt, and the batch carries on. The
  // junk file did start, so it is among the ended ones; the file without an extension is refused
  // before it starts and is not. Both lose their ticks, so they are not tried again.
  void BatchGoesOnPastFailuresAndRefusals() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"junk.wav"_s, u"noname"_s, u"good.wav"_s, u"last.wav"_s});
    QFile junk(files[0]);
    // Opening for writing empties the copy, leaving text that ffmpeg cannot read as sound.
    QVERIFY(junk.open(QIODevice::WriteOnly));
    junk.write("not a sound");
    junk.close();
    session.DropOnList(files);
    session.SelectPreset(0);
    session.Convert();
    const QStringList ended = Finish(session);
    QCOMPARE(ended, (QStringList{files[3], files[0], files[2]}));
    QCOMPARE(Ticks(session), (QList<bool>{false, false, false, false}));
    QCOMPARE(prompts.asked().size(), 2);
    QVERIFY2(prompts.asked()[0].text.startsWith(u"No se pudo convertir junk.wav:\n"_s),
             qPrintable(prompts.asked()[0].text));
    // The prompt passes on ffmpeg's own error text below the session's first line.
    QVERIFY(prompts.asked()[0].text.contains(u"Invalid data"_s));
    QCOMPARE(prompts.asked()[1].text, u"El archivo \""_s + files[1] + u"\" no tiene extensión."_s);
    QVERIFY(!QFile::exists(files[0].chopped(4) + u".mp3"_s));
  }

  void CancelInTheMiddleOfABatchEndsIt() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"a.wav"_s, u"b.wav"_s, u"c.wav"_s});
    // An output that already exists makes the session ask before it converts a.wav.
    QFile taken(files[0].chopped(4) + u".mp3"_s);
    QVERIFY(taken.open(QIODevice::WriteOnly));
    taken.close();
    session.DropOnList(files);
    session.SelectPreset(0);
    session.Convert();  // c first, then a is asked about
    QCOMPARE(Finish(session), QStringList{files[2]});
    QCOMPARE(prompts.asked().size(), 1);
    QCOMPARE(prompts.asked()[0].kind, ScriptedPrompts::Kind::kQuestion);
    QCOMPARE(session.RunState(), ConverterSession::Run::kDone);
    // The cancelled file and the one behind it keep their ticks, so they remain to be converted.
    // The state is still kDone because one conversion did run.
    QCOMPARE(Ticks(session), (QList<bool>{true, true, false}));
    QVERIFY(session.ConvertEnabled());
  }

  // A chosen file is not enough in preset mode; a preset is needed too. The refusal comes before
  // anything starts, so the run state stays kNotYet and does not become kDone.
  void RefusalBeforeTheStartChangesNothing() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    const QStringList files = Files({u"a.wav"_s});
    session.ShowChosenFile(files[0]);
    session.Convert();  // "Plantillas" and no preset
    QCOMPARE(prompts.AskedTexts(), QStringList{u"Elija una plantilla o un tipo de archivo."_s});
    QVERIFY(!session.IsBusy());
    QCOMPARE(session.RunState(), ConverterSession::Run::kNotYet);
  }

  void BarShowsTheRealShare() {
    ScriptedPrompts prompts;
    ConverterSession session(prompts);
    // The spy is set up before Convert so that it sees the bar from the start.
    QSignalSpy bar(&session, &ConverterSession::BarChanged);
    session.ShowChosenFile(Files({u"a.wav"_s})[0]);
    session.SelectPreset(0);
    session.Convert();
    Finish(session);
    QVERIFY(bar.size() >= 2);
    // The bar must reach its full width just before it is cleared, so the last two signals are
    // kBarTwips and then 0.
    QCOMPARE(bar[bar.size() - 2][0].toInt(), ConverterSession::kBarTwips);
    QCOMPARE(bar.last()[0].toInt(), 0);
  }
};

QTEST_GUILESS_MAIN(ConverterSessionTest)
#include "test_converter_session.moc"
