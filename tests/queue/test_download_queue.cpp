// The queue's rules without a window: a scripted main window, a real descargas.txt.
#include <cerrno>
#include <sys/stat.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "common/ansi_text.h"
#include "download/file_transfer.h"
#include "i18n/text_keys.h"
#include "queue/download_queue.h"
#include "queue/queue_file.h"
#include "tests/queue/scripted_main_window.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/scripted_prompts.h"
#include "tests/support/test_files.h"

using namespace Qt::StringLiterals;

namespace {

QByteArray Waiting(std::initializer_list<const char*> addresses) {
  QByteArray bytes;
  for (const char* address : addresses)
    bytes += "\"" + QByteArray(address) + "\",\"Espere...\"\r\n";
  return bytes;
}

// A whole-file save puts a new file in place; an append keeps the same one.
ino_t Inode(const QString& path) {
  struct stat status {};
  return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

}  // namespace

class DownloadQueueTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;
  QString file_;
  std::unique_ptr<ScriptedMainWindow> main_;
  std::unique_ptr<DownloadQueue> queue_;

  // A loaded queue holding `addresses`, added through the entry box.
  void Fill(const QStringList& addresses) {
    queue_->Load();
    for (const QString& address : addresses) {
      queue_->SetEntryText(address);
      QVERIFY(queue_->Add());
    }
  }

 private Q_SLOTS:
  void init() {
    file_ = dir_.filePath(u"descargas.txt"_s);
    QFile::remove(file_);
    main_ = std::make_unique<ScriptedMainWindow>();
    queue_ = std::make_unique<DownloadQueue>(*main_, file_);
  }
  void cleanup() {
    queue_.reset();
    main_.reset();
  }

  // A failed write keeps the lists, says why once while it keeps failing, and the next change
  // or the end writes them all.
  void FailedWriteIsToldOnceAndWrittenLater() {
    ScriptedPrompts prompts;
    queue_->SetPrompts(&prompts);
    const QByteArray old_bytes = Waiting({"http://old"});
    QVERIFY(WriteBytes(file_, old_bytes));
    const QString told = RuntimeText(RuntimeTextKey::kNoescribelista,
                                     {QDir::toNativeSeparators(file_), SystemReasonText(EFBIG)});
    queue_->Load();
    {
      const FileSizeLimit limit(old_bytes.size());
      QVERIFY(limit.Active());
      queue_->SetEntryText(u"http://a"_s);
      QVERIFY(queue_->Add());
      queue_->SetEntryText(u"http://b"_s);
      QVERIFY(queue_->Add());
    }
    QCOMPARE(prompts.AskedTexts(), QStringList{told});
    QCOMPARE(prompts.asked().first().icon, UserPrompts::Icon::kWarning);
    QCOMPARE(FileBytes(file_), old_bytes);
    QCOMPARE(queue_->Addresses(), (QStringList{"http://old", "http://a", "http://b"}));

    queue_->SetEntryText(u"http://c"_s);
    QVERIFY(queue_->Add());
    QCOMPARE(FileBytes(file_), Waiting({"http://old", "http://a", "http://b", "http://c"}));
    {
      const FileSizeLimit limit(old_bytes.size());
      queue_->SetEntryText(u"http://d"_s);
      QVERIFY(queue_->Add());
    }
    // Told again: the file had been written since the first message.
    QCOMPARE(prompts.AskedTexts(), (QStringList{told, told}));
    queue_.reset();
    QCOMPARE(FileBytes(file_),
             Waiting({"http://old", "http://a", "http://b", "http://c", "http://d"}));
  }

  // A run asks nobody: a write that fails during it is only kept for later, and the next
  // change writes the file; a failure outside a run is told as before.
  void RunTellsNoFailedWrite() {
    ScriptedPrompts prompts;
    queue_->SetPrompts(&prompts);
    Fill({"http://a"});
    queue_->Step();
    {
      const FileSizeLimit limit(FileBytes(file_).size());
      QVERIFY(limit.Active());
      queue_->SetEntryText(u"http://b"_s);
      QVERIFY(queue_->Add());
    }
    QCOMPARE(FileBytes(file_), Waiting({"http://a"}));
    QVERIFY(prompts.asked().isEmpty());
    main_->EndPass();
    queue_->Tick();
    QCOMPARE(FileBytes(file_), Waiting({"http://b"}));
    main_->EndPass();
    queue_->Tick();
    QVERIFY(!queue_->PauseVisible());
    {
      const FileSizeLimit limit(0);
      queue_->SetEntryText(u"http://c"_s);
      QVERIFY(queue_->Add());
    }
    QCOMPARE(prompts.asked().size(), 1);
  }

