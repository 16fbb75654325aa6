
/*
 * Saves a small made-up video under many titles, sites and qualities and checks the name it gets,
 * the questions asked, the bytes on disk and what else lies in the folder. Each test starts from
 * folders and a fetched file made anew by init, and the _data slots feed their rows to the slot of
 * the same name. A helper moves the download folder to shared memory, so that the same checks run
 * with a copy in place of a rename. Failures come from blocking folders, missing paths and a limit
 * on file size. The last tests do the same for the history file.
 */
#include <cerrno>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/list_file.h"
#include "common/paths.h"
#include "download/file_transfer.h"
#include "download/save_folders.h"
#include "download/saved_files.h"
#include "i18n/lookup_text.h"
#include "i18n/text_keys.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

// Replaces what the file held before, as WriteOnly truncates. Tests use it both to make the
// fetched file and to plant files that a save must respect or replace.
bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

// A missing file and an empty one both give an empty array, so comparing the result with non-empty
// bytes also proves that the file is there.
QByteArray ReadFile(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The inode of `path`, 0 when there is none.
ino_t Inode(const QString& path) {
  // An inode stays the same through a rename and differs for a copy made beside the original,
  // which is how Names tells the two apart.
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// The number of the file system that holds `path`, 0 when the path cannot be read. Two paths with
// equal numbers are on one file system.
dev_t Device(const QString& path) {
  struct stat info {};
  return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_dev : 0;
}

}  // namespace

// Holds the folders and the fetched file shared by the tests. Qt Test calls init before each row,
// so a test may delete, fill or replace them freely, but anything global, such as the language
// file or the environment, must be put back by the test that changed it.
class SavedFilesTest : public QObject {
  Q_OBJECT
 private Q_SLOTS:
  // When this check fails, Qt Test runs none of the test functions, so nothing is written outside
  // a valid test home.
  void initTestCase() { QVERIFY(home_.isValid()); }

  // The download folder moves to a file system of its own (shared memory), so the fetched
  // file's bytes must be copied; skips when the machine has none apart.
  void UseDownloadFolderOnAnotherFileSystem() {
    other_fs_.reset(new QTemporaryDir(u"/dev/shm/dunmora-test-XXXXXX"_s));
    // Shared memory can be the file system of the temporary folder too, for example when both
    // paths lie on one tmpfs. A rename would then succeed and no bytes would be copied, so the
    // device numbers must differ.
    if (!other_fs_->isValid() || Device(other_fs_->path()) == Device(root_->path())) {
      QSKIP("no second file system at /dev/shm");
    }
    QVERIFY(QDir(other_fs_->path()).mkpath(u"Brisol Flv"_s));
    // From here on the tests save to this folder, while temp_file_ stays under root_. The last
    // part of the path is the same as in init, so the expected file names need no change.
    folder_ = other_fs_->filePath(u"Brisol Flv"_s);
  }

  // A fresh AppFolder holding the fetched file and an empty download folder beside it.
  void init() {
    // Names takes a null other_fs_ to mean one file system. A folder left from an earlier row
    // would switch off its inode check.
    other_fs_.reset();
    root_.reset(new QTemporaryDir);
    QVERIFY(root_->isValid());
    QVERIFY(QDir(root_->path()).mkpath(u"app"_s));
    QVERIFY(QDir(root_->path()).mkpath(u"Brisol Flv"_s));
    // Set before AppFile is called below, since the fetched file has to lie in this new folder and
    // not in that of the row before.
    SetAppFolder(root_->filePath(u"app"_s));
    folder_ = root_->filePath(u"Brisol Flv"_s);
    temp_file_ = AppFile(u"Kelvaro.flv"_s);
    // The length 9 is given because the literal holds zero bytes, at the first of which a plain C
    // string would end. With the filler the video has 300 009 bytes, well above the 64 KiB limit
    // used by the tests of failing copies.
    video_ = QByteArray("FLV\x01\x05\0\0\0\x09", 9) + QByteArray(300000, 'v');
    QVERIFY(WriteFile(temp_file_, video_));
  }

  void BlankTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("blanked");
    // The colon becomes a blank and the blank after it stays, hence two blanks between "Clip" and
    // "one". The question mark turns into a blank at the end, which the main channel trims.
    QTest::newRow("main: colon, slash, question mark")
        << "Clip: one/two?" << Channel::kMain << "Clip  one two";
    QTest::newRow("main: every character of the rule")
        << "a/b\\c<d>e:f|g\"h*i?j&k\tl\nm\rn" << Channel::kMain << "a b c d e f g h i j k l m n";
    // Trimming has to come after blanking: the ampersands turn into blanks first and then go with
    // the blanks around them.
    QTest::newRow("main: trimmed ends") << "  &Clip&  " << Channel::kMain << "Clip";
    // The u""_s literal keeps the zero byte inside the title. The escape character becomes a blank
    // but "[0m" is plain text and stays, and the two controls at the end are trimmed.
    QTest::newRow("main: other controls")
        << u"a\0b\x1b[0mc\x7f\x85"_s << Channel::kMain << "a b [0mc";
    // These look like a slash but are other characters, which separate no folders, so they pass
    // unchanged.
    QTest::newRow("main: look-alikes stay")
        << u"a\u2215b\uFF0Fc\u29F8"_s << Channel::kMain << u"a\u2215b\uFF0Fc\u29F8"_s;
    // A name such as "evil\u202Egpj.exe.flv" shows as something else; a tag character
    // outside the plane of the others is one character too, and gives one blank.
    QTest::newRow("main: invisible and direction-changing characters")
        << u"evil\u202Egpj.exe\u200Bx\uFEFFy\u00ADz\u200Dw\u2066v\U000E0041u"_s << Channel::kMain
        << "evil gpj.exe x y z w v u";
    // A whole surrogate pair is one character and stays. The lone high half before "b" gives a
    // blank, and the lone low half at the end gives one that is trimmed.
    QTest::newRow("main: emoji stay, halves of a pair go")
        << u"\U0001F600a"_s + QChar(0xD83D) + u"b"_s + QChar(0xDE00) << Channel::kMain
        << u"\U0001F600a b"_s;
    QTest::newRow("second: format characters too")
        << u"\u202Ex\uFEFF"_s << Channel::kSecond << " x ";
    // The question mark's blank joins the title's own last blank, so the result ends in two, and
    // the first blank stays as well.
    QTest::newRow("second: not trimmed")
        << " Clip: one/two? " << Channel::kSecond << " Clip  one two  ";
    QTest::newRow("second: controls too") << "a\tb\nc\0" << Channel::kSecond << "a b c";
  }
  void BlankTitle() {
    QFETCH(QString, title);
    QFETCH(Channel, channel);
    QFETCH(QString, blanked);
    // The leading :: is needed because the test slot has the same name and hides the free function
    // inside the class.
    QCOMPARE(::BlankTitle(title, channel), blanked);
  }

  void SavedFileSuffix_data() {
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("suffix");
    // The site is decisive here: quality "22" would add " (HD)" to a video, but a goear file gets
    // the bare ".mp3".
    QTest::newRow("goear, any quality") << "goear"
                                        << "22" << Channel::kMain << ".mp3";
    QTest::newRow("mp3tube") << "mp3tube"
                             << "5" << Channel::kMain << ".mp3";
    QTest::newRow("youtube HQ") << "youtube"
                                << "5" << Channel::kMain << " (HQ).flv";
    QTest::newRow("dailymotion HD") << "dailymotion"
                                    << "22" << Channel::kMain << " (HD).flv";
    QTest::newRow("normal") << "youtube"
                            << "0" << Channel::kMain << ".flv";
    QTest::newRow("3gp") << "youtube"
                         << "&fmt=13" << Channel::kMain << ".flv";
    QTest::newRow("quality never chosen") << "todaspaginas"
                                          << "" << Channel::kMain << ".flv";
    QTest::newRow("second: goear") << "goear"
                                   << "0" << Channel::kSecond << ".mp3";
    // The second channel knows only goear as a source of ".mp3". The same site gives ".mp3" on the
    // main channel.
    QTest::newRow("second: mp3tube") << "mp3tube"
                                     << "0" << Channel::kSecond << ".flv";
    // The second channel adds no quality mark: "22" gives " (HD).flv" on the main channel and a
    // plain ".flv" here.
    QTest::newRow("second: HD") << "dalealplay"
                                << "22" << Channel::kSecond << ".flv";
  }
  void SavedFileSuffix() {
    QFETCH(QString, site);
    QFETCH(QString, quality);
    QFETCH(Channel, channel);
    QFETCH(QString, suffix);
    QCOMPARE(::SavedFileSuffix(site, quality, channel), suffix);
  }

  // `existing` names files already in the folder ("old" inside), or folders when they end
  // in "/", which no copy can replace. An empty `saved` means nothing may be saved.
  void Names_data() {
    QTest::addColumn<Channel>("channel");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("site");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QStringList>("existing");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QStringList>("asked");
    // The two questions belong to different moments. The main channel asks this one before it
    // would replace a file; the second channel replaces without asking and puts the other question
    // only after a copy was refused.
    const QString taken = u"Existe un video con el mismo nombre:"_s;
    const QString retry = u"Escribe un nombre para el video:"_s;
    const auto kMain = Channel::kMain;
    const auto kSecond = Channel::kSecond;
    QTest::newRow("title with colon, slash, question mark")
        << kMain << "Clip: one/two?"
        << "youtube"
        << "0" << QStringList() << QStringList() << "Brisol Clip  one two.flv" << QStringList();
    // The prefix and the suffix alone make the name, blank included, so even an empty title gives
    // a usable file name.
    QTest::newRow("empty title") << kMain << ""
                                 << "youtube"
                                 << "0" << QStringList() << QStringList() << "Brisol .flv"
                                 << QStringList();
    QTest::newRow("dailymotion in HD")
        << kMain << "Clip"
        << "dailymotion"
        << "22" << QStringList() << QStringList() << "Brisol Clip (HD).flv" << QStringList();
    QTest::newRow("goear in HQ") << kMain << "Song"
                                 << "goear"
                                 << "5" << QStringList() << QStringList() << "Brisol Song.mp3"
                                 << QStringList();
    QTest::newRow("taken, new name typed")
        << kMain << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv"_s} << QStringList{u"Otro"_s} << "Brisol Otro.flv"
        << QStringList{taken};
    // A typed name is blanked like a title: both slashes become blanks, so the file stays in the
    // download folder.
    QTest::newRow("taken, typed name with slashes")
        << kMain << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv"_s} << QStringList{u"../a/b"_s}
        << "Brisol .. a b.flv" << QStringList{taken};
    // One question is enough: the name typed in answer to it is taken as consent, even when
    // another file has it, and no second question follows.
    QTest::newRow("taken, taken name typed again replaces it")
        << kMain << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv"_s, u"Brisol Otro.flv"_s} << QStringList{u"Otro"_s}
        << "Brisol Otro.flv" << QStringList{taken};
    // With no typed text queued the prompt is answered by Cancel. The video is still saved, under
    // the first free number, and the old file stays.
    QTest::newRow("taken, Cancel keeps both")
        << kMain << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv"_s} << QStringList() << "Brisol Clip (2).flv"
        << QStringList{taken};
    // Number 2 is taken too, so the count goes on to 3. The number stands before the quality mark,
    // not at the end of the name.
    QTest::newRow("taken twice, Cancel")
        << kMain << "Clip"
        << "youtube"
        << "5" << QStringList{u"Brisol Clip (HQ).flv"_s, u"Brisol Clip (2) (HQ).flv"_s}
        << QStringList() << "Brisol Clip (3) (HQ).flv" << QStringList{taken};
    // The user types the taken name again, which would replace a file, but here a folder has it,
    // so the copy fails and nothing is saved in the download folder.
    QTest::newRow("copy refused") << kMain << "Clip"
                                  << "youtube"
                                  << "0" << QStringList{u"Brisol Clip.flv/"_s}
                                  << QStringList{u"Clip"_s} << "" << QStringList{taken};
    // The old file with this name is replaced without a question, and its two last blanks show
    // that the second channel does not trim.
    QTest::newRow("second: not trimmed, no prompt")
        << kSecond << "Clip: one/two? "
        << "youtube"
        << "0" << QStringList{u"Brisol Clip  one two  .flv"_s} << QStringList()
        << "Brisol Clip  one two  .flv" << QStringList();
    QTest::newRow("second: goear")
        << kSecond << "Song"
        << "goear"
        << "0" << QStringList() << QStringList() << "Brisol Song.mp3" << QStringList();
    // A name typed on the second channel gets ".flv" but not the "Brisol " prefix that the main
    // channel puts before typed names.
    QTest::newRow("second: refused, typed name")
        << kSecond << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv/"_s} << QStringList{u"mine/../x"_s}
        << "mine .. x.flv" << QStringList{retry};
    QTest::newRow("second: refused, Cancel")
        << kSecond << "Clip"
        << "youtube"
        << "0" << QStringList{u"Brisol Clip.flv/"_s} << QStringList() << "" << QStringList{retry};
    // The folder "mine.flv" can block the second try only because a typed name gets ".flv" even
    // for goear. With ".mp3" the save would succeed. After this second refusal there is no further
    // question.
    QTest::newRow("second: refused twice")
        << kSecond << "Clip"
        << "goear"
        << "0" << QStringList{u"Brisol Clip.mp3/"_s, u"mine.flv/"_s} << QStringList{u"mine"_s} << ""
        << QStringList{retry};
  }
  void Names() {
    QFETCH(Channel, channel);
    QFETCH(QString, title);
    QFETCH(QString, site);
    QFETCH(QString, quality);
    QFETCH(QStringList, existing);
    QFETCH(QStringList, typed);
    QFETCH(QString, saved);
    QFETCH(QStringList, asked);
    QDir folder(folder_);
    for (const QString& name : existing) {
      if (name.endsWith(u'/')) {
        QVERIFY(folder.mkdir(name.chopped(1)));
      } else {
        QVERIFY(WriteFile(folder.filePath(name), "old"));
      }
    }
    ScriptedPrompts prompts;
    for (const QString& text : typed) prompts.QueueInput(text);
    // Read before the save, as afterwards the fetched file is no longer at this path.
    const ino_t fetched = Inode(temp_file_);

    const SaveOutcome outcome =
        SaveDownloadedFile(temp_file_, folder_, title, site, quality, channel, prompts);

    // Compares the whole list, so a question too many fails as surely as a missing one.
    QCOMPARE(prompts.AskedTexts(), asked);
    for (const auto& prompt : prompts.asked()) QCOMPARE(prompt.title, u"Nombre del Video"_s);
    QCOMPARE(outcome.saved, !saved.isEmpty());
    if (saved.isEmpty()) {
      // What could not be saved keeps the title's name in the writable folder, and the
      // message says where.
      QVERIFY(!outcome.error.isEmpty());
      // The kept name comes from the title and not from what the user typed: in "second: refused
      // twice" the typed name was "mine", yet the file begins with "Brisol Clip.".
      QCOMPARE(QFileInfo(outcome.kept).path(), WritableFolder());
      QVERIFY(QFileInfo(outcome.kept).fileName().startsWith(u"Brisol Clip."_s));
      QVERIFY2(outcome.error.endsWith(u"El video se ha guardado en \""_s + outcome.kept + u'"'),
               qPrintable(outcome.error));
      QCOMPARE(ReadFile(outcome.kept), video_);
      QVERIFY(!QFile::exists(temp_file_));
    } else {
      QVERIFY(outcome.kept.isEmpty());
      QCOMPARE(outcome.path, folder.filePath(saved));
      QCOMPARE(ReadFile(outcome.path), video_);
      // Saved means moved: on one file system the fetched file itself, by a rename.
      QVERIFY(!QFile::exists(temp_file_));
      // Across file systems the bytes land in a new file, and inode numbers of two file systems
      // say nothing about each other, so the check applies to one file system only.
      if (!other_fs_) QCOMPARE(Inode(outcome.path), fetched);
    }
    for (const QString& name : existing) {
      // The file that was saved over is left out, as are folders, which have no bytes to compare.
      if (name != saved && !name.endsWith(u'/')) QCOMPARE(ReadFile(folder.filePath(name)), "old");
    }
    // replaceInStrings changes `existing` itself as well as returning it. It must therefore stay
    // after the loop above, which still needs the "/" to tell folders from files.
    QStringList expected_entries = existing.replaceInStrings(u"/"_s, QString());
    // A replaced file is in the list already, and adding it again would expect two entries of one
    // name.
    if (!saved.isEmpty() && !expected_entries.contains(saved)) expected_entries << saved;
    expected_entries.sort();
    // Hidden entries are listed too, so a part file left behind, whose name starts with a dot,
    // would show up here.
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             expected_entries);
  }

  // The same names when the bytes are copied from one file system to the other.
  void NamesOnAnotherFileSystem_data() { Names_data(); }
  // The folder must move before Names() runs, since Names() creates the existing files in folder_.
  // Setting other_fs_ also turns off its inode check.
  void NamesOnAnotherFileSystem() {
    UseDownloadFolderOnAnotherFileSystem();
    Names();
  }

  // Across file systems the copy runs on a thread of its own: Save() returns before it ends,
  // and the outcome arrives through the event loop. A saver closed meanwhile finishes the copy
  // first, so closing the program loses no video.
  void CopyAcrossFileSystemsRunsBesideTheWindow_data() {
    QTest::addColumn<bool>("closed_at_once");
    QTest::newRow("outcome through the event loop") << false;
    QTest::newRow("closed while copying") << true;
  }
  void CopyAcrossFileSystemsRunsBesideTheWindow() {
    QFETCH(bool, closed_at_once);
    UseDownloadFolderOnAnotherFileSystem();
    // Forty times 300 009 bytes, about 12 MB, so the thread has a real amount to copy.
    QVERIFY(WriteFile(temp_file_, video_.repeated(40)));
    ScriptedPrompts prompts;
    auto saver = std::make_unique<DownloadSaver>();
    QSignalSpy finished(saver.get(), &DownloadSaver::Finished);
    saver->Save({temp_file_, folder_, u"Clip"_s, u"youtube"_s, u"0"_s, Channel::kMain, {}},
                prompts);
    QVERIFY(saver->Saving());
    // No event loop has run since Save(), so an outcome that comes through the loop cannot be here
    // yet, even if the copy has already ended.
    QVERIFY(finished.isEmpty());
    const QString saved = QDir(folder_).filePath(u"Brisol Clip.flv"_s);
    if (closed_at_once) {
      // The destructor waits for the copy, which is why the checks below can read the saved file
      // at once without waiting for a signal.
      saver.reset();
    } else {
      QVERIFY(finished.wait(20000));
      QVERIFY(!saver->Saving());
      // The first front() is the first emission of the signal, the second its first argument.
      const auto outcome = finished.front().front().value<SaveOutcome>();
      QVERIFY2(outcome.saved, qPrintable(outcome.error));
      QCOMPARE(outcome.path, saved);
    }
    QCOMPARE(ReadFile(saved), video_.repeated(40));
    QVERIFY(!QFile::exists(temp_file_));
    QCOMPARE(QDir(folder_).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Brisol Clip.flv"_s});
    QVERIFY(prompts.asked().isEmpty());
  }

  void MissingFiles_data() {
    QTest::addColumn<bool>("folder_missing");
    QTest::addColumn<Channel>("channel");
    QTest::newRow("download folder, main") << true << Channel::kMain;
    QTest::newRow("download folder, second") << true << Channel::kSecond;
    QTest::newRow("fetched file, main") << false << Channel::kMain;
  }
  void MissingFiles() {
    QFETCH(bool, folder_missing);
    QFETCH(Channel, channel);
    if (folder_missing) {
      QVERIFY(QDir(folder_).removeRecursively());
    } else {
      // Without the fetched file there is nothing to keep either, so `kept` must be empty and the
      // download folder must not gain an empty or partial file.
      QVERIFY(QFile::remove(temp_file_));
    }
    ScriptedPrompts prompts;
    const SaveOutcome outcome =
        SaveDownloadedFile(temp_file_, folder_, u"Clip"_s, u"youtube"_s, u"0"_s, channel, prompts);
    QVERIFY(!outcome.saved);
    QVERIFY(!outcome.error.isEmpty());
    if (folder_missing) {
      QCOMPARE(outcome.kept, WritableFile(u"Brisol Clip.flv"_s));
      QCOMPARE(ReadFile(outcome.kept), video_);
    } else {
      QVERIFY(outcome.kept.isEmpty());
      QVERIFY(QDir(folder_).isEmpty(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot));
    }
  }

  // A kept video never replaces one kept before; the next fetched file cannot touch it.
  void KeptVideosTakeFreeNames() {
    // With the download folder gone each save below fails, which sends the video to the writable
    // folder.
    QVERIFY(QDir(folder_).removeRecursively());
    QVERIFY(WriteFile(WritableFile(u"Brisol Clip (HQ).flv"_s), "kept before"));
    ScriptedPrompts prompts;
    const SaveOutcome first = SaveDownloadedFile(temp_file_, folder_, u"Clip"_s, u"youtube"_s,
                                                 u"5"_s, Channel::kMain, prompts);
    QCOMPARE(first.kept, WritableFile(u"Brisol Clip (2) (HQ).flv"_s));
    // The first save moved the fetched file away, so the next one has to be written anew. Its
    // different bytes would show if it reached the video kept first.
    QVERIFY(WriteFile(temp_file_, "next"));
    const SaveOutcome second = SaveDownloadedFile(temp_file_, folder_, u"Clip"_s, u"youtube"_s,
                                                  u"5"_s, Channel::kMain, prompts);
    QCOMPARE(second.kept, WritableFile(u"Brisol Clip (3) (HQ).flv"_s));
    QCOMPARE(ReadFile(WritableFile(u"Brisol Clip (HQ).flv"_s)), "kept before");
    QCOMPARE(ReadFile(first.kept), video_);
    QCOMPARE(ReadFile(second.kept), "next");
    QVERIFY(prompts.asked().isEmpty());
  }

  // The disk fills half way through replacing a file (a copy from another file system): the
  // old file stays whole and no part of the new one is left behind.
  void FullDiskKeepsTheOldFile() {
    // A rename writes no bytes and would not meet the size limit below. Only a copy between file
    // systems can fail half way.
    UseDownloadFolderOnAnotherFileSystem();
    QDir folder(folder_);
    QVERIFY(WriteFile(folder.filePath(u"Brisol Clip.flv"_s), "old"));
    ScriptedPrompts prompts;
    // The name is taken, so the main channel asks; typing the same name again makes the save try
    // to replace the old file.
    prompts.QueueInput(u"Clip"_s);
    SaveOutcome outcome;
    {
      // Takes the part of the full disk: a file may grow to 65 536 bytes, and the video needs 300
      // 009. The limit ends with the block, before the results are checked.
      const FileSizeLimit limit(64 * 1024);
      QVERIFY(limit.Active());
      outcome = SaveDownloadedFile(temp_file_, folder_, u"Clip"_s, u"youtube"_s, u"0"_s,
                                   Channel::kMain, prompts);
    }
    QVERIFY(!outcome.saved);
    QVERIFY(!outcome.error.isEmpty());
    QCOMPARE(ReadFile(folder.filePath(u"Brisol Clip.flv"_s)), "old");
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
             QStringList{u"Brisol Clip.flv"_s});
  }

  // A copy that the disk refuses says why in the user's words, whether it ran at once or on
  // the copy's own thread: the system's reason, not Qt's English text.
  void FailedCopySaysWhy_data() {
    QTest::addColumn<bool>("on_thread");
    QTest::addColumn<QByteArray>("language_file");  // empty: Spanish
    QTest::addColumn<QString>("reason");
    // Two entries of a language file: the reason for a file that is too large, and the message
    // around it, where %1 is the target path and %2 the reason.
    const QByteArray english =
        "[Kelvaro Youtube Lenguajes]\r\narchgrande=the file is too large\r\n"
        "noguardado=The video could not be saved in \"%1\": %2\r\n";
    QTest::newRow("spanish, at once")
        << false << QByteArray() << u"el archivo es demasiado grande"_s;
    QTest::newRow("spanish, copy thread")
        << true << QByteArray() << u"el archivo es demasiado grande"_s;
    QTest::newRow("english, copy thread") << true << english << u"the file is too large"_s;
  }
  void FailedCopySaysWhy() {
    QFETCH(bool, on_thread);
    QFETCH(QByteArray, language_file);
    QFETCH(QString, reason);
    UseDownloadFolderOnAnotherFileSystem();
    if (!language_file.isEmpty()) {
      const QString path = root_->filePath(u"Ing.lng"_s);
      QVERIFY(WriteFile(path, language_file));
      SetLanguageFile(path);
    }
    ScriptedPrompts prompts;
    SaveOutcome outcome;
    {
      const FileSizeLimit limit(64 * 1024);
      QVERIFY(limit.Active());
      const SaveRequest request{temp_file_, folder_,        u"Clip"_s, u"youtube"_s,
                                u"0"_s,     Channel::kMain, {}};
      if (on_thread) {
        // The saver lives inside the scope of the limit, and the wait below keeps the limit in
        // force until the thread's copy has failed.
        DownloadSaver saver;
        QSignalSpy finished(&saver, &DownloadSaver::Finished);
        saver.Save(request, prompts);
        QVERIFY(finished.wait(20000));
        outcome = finished.front().front().value<SaveOutcome>();
      } else {
        outcome =
            SaveDownloadedFile(request.temp_file, request.download_folder, request.video_title,
                               request.site_key, request.youtube_quality, request.channel, prompts);
      }
    }
    // Back to Spanish before the checks, because a failing QVERIFY leaves the function at once and
    // the English texts would carry over into later tests.
    SetLanguageFile(QString());
    QVERIFY(!outcome.saved);
    const QString target = QDir(folder_).filePath(u"Brisol Clip.flv"_s);
    // Both values go into one arg() call, so a percent sign in the path cannot be taken for a
    // marker when the reason is filled in.
    const QString expected =
        language_file.isEmpty()
            ? u"No se pudo guardar el video en \"%1\": %2"_s.arg(target, reason)
            : u"The video could not be saved in \"%1\": %2"_s.arg(target, reason);
    // Only the start is compared, since the message goes on to say where the video was kept.
    QVERIFY2(outcome.error.startsWith(expected), qPrintable(outcome.error));
  }

  void LongTitlesAreShortened_data() {
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("quality");
    QTest::addColumn<QString>("saved");
    // File names may have 255 bytes: 7 for "Brisol ", 4 for ".flv", which leaves 244 for the
    // title.
    QTest::newRow("300 ASCII characters")
        << QString(300, u'x') << "0" << u"Brisol "_s + QString(244, u'x') + u".flv"_s;
    // The suffix is never cut: " (HQ).flv" takes 9 bytes and the prefix 7, so 239 of the 252
    // remain.
    QTest::newRow("252 bytes and the HQ suffix")
        << QString(252, u'x') << "5" << u"Brisol "_s + QString(239, u'x') + u" (HQ).flv"_s;
    // The cut falls between whole characters: 81 of 3 bytes make 243 and a name of 254 bytes,
    // while one more would make 257.
    QTest::newRow("100 CJK characters, 3 bytes each")
        << QString(100, QChar(0x6F22)) << "0"
        << u"Brisol "_s + QString(81, QChar(0x6F22)) + u".flv"_s;
    // Each emoji has 4 bytes in UTF-8 and two halves in the QString. 61 of them make 244 bytes, so
    // the name has exactly 255.
    QTest::newRow("emoji, not split between their two halves")
        << u"\U0001F600"_s.repeated(100) << "0"
        << u"Brisol "_s + u"\U0001F600"_s.repeated(61) + u".flv"_s;
  }
  void LongTitlesAreShortened() {
    QFETCH(QString, title);
    QFETCH(QString, quality);
    QFETCH(QString, saved);
    ScriptedPrompts prompts;
    const SaveOutcome outcome = SaveDownloadedFile(temp_file_, folder_, title, u"youtube"_s,
                                                   quality, Channel::kMain, prompts);
    QVERIFY2(outcome.saved, qPrintable(outcome.error));
    QCOMPARE(QFileInfo(outcome.path).fileName(), saved);
    QVERIFY(QFileInfo(outcome.path).fileName().toUtf8().size() <= 255);
  }

  void HostileTitles_data() {
    QTest::addColumn<QString>("title");
    // Titles that could leave the folder, pass for an option or an address, break a line or a
    // marker, or grow too long. The bytes of "invalid UTF-8" reach the title as replacement
    // characters, since fromUtf8 decodes them first.
    const QList<std::pair<const char*, QString>> titles = {
        {"parent folders", u"../../.bashrc"_s},
        {"dot dot", u".."_s},
        {"dot", u"."_s},
        {"absolute path", u"/etc/passwd"_s},
        {"both slashes", u"a/b\\c"_s},
        {"option", u"-y"_s},
        {"long option", u"--help"_s},
        {"protocol", u"concat:a|b"_s},
        {"file protocol", u"file:x"_s},
        {"address", u"http://x"_s},
        {"hidden", u".hidden"_s},
        {"trailing dot", u"trailing."_s},
        {"trailing blank", u"trailing "_s},
        {"blanks only", u"   "_s},
        {"empty", QString()},
        {"new line", u"a\nb"_s},
        {"carriage return", u"a\rb"_s},
        {"tab", u"a\tb"_s},
        {"escape sequence", u"\x1b[31mred\x1b[0m"_s},
        {"DEL", u"a\x7f"_s},
        {"NUL", u"a\0b"_s},
        {"right-to-left override", u"\u202Evol.exe"_s},
        {"zero width blank", u"\u200B"_s},
        {"byte order mark", u"\uFEFFClip"_s},
        {"300 ASCII characters", QString(300, u'a')},
        {"100 CJK characters", QString(100, QChar(0x6F22))},
        {"252 bytes", QString(252, u'b')},
        {"invalid UTF-8", QString::fromUtf8("\xff\xfe\xc3(")},
        {"NFC", u"Caf\u00e9"_s},
        {"NFD", u"Cafe\u0301"_s},
        {"division slash", u"a\u2215b"_s},
        {"big solidus", u"a\u29F8b"_s},
        {"fullwidth solidus", u"a\uFF0Fb"_s},
        {"argument marker", u"%1"_s},
        {"format specifiers", u"%s%n"_s},
        {"new section", u"x\n[Section]\nkey=1"_s},
        {"closing tag", u"</title>"_s},
    };
    for (const auto& [name, title] : titles) QTest::newRow(name) << title;
  }
  // Every saved name: non-empty, valid UTF-8, at most 255 bytes, no "/", control or format
  // character, not "." or "..", and the file sits directly in the download folder.
  void HostileTitles() {
    QFETCH(QString, title);
    for (Channel channel : {Channel::kMain, Channel::kSecond}) {
      // Written again for each channel, as the save before moved the file away.
      QVERIFY(WriteFile(temp_file_, video_));
      ScriptedPrompts prompts;
      const SaveOutcome outcome =
          SaveDownloadedFile(temp_file_, folder_, title, u"youtube"_s, u"22"_s, channel, prompts);
      QVERIFY2(outcome.saved, qPrintable(outcome.error));
      QVERIFY(prompts.asked().isEmpty());
      const QFileInfo info(outcome.path);
      const QString name = info.fileName();
      QVERIFY(!name.isEmpty() && name != u"." && name != u"..");
      // Fails on half a surrogate pair, such as a cut through the middle of an emoji would leave.
      QVERIFY(QStringView(name).isValidUtf16());
      QVERIFY(name.toUtf8().size() <= 255);
      QVERIFY(!name.contains(u'/'));
      for (QChar c : name) {
        QVERIFY(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
      }
      // canonicalPath resolves links and "..", so a name that led out of the download folder would
      // give another path here.
      QCOMPARE(info.canonicalPath(), QDir(folder_).canonicalPath());
      QVERIFY(QDir(folder_).entryList(QDir::Files | QDir::Hidden).contains(name));
      QCOMPARE(ReadFile(outcome.path), video_);
      // Empties the folder for the second channel, so its save meets no file of the first.
      QVERIFY(QFile::remove(outcome.path));
    }
  }

  // A save cut short by a crash leaves its part file; the next start removes it, and only
  // it: a running program's part file and the user's own files stay.
  void StalePartFilesGoAtStart() {
    QProcess ended;
    ended.start(u"true"_s, QStringList());
    QVERIFY(ended.waitForFinished());
    const QStringList stale = {
        u".Brisol-%1.part"_s.arg(ended.processId()),
        u".Brisol-%1.part"_s.arg(QCoreApplication::applicationPid()), u".Brisol-99999999.part"_s,
        u".Brisol-1a2b3c4d.part"_s,  // the random name of an older version
    };
    // Each of these misses one condition for removal: process 1 is running, and the others lack
    // the leading dot, the ".part" ending or both.
    const QStringList kept = {
        u".Brisol-1.part"_s,  // init runs as long as the machine
        u"Brisol Clip.flv"_s,
        u".Brisol-5.txt"_s,
        u"Brisol-5.part"_s,
    };
    QDir folder(folder_);
    for (const QString& name : stale + kept) QVERIFY(WriteFile(folder.filePath(name), "x"));
    RemoveStalePartFiles(folder_);
    QStringList left = kept;
    left.sort();
    QCOMPARE(folder.entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), left);

    // A save of this program overwrites its own leftover and leaves no part file.
    QVERIFY(WriteFile(folder.filePath(PartFileName()), "left over"));
    ScriptedPrompts prompts;
    QVERIFY(SaveDownloadedFile(temp_file_, folder_, u"Otro"_s, u"youtube"_s, u"0"_s, Channel::kMain,
                               prompts)
                .saved);
    QVERIFY(!QFile::exists(folder.filePath(PartFileName())));
  }

  // With neither AppFolder (here the read-only resource folder) nor the per-user data
  // folder writable, the start says so once; with either, it says nothing.
  void NoWritableFolderIsToldAtStart() {
    ScriptedPrompts prompts;
    PrepareSaving(prompts);
    QVERIFY(prompts.asked().isEmpty());
    // The root of Qt's resources, which cannot be written. The per-user data folder still can, so
    // the call below must stay silent.
    SetAppFolder(u":"_s);
    PrepareSaving(prompts);
    QVERIFY(prompts.asked().isEmpty());

    const QByteArray data_home = qgetenv("XDG_DATA_HOME");
    QVERIFY(WriteFile(root_->filePath(u"a file"_s), "x"));
    // A folder cannot be made below a regular file, whoever runs the test, whereas missing
    // permissions would not stop root.
    qputenv("XDG_DATA_HOME", QFile::encodeName(root_->filePath(u"a file/data"_s)));
    PrepareSaving(prompts);
    // Restored before the checks, since a failing one returns at once and later tests would run
    // without a data folder.
    qputenv("XDG_DATA_HOME", data_home);
    QCOMPARE(prompts.asked().size(), 1);
    QVERIFY2(prompts.asked().front().text.startsWith(
                 u"No se puede escribir en ninguna carpeta del programa (:, "_s),
             qPrintable(prompts.asked().front().text));
  }

  void HistoryRecord_data() {
    QTest::addColumn<QDateTime>("started");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("afternoon") << QDateTime(QDate(2010, 7, 15), QTime(14, 3, 22))
                               << QByteArray(
                                      "\"http://www.youtube.com/watch?v=vid00000001\","
                                      "#2010-07-15 14:03:22#\r\n");
    // At exactly midnight the time is left out of the record, and reading "#2010-07-15#" back must
    // still give 00:00:00 of that day.
    QTest::newRow("midnight") << QDateTime(QDate(2010, 7, 15), QTime(0, 0))
                              << QByteArray(
                                     "\"http://www.youtube.com/watch?v=vid00000001\","
                                     "#2010-07-15#\r\n");
  }
  void HistoryRecord() {
    QFETCH(QDateTime, started);
    QFETCH(QByteArray, line);
    const QString address = u"http://www.youtube.com/watch?v=vid00000001"_s;
    QVERIFY(AppendHistory(address, started));
    QCOMPARE(ReadFile(WritableFile(u"historial.dat"_s)), line);
    const QList<HistoryEntry> entries = ReadHistory();
    QCOMPARE(entries.size(), 1);
    QCOMPARE(entries[0].page_address, address);
    QCOMPARE(entries[0].started, started);
  }

  // A record that failed to go to the file is still read back, goes before the next one and
  // is told once until an append works again.
  void FailedHistoryAppendIsKeptAndToldOnce() {
    const QString path = WritableFile(u"historial.dat"_s);
    const QDateTime started(QDate(2010, 7, 15), QTime(14, 3, 22));
    QVERIFY(AppendHistory(u"http://a/1"_s, started));
    const qint64 old_size = QFileInfo(path).size();
    ScriptedPrompts prompts;
    {
      // The limit equals the present size, so the file can still be opened but not one more byte
      // can be added to it.
      const FileSizeLimit limit(old_size);
      QVERIFY(limit.Active());
      QVERIFY(!AppendHistory(u"http://a/2"_s, started, &prompts));
      QVERIFY(!AppendHistory(u"http://a/3"_s, started, &prompts));
    }
    // Two appends failed but one message is expected, with the path and the system's reason for
    // EFBIG in it.
    QCOMPARE(prompts.AskedTexts(),
             QStringList{RuntimeText(RuntimeTextKey::kNoescribelista,
                                     {QDir::toNativeSeparators(path), SystemReasonText(EFBIG)})});
    // An unchanged size shows that no part of a failed record reached the file.
    QCOMPARE(QFileInfo(path).size(), old_size);
    const auto addresses = [] {
      QStringList all;
      for (const HistoryEntry& entry : ReadHistory()) all << entry.page_address;
      return all;
    };
    // The file holds just the first record, so the other two come from memory. The extra
    // parentheses keep the commas in the braces from splitting the macro's arguments.
    QCOMPARE(addresses(), (QStringList{"http://a/1", "http://a/2", "http://a/3"}));
    // With the limit gone this append writes the two waiting records first and then its own, so
    // the file now has all four in order.
    QVERIFY(AppendHistory(u"http://a/4"_s, started, &prompts));
    QCOMPARE(ReadListFile(path, 2).size(), 4);
    // Four and not six: records that reached the file must no longer be kept in memory, or they
    // would be read twice.
    QCOMPARE(addresses(), (QStringList{"http://a/1", "http://a/2", "http://a/3", "http://a/4"}));
    QCOMPARE(prompts.asked().size(), 1);
    ClearHistory();
  }

  void HistoryGrowsAndClears() {
    // No history file exists yet in the new folder, and that reads as an empty history.
    QVERIFY(ReadHistory().isEmpty());
    const QDateTime first(QDate(2010, 7, 15), QTime(14, 3, 22));
    const QDateTime second(QDate(2011, 1, 2), QTime(9, 0, 5));
    QVERIFY(AppendHistory(u"http://www.youtube.com/watch?v=a"_s, first));
    QVERIFY(AppendHistory(u"http://www.dailymotion.com/video/b"_s, second));
    const QList<HistoryEntry> entries = ReadHistory();
    QCOMPARE(entries.size(), 2);
    QCOMPARE(entries[0].page_address, u"http://www.youtube.com/watch?v=a"_s);
    QCOMPARE(entries[1].page_address, u"http://www.dailymotion.com/video/b"_s);
    QCOMPARE(entries[1].started, second);
    ClearHistory();
    QVERIFY(!QFile::exists(WritableFile(u"historial.dat"_s)));
    QVERIFY(ReadHistory().isEmpty());
    // Clearing once more, with the file already gone, must do no harm.
    ClearHistory();
  }

 private:
  TestHome home_;
  // Holds the app folder and, unless a test moves it, the download folder. Replacing the pointer
  // deletes the old tree from disk.
  std::unique_ptr<QTemporaryDir> root_;
  std::unique_ptr<QTemporaryDir> other_fs_;  // a download folder on another file system
  // The download folder in use, under root_ or under other_fs_.
  QString folder_;
  // The fetched file, which a successful save moves away, so a test that saves twice must write it
  // again.
  QString temp_file_;
  QByteArray video_;
};

// Starts a QCoreApplication without a display. Its event loop is what delivers the outcome of a
// copy made on a thread.
QTEST_GUILESS_MAIN(SavedFilesTest)
#include "test_saved_files.moc"
