/*
 * Checks the option model of the converter: its entry lists, its ticks and boxes, and the ffmpeg
 * argument text they add up to. A typical test builds a fresh ConverterOptions, changes it through
 * ChooseEntry, SetChecked or SetBoxText, and compares the resulting text character by character,
 * blanks included. Lists are addressed by index, so the tests look up an entry by its text first.
 * No ffmpeg runs here, and no options object outlives its test, so the tests do not depend on
 * their order.
 */
#include <QtTest>

#include "converter/converter_options.h"

using namespace Qt::StringLiterals;

namespace {

// The whole text must match, case and blanks included: "128x96" does not find the entry "128x96 ".
// An entry that is not in the list gives -1.
int EntryIndex(OptionList list, const QString& entry) {
  return static_cast<int>(ListEntries(list).indexOf(entry));
}

// A failed QVERIFY2 returns from this helper alone. The test is then marked as failed, but its
// remaining lines still run, with the list left as it was.
void Choose(ConverterOptions& options, OptionList list, const QString& entry) {
  const int index = EntryIndex(list, entry);
  QVERIFY2(index >= 0, qPrintable(entry));
  options.ChooseEntry(list, index);
}

}  // namespace

class ConverterOptionsTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // The counts include the leading "Auto", so the 3 of kAspectRatio are "Auto", one more ratio and
  // "16:9". Adding or removing an entry means changing the count here, and the last text too if
  // the end of the list moves.
  void ListsHoldTheirEntries_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("last");
    QTest::newRow("Combo7") << int(OptionList::kVideoBitrate) << 10 << "2000";
    QTest::newRow("Combo8") << int(OptionList::kFrameSize) << 28 << "7680x4800";
    QTest::newRow("Combo9") << int(OptionList::kAspectRatio) << 3 << "16:9";
    QTest::newRow("Combo10") << int(OptionList::kVideoCodec) << 124 << "zmbv";
    QTest::newRow("Combo11") << int(OptionList::kVideoTag) << 17 << "M4S2";
    QTest::newRow("Combo13") << int(OptionList::kFrameRate) << 10 << "30000/1001";
    QTest::newRow("Combo14") << int(OptionList::kAudioChannels) << 3 << "Mono";
    QTest::newRow("Combo3") << int(OptionList::kAudioBitrate) << 18 << "384";
    QTest::newRow("Combo16") << int(OptionList::kAudioCodec) << 100 << "xan_dpcm";
    QTest::newRow("Combo17") << int(OptionList::kSampleRate) << 9 << "44100";
    QTest::newRow("Combo18") << int(OptionList::kAudioTag) << 4 << "WMA2";
  }
  void ListsHoldTheirEntries() {
    QFETCH(int, list);
    QFETCH(int, count);
    QFETCH(QString, last);
    // The column holds the enum as an int, which is cast back here.
    const QStringList& entries = ListEntries(OptionList(list));
    QCOMPARE(entries.size(), count);
    QCOMPARE(entries.first(), u"Auto"_s);
    QCOMPARE(entries.last(), last);
    // removeDuplicates changes the list it is called on and returns how many entries it dropped,
    // so it works on a copy and must return 0.
    QCOMPARE(QStringList(entries).removeDuplicates(), 0);
  }

  // Unlike the option lists, the output types hold ".mp3" twice and tell ".Avi" from ".avi". A
  // lookup by text therefore finds the first ".mp3", and removing duplicates or folding case would
  // shift the indexes behind it.
  void OutputTypesKeepTheirDuplicates() {
    const QStringList& types = OutputTypes();
    QCOMPARE(types.size(), 99);
    QCOMPARE(types.first(), u"Plantillas"_s);
    QCOMPARE(types[1], u".mp3"_s);
    QCOMPARE(types.last(), u".xa"_s);
    QCOMPARE(types.count(u".mp3"_s), 2);
    QVERIFY(types.contains(u".Avi"_s) && types.contains(u".avi"_s));
    // The trailing blank belongs to the entry and reaches the command text, as the first row of
    // ListEntryGivesItsFragment_data shows.
    QCOMPARE(ListEntries(OptionList::kFrameSize)[1], u"128x96 "_s);
  }

  // A new object already has "same quality" ticked, which puts -sameq in the text and disables the
  // video bitrate list. ChosenEntry is -1 while nothing has been chosen; that differs from index
  // 0, which is "Auto", though neither adds a fragment.
  void StartsAsTheWindowOpens() {
    const ConverterOptions options;
    QCOMPARE(options.PanelText(), u" -sameq "_s);
    QVERIFY(options.IsChecked(OptionCheck::kSameQuality));
    QVERIFY(!options.IsEnabled(OptionList::kVideoBitrate));
    QVERIFY(options.IsEnabled(OptionList::kFrameSize));
    QCOMPARE(options.ChosenEntry(OptionList::kAudioCodec), -1);
    QVERIFY(!options.IsEnabled(OptionBox::kDuration));
  }

  void ListEntryGivesItsFragment_data() {
    QTest::addColumn<int>("list");
    QTest::addColumn<QString>("entry");
    QTest::addColumn<QString>("fragment");
    // The entry's own blank ends the fragment, so this one closes with a blank where the next rows
    // do not.
    QTest::newRow("frame size with its blank") << int(OptionList::kFrameSize) << "128x96 "
                                               << " -s 128x96 ";
    QTest::newRow("aspect") << int(OptionList::kAspectRatio) << "16:9"
                            << " -aspect 16:9";
    QTest::newRow("video codec") << int(OptionList::kVideoCodec) << "mpeg4"
                                 << " -vcodec mpeg4";
    QTest::newRow("video tag") << int(OptionList::kVideoTag) << "XVID"
                               << " -vtag XVID";
    QTest::newRow("frame rate") << int(OptionList::kFrameRate) << "30000/1001"
                                << " -r 30000/1001";
    // Channel entries are words in the list and numbers in the text: "Stereo" becomes 2 and "Mono"
    // becomes 1.
    QTest::newRow("stereo") << int(OptionList::kAudioChannels) << "Stereo"
                            << " -ac 2";
    QTest::newRow("mono") << int(OptionList::kAudioChannels) << "Mono"
                          << " -ac 1";
    // Audio bitrates are listed in thousands and written out in full, so 128 becomes 128000. The
    // video bitrate keeps its number and gets the suffix "kb" instead.
    QTest::newRow("audio bitrate in bits") << int(OptionList::kAudioBitrate) << "128"
                                           << " -ab 128000";
    QTest::newRow("audio codec") << int(OptionList::kAudioCodec) << "libmp3lame"
                                 << " -acodec libmp3lame";
    QTest::newRow("sample rate") << int(OptionList::kSampleRate) << "22050"
                                 << " -ar 22050";
    QTest::newRow("audio tag") << int(OptionList::kAudioTag) << "WMA2"
                               << " -atag WMA2";
  }
  void ListEntryGivesItsFragment() {
    QFETCH(int, list);
    QFETCH(QString, entry);
    QFETCH(QString, fragment);
    ConverterOptions options;
    Choose(options, OptionList(list), entry);
    // The text of a new object ends with a blank and a fragment begins with one, so two blanks
    // meet here. They are part of the expected text.
    QCOMPARE(options.PanelText(), u" -sameq "_s + fragment);
    // "Auto" is a real choice that takes the fragment away again, leaving the text as it was at
    // the start.
    Choose(options, OptionList(list), u"Auto"_s);
    QCOMPARE(options.PanelText(), u" -sameq "_s);
  }

  // The order of the text is fixed by the options and not by the order in which the user sets
  // them. Setting them nearly back to front would expose an implementation that simply appends.
  void FragmentsJoinInTheirOrder() {
    ConverterOptions options;
    // Chosen in the reverse of their order.
    options.SetChecked(OptionCheck::kSizeLimit, true);
    options.SetBoxText(OptionBox::kSizeMb, u"2"_s);
    options.SetChecked(OptionCheck::kDurationLimit, true);
    options.SetBoxText(OptionBox::kDuration, u"10"_s);
    Choose(options, OptionList::kAudioCodec, u"mp2"_s);
    Choose(options, OptionList::kAudioChannels, u"Mono"_s);
    options.SetChecked(OptionCheck::kMpeg4HQ, true);
    options.SetChecked(OptionCheck::kTwoPass, true);
    Choose(options, OptionList::kVideoCodec, u"mpeg4"_s);
    // With this tick on, -sameq would take the place of the -b fragment expected below.
    options.SetChecked(OptionCheck::kSameQuality, false);
    Choose(options, OptionList::kVideoBitrate, u"512"_s);
    options.SetChecked(OptionCheck::kStartOffset, true);
    // The video fragments come first, then audio, then the limits. The size is counted in units of
    // 1024 * 1024 bytes, so 2 gives 2097152. The start offset is ticked with its boxes untouched
    // and still gives its full zero time.
    QCOMPARE(options.PanelText(),
             u" -b 512kb -vcodec mpeg4 -pass 1/2 -flags +4mv+aic -cmp 2 -subcmp 2 -mbd rd -g 300"
             u" -ac 1 -acodec mp2 -t 10  -fs 2097152  -ss 00:00:00.000"_s);
    // LimitsText is the tail of the same text: duration, size and start offset, without the video
    // and audio parts.
    QCOMPARE(options.LimitsText(), u" -t 10  -fs 2097152  -ss 00:00:00.000"_s);
  }

  // While "same quality" is ticked, -sameq replaces -b and the bitrate list is disabled, but its
  // entry is kept. With the tick off and no bitrate chosen the text is empty, not a lone blank.
  void SameQualityRulesTheVideoBitrate() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kSameQuality, false);
    QVERIFY(options.IsEnabled(OptionList::kVideoBitrate));
    QCOMPARE(options.PanelText(), QString());
    Choose(options, OptionList::kVideoBitrate, u"800"_s);
    QCOMPARE(options.VideoBitrate(), u" -b 800kb"_s);
    options.SetChecked(OptionCheck::kSameQuality, true);
    QVERIFY(!options.IsEnabled(OptionList::kVideoBitrate));
    QCOMPARE(options.PanelText(), u" -sameq "_s);
    // Unticked again: the list's entry comes back into force.
    options.SetChecked(OptionCheck::kSameQuality, false);
    QCOMPARE(options.PanelText(), u" -b 800kb"_s);
  }

  // -vn takes the place of the size, codec, pass and -sameq fragments. The kMpeg4HQ flags are the
  // exception: they stay in the text although their tick is disabled. Audio is not touched, so 64
  // still gives -ab 64000.
  void NoVideoTickedEmptiesTheVideoFragments() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kMpeg4HQ, true);
    options.SetChecked(OptionCheck::kTwoPass, true);
    Choose(options, OptionList::kFrameSize, u"320x240"_s);
    Choose(options, OptionList::kVideoCodec, u"mpeg4"_s);
    Choose(options, OptionList::kAudioBitrate, u"64"_s);
    options.SetChecked(OptionCheck::kNoVideo, true);
    QCOMPARE(options.PanelText(),
             u" -vn -flags +4mv+aic -cmp 2 -subcmp 2 -mbd rd -g 300 -ab 64000"_s);
    for (OptionList list :
         {OptionList::kVideoBitrate, OptionList::kFrameSize, OptionList::kAspectRatio,
          OptionList::kVideoCodec, OptionList::kVideoTag, OptionList::kFrameRate}) {
      QVERIFY(!options.IsEnabled(list));
    }
    for (OptionCheck check :
         {OptionCheck::kTwoPass, OptionCheck::kSameQuality, OptionCheck::kMpeg4HQ}) {
      QVERIFY(!options.IsEnabled(check));
    }
    // Disabled lists keep showing their entries.
    QCOMPARE(options.ChosenText(OptionList::kVideoCodec), u"mpeg4"_s);
    QVERIFY(options.IsChecked(OptionCheck::kMpeg4HQ));
  }

  // Unticking "no video" does not bring the earlier choices back; it returns the video panel to
  // its starting state. "Same quality" comes back ticked although it was unticked before, and that
  // in turn disables the bitrate list again.
  void NoVideoUntickedResetsTheVideoPanel() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kSameQuality, false);
    options.SetChecked(OptionCheck::kMpeg4HQ, true);
    options.SetChecked(OptionCheck::kTwoPass, true);
    Choose(options, OptionList::kVideoCodec, u"flv"_s);
    Choose(options, OptionList::kFrameRate, u"25"_s);
    options.SetChecked(OptionCheck::kNoVideo, true);
    options.SetChecked(OptionCheck::kNoVideo, false);
    QCOMPARE(options.PanelText(), u" -sameq "_s);
    QVERIFY(options.IsChecked(OptionCheck::kSameQuality));
    QVERIFY(!options.IsChecked(OptionCheck::kTwoPass));
    QVERIFY(!options.IsChecked(OptionCheck::kMpeg4HQ));
    QVERIFY(!options.IsEnabled(OptionList::kVideoBitrate));
    QVERIFY(options.IsEnabled(OptionCheck::kTwoPass));
    QCOMPARE(options.ChosenText(OptionList::kVideoCodec), u"Auto"_s);
    QCOMPARE(options.ChosenText(OptionList::kFrameRate), u"Auto"_s);
  }

  // The audio side follows the same pattern: -an replaces the audio fragments while the tick is
  // on, and unticking it sets the lists back to "Auto". The -sameq of the video side stays
  // throughout.
  void NoAudioEmptiesAndResetsTheAudioPanel() {
    ConverterOptions options;
    Choose(options, OptionList::kAudioCodec, u"ac3"_s);
    Choose(options, OptionList::kSampleRate, u"32000"_s);
    options.SetChecked(OptionCheck::kNoAudio, true);
    QCOMPARE(options.PanelText(), u" -sameq  -an"_s);
    QVERIFY(!options.IsEnabled(OptionList::kAudioTag));
    options.SetChecked(OptionCheck::kNoAudio, false);
    QCOMPARE(options.PanelText(), u" -sameq "_s);
    QVERIFY(options.IsEnabled(OptionList::kAudioTag));
    QCOMPARE(options.ChosenText(OptionList::kAudioCodec), u"Auto"_s);
  }

  // Box texts go into the time as typed. With minutes "1" and seconds "30" the result is
  // 00:1:30.000, while untouched boxes supply their initial zeros.
  void StartOffsetBoxesAreNotPadded() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kStartOffset, true);
    QCOMPARE(options.BoxText(OptionBox::kStartMinutes), u"00"_s);
    QCOMPARE(options.StartOffset(), u" -ss 00:00:00.000"_s);
    options.SetBoxText(OptionBox::kStartMinutes, u"1"_s);
    options.SetBoxText(OptionBox::kStartSeconds, u"30"_s);
    QCOMPARE(options.StartOffset(), u" -ss 00:1:30.000"_s);
    options.SetChecked(OptionCheck::kStartOffset, false);
    QCOMPARE(options.StartOffset(), QString());
    QVERIFY(!options.IsEnabled(OptionBox::kStartSeconds));
  }

  // Each row types its texts into the box one after another. Text that gives no usable number
  // leaves the last good size in force, so "2" followed by "x" still limits to 2097152 bytes. A
  // fraction counts too: 0.5 * 1048576 is 524288.
  void SizeLimitKeepsItsLastNumber_data() {
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("fragment");
    QTest::newRow("2 Mb") << QStringList{u"2"_s} << " -fs 2097152 ";
    QTest::newRow("typed, then deleted") << QStringList{u"2"_s, QString()} << " -fs 2097152 ";
    QTest::newRow("then text") << QStringList{u"2"_s, u"x"_s} << " -fs 2097152 ";
    QTest::newRow("fraction") << QStringList{u"0.5"_s} << " -fs 524288 ";
    QTest::newRow("never a number") << QStringList{u"abc"_s} << "";
    // These texts can be read as floating-point values, but none fits an integer byte count, so a
    // check that the text parses as a number would not be enough.
    QTest::newRow("too large for a byte count")
        << QStringList{u"2"_s, u"1e70"_s, u"inf"_s, u"nan"_s} << " -fs 2097152 ";
  }
  void SizeLimitKeepsItsLastNumber() {
    QFETCH(QStringList, typed);
    QFETCH(QString, fragment);
    ConverterOptions options;
    options.SetChecked(OptionCheck::kSizeLimit, true);
    for (const QString& text : typed) options.SetBoxText(OptionBox::kSizeMb, text);
    QCOMPARE(options.SizeLimit(), fragment);
    // The remembered number has no effect once the tick is off.
    options.SetChecked(OptionCheck::kSizeLimit, false);
    QCOMPARE(options.SizeLimit(), QString());
  }

  // The duration follows the current text of its box, where the size limit remembers its last
  // number. An empty or blank box therefore means no limit, even after a valid 7 was typed.
  void DurationFollowsItsBox() {
    ConverterOptions options;
    options.SetChecked(OptionCheck::kDurationLimit, true);
    QVERIFY(options.IsEnabled(OptionBox::kDuration));
    QCOMPARE(options.DurationLimit(), QString());
    options.SetBoxText(OptionBox::kDuration, u"5"_s);
    QCOMPARE(options.DurationLimit(), u" -t 5 "_s);
    options.SetChecked(OptionCheck::kDurationLimit, false);
    QCOMPARE(options.DurationLimit(), QString());
    // Ticked again, the box is emptied: no limit, rather than a -t without a number.
    options.SetChecked(OptionCheck::kDurationLimit, true);
    QCOMPARE(options.BoxText(OptionBox::kDuration), QString());
    QCOMPARE(options.DurationLimit(), QString());
    options.SetBoxText(OptionBox::kDuration, u"7"_s);
    options.SetBoxText(OptionBox::kDuration, u" "_s);
    QCOMPARE(options.DurationLimit(), QString());
  }
};

// The options need no window, so a QCoreApplication is enough and the test runs without a display.
// The moc include below is needed because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(ConverterOptionsTest)
#include "test_converter_options.moc"