  void FirstStepStartsEntryZero() {
    Fill({"http://a", "http://b"});
    QVERIFY(queue_->StepEnabled());
    QVERIFY(!queue_->PauseVisible());
    queue_->Step();
    QCOMPARE(main_->pressed(), QStringList{"http://a"});
    QCOMPARE(queue_->Statuses(), (QStringList{"Descargando...", "Espere..."}));
    QCOMPARE(queue_->NextIndex(), 1);
    QVERIFY(main_->read_only());
    QVERIFY(queue_->PollActive());
    QVERIFY(queue_->PauseVisible());
    QVERIFY(!queue_->StepEnabled());
    // The entry being fetched is still waiting as far as the file goes.
    QCOMPARE(FileBytes(file_), Waiting({"http://a", "http://b"}));
  }

  void RunMarksEachEntryByItsOutcome_data() {
    QTest::addColumn<PassOutcome>("outcome");
    QTest::addColumn<QString>("status");
    QTest::newRow("saved") << PassOutcome::kSaved << "Video descargado";
    QTest::newRow("failed") << PassOutcome::kFailed << "Error";
    QTest::newRow("cancelled") << PassOutcome::kCancelled << "Error";
    QTest::newRow("nothing found") << PassOutcome::kNothingFound << "Error";
  }
  void RunMarksEachEntryByItsOutcome() {
    QFETCH(PassOutcome, outcome);
    QFETCH(QString, status);
    Fill({"http://a", "http://b", "http://c"});
    queue_->Step();
    queue_->Tick();  // the pass is running: nothing
    QCOMPARE(main_->pressed().size(), 1);
    main_->EndPass(PassOutcome::kSaved);
    QCOMPARE(queue_->Statuses()[0], u"Descargando..."_s);  // seen at the next tick only
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b"}));
    main_->EndPass(std::nullopt);  // the box is enabled, the save still asks for a name
    queue_->Tick();
    QCOMPARE(main_->pressed().size(), 2);
    Q_EMIT main_->PassEnded(outcome);
    queue_->Tick();
    QCOMPARE(main_->pressed().last(), u"http://c"_s);
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QCOMPARE(queue_->Statuses(), (QStringList{"Video descargado", status, "Video descargado"}));
    QVERIFY(!queue_->PollActive());
    QVERIFY(!queue_->PauseVisible());
    QVERIFY(queue_->StepEnabled());
    QVERIFY(!main_->read_only());
    // Only what did not arrive stays, waiting, for the next run.
    QCOMPARE(FileBytes(file_),
             outcome == PassOutcome::kSaved ? QByteArray() : Waiting({"http://b"}));
    // A press after the run starts nothing and reports no failed entry as downloaded.
    queue_->Step();
    QCOMPARE(main_->pressed().size(), 3);
    QCOMPARE(queue_->Statuses()[1], status);
    QVERIFY(!main_->read_only());
  }

  // Entries removed and moved while one downloads: each pass's outcome lands on its own
  // entry, the run reaches every entry left, and the file keeps the list's order.
  void ChosenEntriesMoveAndGoWhileARunGoesOn() {
    Fill({"http://a", "http://b", "http://c", "http://d"});
    queue_->Step();
    QCOMPARE(main_->unattended(), 1);
    queue_->Remove({2, 7, 2});  // c; the rest are outside the list or twice
    QCOMPARE(queue_->Addresses(), (QStringList{"http://a", "http://b", "http://d"}));
    queue_->Select(0);
    queue_->MoveDown(0);  // the running entry
    QCOMPARE(queue_->Selected(), 1);
    QCOMPARE(FileBytes(file_), Waiting({"http://b", "http://a", "http://d"}));
    Q_EMIT main_->Progress(42);
    QCOMPARE(queue_->Entries()[1].percent, 42);
    QCOMPARE(queue_->Entries()[0].percent, -1);
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QCOMPARE(queue_->Statuses(), (QStringList{"Descargando...", "Video descargado", "Espere..."}));
    QCOMPARE(queue_->Entries()[1].percent, -1);
    main_->EndPass(PassOutcome::kFailed, u"no answer"_s);
    queue_->Tick();
    QCOMPARE(queue_->Statuses()[0], u"Error"_s);
    QCOMPARE(queue_->Entries()[0].reason, u"no answer"_s);
    queue_->MoveUp(2);  // d, running, above a
    queue_->MoveUp(0);  // the first: nothing
    QCOMPARE(queue_->Addresses(), (QStringList{"http://b", "http://d", "http://a"}));
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b", "http://d"}));
    QCOMPARE(queue_->Statuses(), (QStringList{"Error", "Video descargado", "Video descargado"}));
    QVERIFY(!queue_->PauseVisible());
    QCOMPARE(FileBytes(file_), Waiting({"http://b"}));
    QCOMPARE(main_->unattended(), 3);
  }

  // A failed entry retried: at once without a run, next in a run however far down it is.
  void RetryStartsAFailedEntryNow() {
    Fill({"http://a", "http://b", "http://c"});
    queue_->Step();
    main_->EndPass(PassOutcome::kFailed, u"gone"_s);
    queue_->Tick();
    QVERIFY(!queue_->CanRetry(1));
    QVERIFY(queue_->CanRetry(0));
    queue_->Retry(0);
    QCOMPARE(queue_->Statuses(), (QStringList{"Espere...", "Descargando...", "Espere..."}));
    QCOMPARE(queue_->Entries()[0].reason, QString());
    QCOMPARE(queue_->NextIndex(), 0);
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b", "http://a"}));
    main_->EndPass(PassOutcome::kFailed);
    queue_->Tick();
    QCOMPARE(main_->pressed().last(), u"http://c"_s);
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QVERIFY(!queue_->PauseVisible());
    queue_->Retry(0);  // no run: one starts for it alone
    QVERIFY(queue_->PauseVisible());
    QCOMPARE(main_->pressed().last(), u"http://a"_s);
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    queue_->Tick();
    QCOMPARE(main_->pressed().size(), 5);
    QVERIFY(!queue_->PauseVisible());
    QCOMPARE(FileBytes(file_), QByteArray());
  }

  // The running entry removed: its pass's outcome marks nothing, and the run goes on.
  void RemovingTheRunningEntryDropsItsOutcome() {
    Fill({"http://a", "http://b"});
    queue_->Step();
    queue_->Select(0);
    queue_->Remove({0});
    QCOMPARE(queue_->Selected(), 0);
    main_->EndPass(PassOutcome::kFailed, u"gone"_s);
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b"}));
    QCOMPARE(queue_->Statuses(), QStringList{"Descargando..."});
    QCOMPARE(queue_->Entries()[0].reason, QString());
  }

  // An add after a crash tore the last line: the torn line stays apart and every whole
  // record still reads, the new one included; the lines before are not written again.
  void AddAppendsAfterATornLastLine() {
    const QByteArray torn = Waiting({"http://a", "http://b"}) + "\"http://c\",\"Esp";
    QVERIFY(WriteBytes(file_, torn));
    queue_->Load();
    QCOMPARE(queue_->Addresses(), (QStringList{"http://a", "http://b"}));
    const ino_t before = Inode(file_);
    queue_->AddExternal(u"http://d"_s);
    QCOMPARE(FileBytes(file_), torn + "\r\n" + Waiting({"http://d"}));
    QCOMPARE(Inode(file_), before);
    QCOMPARE(ReadQueueFile(file_).size(), 3);
    // Any other change writes the whole file, without the torn line.
    queue_->Remove({0});
    QCOMPARE(FileBytes(file_), Waiting({"http://b", "http://d"}));
  }

  void EntriesAddedDuringARunAreReached() {
    Fill({"http://a"});
    queue_->Step();
    queue_->SetEntryText(u"http://b"_s);
    QVERIFY(queue_->Add());
    main_->EndPass();
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b"}));
    QCOMPARE(FileBytes(file_), Waiting({"http://b"}));
  }

  void EmptyListOnlyMakesTheAddressBoxEditable() {
    queue_->Load();
    main_->SetAddressReadOnly(true);
    queue_->Step();
    QVERIFY(main_->pressed().isEmpty());
    QVERIFY(!main_->read_only());
    QVERIFY(!queue_->PollActive());
    QVERIFY(queue_->StepEnabled());
    QVERIFY(!queue_->PauseVisible());
  }

  void PauseLetsTheDownloadFinishAndStartsNothingMore() {
    Fill({"http://a", "http://b"});
    queue_->Step();
    queue_->Pause();
    QVERIFY(queue_->Paused());
    QVERIFY(!queue_->PollActive());
    QVERIFY(queue_->PauseVisible());
    main_->EndPass();
    QCOMPARE(main_->pressed().size(), 1);
    queue_->Pause();  // "Reiniciar"
    QVERIFY(!queue_->Paused());
    QVERIFY(queue_->PollActive());
    queue_->Tick();
    QCOMPARE(main_->pressed(), (QStringList{"http://a", "http://b"}));
    QCOMPARE(queue_->Statuses()[0], u"Video descargado"_s);
  }

  void StepWaitsForAPassThatIsNotTheQueues() {
    Fill({"http://a"});
    main_->SetAddress(u"http://own"_s);
    main_->StartOwnPass();
    queue_->Step();
    // Neither its address nor its outcome is touched.
    QCOMPARE(main_->address(), u"http://own"_s);
    QVERIFY(main_->pressed().isEmpty());
    QVERIFY(queue_->PollActive());
    QCOMPARE(queue_->Statuses(), QStringList{"Espere..."});
    main_->EndPass(PassOutcome::kSaved);
    queue_->Tick();
    QCOMPARE(main_->pressed(), QStringList{"http://a"});
    main_->EndPass(PassOutcome::kFailed);
    queue_->Tick();
    QCOMPARE(queue_->Statuses(), QStringList{"Error"});
  }

  void EnterRule_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("added");
    QTest::newRow("empty box: Enter passed on") << "" << false;
    QTest::newRow("the initial http:// alone") << "http://" << true;
    QTest::newRow("any text") << "no es una dirección" << true;
  }
  void EnterRule() {
    QFETCH(QString, text);
    QFETCH(bool, added);
    queue_->Load();
    queue_->SetEntryText(text);
    QCOMPARE(queue_->Add(), added);
    QCOMPARE(queue_->Addresses(), added ? QStringList{text} : QStringList{});
    QCOMPARE(queue_->Statuses().size(), queue_->Addresses().size());
    QCOMPARE(queue_->EntryText(), QString());
  }

  void ClearingTheListsStartsTheNextRunAtTheFirstNewEntry() {
    Fill({"http://a", "http://b"});
    queue_->Step();
    main_->EndPass();
    queue_->Tick();
    main_->EndPass();
    queue_->Tick();
    QCOMPARE(queue_->NextIndex(), 2);
    queue_->Select(1);
    queue_->ClearLists();
    QVERIFY(queue_->Addresses().isEmpty());
    QCOMPARE(queue_->NextIndex(), 0);
    QCOMPARE(queue_->Selected(), -1);
    QCOMPARE(FileBytes(file_), QByteArray());
    queue_->SetEntryText(u"http://new"_s);
    queue_->Add();
    queue_->Step();
    QCOMPARE(main_->pressed().last(), u"http://new"_s);
    QCOMPARE(queue_->Statuses(), QStringList{"Descargando..."});
  }

  void FileKeepsEveryWaitingEntryAcrossRuns() {
    QVERIFY(WriteBytes(file_, Waiting({"http://old1", "http://old2"})));
    queue_->Load();
    QCOMPARE(queue_->Addresses(), (QStringList{"http://old1", "http://old2"}));
    QCOMPARE(queue_->NextIndex(), 0);
    queue_->Step();
    main_->EndPass();
    queue_->Tick();  // old1 saved, old2 running
    QCOMPARE(FileBytes(file_), Waiting({"http://old2"}));
    // Closing the window in the middle of a run: the running entry stays waiting, and the
    // main address box is given back.
    queue_->Unload();
    QVERIFY(!main_->read_only());
    QVERIFY(!queue_->PollActive());
    QCOMPARE(FileBytes(file_), Waiting({"http://old2"}));
    // An outside add loads the queue first, so nothing in the file is lost.
    queue_->AddExternal(u"http://browser"_s);
    QVERIFY(queue_->Loaded());
    QCOMPARE(queue_->Statuses(), (QStringList{"Espere...", "Espere..."}));
    QCOMPARE(FileBytes(file_), Waiting({"http://old2", "http://browser"}));
    queue_->Step();
    QCOMPARE(main_->pressed().last(), u"http://old2"_s);
  }

  void NothingIsWrittenBeforeTheLoad() {
    QVERIFY(WriteBytes(file_, Waiting({"http://kept"})));
    queue_->ClearLists();
    queue_->SetEntryText(u"http://x"_s);
    queue_->Add();
    queue_.reset();
    QCOMPARE(FileBytes(file_), Waiting({"http://kept"}));
  }

  void SelectionIsTheSameIndexInBothLists() {
    Fill({"http://a", "http://b"});
    QSignalSpy changed(queue_.get(), &DownloadQueue::Changed);
    queue_->Select(1);
    QCOMPARE(queue_->Selected(), 1);
    queue_->Select(2);  // outside the lists: ignored
    QCOMPARE(queue_->Selected(), 1);
    QCOMPARE(changed.size(), 1);
  }

  void PollIntervalIsTheOneGiven() {
    QCOMPARE(queue_->findChild<QTimer*>(u"Timer1"_s)->interval(), 3000);
    DownloadQueue quick(*main_, file_, 10);
    QCOMPARE(quick.findChild<QTimer*>(u"Timer1"_s)->interval(), 10);
  }

  void ReadTable_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QStringList>("addresses");
    QTest::addColumn<QStringList>("statuses");
    QTest::newRow("two quoted fields") << "\"http://a\",\"Espere...\"\r\n"_ba
                                       << QStringList{"http://a"} << QStringList{"Espere..."};
    QTest::newRow("cut single field at the end")
        << "\"http://a\",\"Espere...\"\r\n\"http://b\""_ba << QStringList{"http://a"}
        << QStringList{"Espere..."};
    QTest::newRow("single field with its line end")
        << "\"http://a\",\"Espere...\"\r\n\"http://b\"\r\n"_ba << QStringList{"http://a"}
        << QStringList{"Espere..."};
    QTest::newRow("last record closed without line end")
        << "\"http://a\",\"Espere...\""_ba << QStringList{"http://a"} << QStringList{"Espere..."};
    QTest::newRow("cut inside the status")
        << "\"http://a\",\"Esp"_ba << QStringList{} << QStringList{};
    QTest::newRow("comma inside the address")
        << "\"http://a/?x=1,2\",\"Espere...\"\r\n"_ba << QStringList{"http://a/?x=1,2"}
        << QStringList{"Espere..."};
    QTest::newRow("unquoted fields")
        << "http://a , Espere...\r\n"_ba << QStringList{"http://a"} << QStringList{"Espere..."};
    QTest::newRow("Windows-1252") << "\"http://a/\xe9\",\"Espere...\"\r\n"_ba
                                  << QStringList{u"http://a/é"_s} << QStringList{"Espere..."};
    QTest::newRow("empty file") << QByteArray() << QStringList{} << QStringList{};
  }
  void ReadTable() {
    QFETCH(QByteArray, bytes);
    QVERIFY(WriteBytes(file_, bytes));
    queue_->Load();
    QTEST(queue_->Addresses(), "addresses");
    QTEST(queue_->Statuses(), "statuses");
  }

  void MissingFileGivesEmptyLists() {
    queue_->Load();
    QVERIFY(queue_->Addresses().isEmpty());
    QVERIFY(!QFile::exists(file_));
  }

  void WriteTable_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<QByteArray>("stored");
    QTest::newRow("plain") << "http://a/watch?v=x"
                           << "http://a/watch?v=x"_ba;
    QTest::newRow("comma") << "http://a/?x=1,2"
                           << "http://a/?x=1,2"_ba;
    QTest::newRow("double quote") << "http://a/?q=\"b\""
                                  << "http://a/?q=%22b%22"_ba;
    QTest::newRow("Windows-1252") << u"http://a/é€"_s << "http://a/\xe9\x80"_ba;
    QTest::newRow("outside Windows-1252") << u"http://a/视频"_s << "http://a/%E8%A7%86%E9%A2%91"_ba;
    QTest::newRow("line end") << "http://a/\r\nb"
                              << "http://a/  b"_ba;
  }
  void WriteTable() {
    QFETCH(QString, address);
    QFETCH(QByteArray, stored);
    queue_->AddExternal(address);
    QCOMPARE(FileBytes(file_), "\"" + stored + "\",\"Espere...\"\r\n");
    // It reads back as one whole record.
    const QList<QueueFileEntry> read = ReadQueueFile(file_);
    QCOMPARE(read.size(), 1);
    QCOMPARE(read[0].address, FromAnsi(stored));
    QCOMPARE(read[0].status, u"Espere..."_s);
  }
};

QTEST_GUILESS_MAIN(DownloadQueueTest)
#include "test_download_queue.moc"
