#include <optional>

#include <QtTest>

#include "common/list_file.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

using namespace Qt::StringLiterals;

namespace {

const QDateTime kAfternoon(QDate(2010, 7, 15), QTime(14, 3, 22));
const QDateTime kMidnight(QDate(2010, 7, 15), QTime(0, 0));

// Field types stay visible in failure messages: T"text" or D<date>.
QString Describe(const QList<ListRecord>& records) {
  QStringList lines;
  for (const ListRecord& record : records) {
    QStringList fields;
    for (const ListField& field : record) {
      if (const auto* text = std::get_if<QString>(&field)) {
        fields << QString("T\"%1\"").arg(*text);
      } else {
        fields << QString("D<%1>").arg(std::get<QDateTime>(field).toString(Qt::ISODate));
      }
    }
    lines << fields.join(u',');
  }
  return lines.join(u'\n');
}

}  // namespace

class ListFileTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void init() {
    temp_.emplace();
    QVERIFY(temp_->isValid());
    dir_ = QDir(temp_->path());
  }

  void WrittenBytes_data() {
    QTest::addColumn<ListRecord>("record");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("history") << ListRecord{u"http://www.youtube.com/watch?v=a1"_s, kAfternoon}
                             << QByteArray(
                                    "\"http://www.youtube.com/watch?v=a1\","
                                    "#2010-07-15 14:03:22#\r\n");
    QTest::newRow("history at midnight")
        << ListRecord{u"P"_s, kMidnight} << QByteArray("\"P\",#2010-07-15#\r\n");
    QTest::newRow("history a second later") << ListRecord{u"P"_s, kMidnight.addSecs(1)}
                                            << QByteArray("\"P\",#2010-07-15 00:00:01#\r\n");
    QTest::newRow("history early hour")
        << ListRecord{u"P"_s, QDateTime(QDate(2009, 1, 2), QTime(9, 5, 7, 900))}
        << QByteArray("\"P\",#2009-01-02 09:05:07#\r\n");
    QTest::newRow("queue") << ListRecord{u"http://x/?a=1,2"_s, u"Espere..."_s}
                           << QByteArray("\"http://x/?a=1,2\",\"Espere...\"\r\n");
    QTest::newRow("favourite") << ListRecord{u"http://x/"_s, u"Mi página, 2€"_s}
                               << QByteArray("\"http://x/\",\"Mi p\xe1gina, 2\x80\"\r\n");
    QTest::newRow("quote not escaped")
        << ListRecord{u"say \"hi\""_s, u"x"_s} << QByteArray("\"say \"hi\"\",\"x\"\r\n");
    QTest::newRow("line ends become blanks")
        << ListRecord{u"a\r\nb"_s, u"c\rd\n"_s} << QByteArray("\"a  b\",\"c d \"\r\n");
    QTest::newRow("no byte for it") << ListRecord{u"日本"_s} << QByteArray("\"??\"\r\n");
    QTest::newRow("user and password left out")
        << ListRecord{u"http://ana:s3cr3t@www.youtube.com/watch?v=a1"_s, kMidnight}
        << QByteArray("\"http://www.youtube.com/watch?v=a1\",#2010-07-15#\r\n");
    QTest::newRow("token, port, no path, in every text field")
        << ListRecord{u"https://tok@127.0.0.1:8080"_s, u"ftp://u:p@q:w@h/x@y"_s}
        << QByteArray("\"https://127.0.0.1:8080\",\"ftp://h/x@y\"\r\n");
    QTest::newRow("an @ after the host stays")
        << ListRecord{u"http://h/watch?u=a@b#c@d"_s, u"mail me@home"_s}
        << QByteArray("\"http://h/watch?u=a@b#c@d\",\"mail me@home\"\r\n");
    QTest::newRow("not an address")
        << ListRecord{u"a b://c@d"_s, u"://x@y"_s} << QByteArray("\"a b://c@d\",\"://x@y\"\r\n");
  }

  void WrittenBytes() {
    QFETCH(ListRecord, record);
    QFETCH(QByteArray, bytes);
    const QString appended = dir_.filePath("appended");
    QVERIFY(AppendListRecord(appended, record));
    QCOMPARE(FileBytes(appended), bytes);
    const QString rewritten = dir_.filePath("rewritten");
    QVERIFY(RewriteListFile(rewritten, {record, record}));
    QCOMPARE(FileBytes(rewritten), bytes + bytes);
  }

  void Read_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QList<ListRecord>>("records");
    const ListRecord ab{u"a"_s, u"b"_s};
    const ListRecord de{u"d"_s, u"e"_s};
    QTest::newRow("empty file") << QByteArray() << QList<ListRecord>{};
    QTest::newRow("two records") << QByteArray("\"a\",\"b\"\r\n\"d\",\"e\"\r\n")
                                 << QList<ListRecord>{ab, de};
    QTest::newRow("history") << QByteArray("\"p\",#2010-07-15 14:03:22#\r\n\"q\",#2010-07-15#\r\n")
                             << QList<ListRecord>{{u"p"_s, kAfternoon}, {u"q"_s, kMidnight}};
    QTest::newRow("date first") << QByteArray("#2010-07-15#,\"x\"\r\n")
                                << QList<ListRecord>{{kMidnight, u"x"_s}};
    QTest::newRow("final single field dropped")
        << QByteArray("\"a\",\"b\"\r\n\"c\"\r\n") << QList<ListRecord>{ab};
    QTest::newRow("final record cut in a quote")
        << QByteArray("\"a\",\"b\"\r\n\"c\",\"Esp") << QList<ListRecord>{ab};
    QTest::newRow("final record cut after a comma")
        << QByteArray("\"a\",\"b\"\r\n\"c\",") << QList<ListRecord>{ab};
    QTest::newRow("final record cut in a date")
        << QByteArray("\"a\",\"b\"\r\n\"c\",#2010-07-15 14:0") << QList<ListRecord>{ab};
    QTest::newRow("final quoted record without line end")
        << QByteArray("\"a\",\"b\"") << QList<ListRecord>{ab};
    QTest::newRow("final unquoted record without line end")
        << QByteArray("\"a\",\"b\"\r\nd,e") << QList<ListRecord>{ab};
    QTest::newRow("unquoted fields lose their blanks")
        << QByteArray(" a ,\tb \r\n") << QList<ListRecord>{ab};
    QTest::newRow("blanks around quoted fields")
        << QByteArray("  \"a\"  , \"b\" \r\n") << QList<ListRecord>{ab};
    QTest::newRow("empty fields") << QByteArray("\"\",\r\n")
                                  << QList<ListRecord>{{QString(), QString()}};
    QTest::newRow("quote inside a field")
        << QByteArray("\"say \"hi\" now\",\"x\"\r\n\"d\",\"e\"\r\n")
        << QList<ListRecord>{{u"say "_s, u"x"_s}, de};
    QTest::newRow("quote and comma inside a field stay in their line")
        << QByteArray("\"a \"b, c\" d\",\"x\"\r\n\"d\",\"e\"\r\n")
        << QList<ListRecord>{{u"a "_s, u"c\" d\""_s}, de};
    QTest::newRow("extra fields ignored")
        << QByteArray("\"a\",\"b\",\"c\"\r\n\"d\",\"e\"\r\n") << QList<ListRecord>{ab, de};
    QTest::newRow("short line in the middle passed over")
        << QByteArray("\"a\",\"b\"\r\n\"c\"\r\n\"d\",\"e\"\r\n") << QList<ListRecord>{ab, de};
    QTest::newRow("unclosed quote in the middle passed over")
        << QByteArray("\"a\",\"b\"\r\n\"c\",\"x\r\n\"d\",\"e\"\r\n") << QList<ListRecord>{ab, de};
    QTest::newRow("bad dates passed over")
        << QByteArray(
               "\"c\",#2010-13-01#\r\n\"c\",#2010-07-15 24:00:00#\r\n\"c\",#x#\r\n"
               "\"c\",#2010-07-15 1:02:03#\r\n\"c\",##\r\n\"d\",\"e\"\r\n")
        << QList<ListRecord>{de};
    QTest::newRow("empty lines and stray quotes passed over")
        << QByteArray("\r\n\"\r\n\n\"a\",\"b\"\r\n\r\n") << QList<ListRecord>{ab};
    QTest::newRow("lone LF and CR end lines")
        << QByteArray("\"a\",\"b\"\n\"d\",\"e\"\r\"a\",\"b\"\r\n") << QList<ListRecord>{ab, de, ab};
    QTest::newRow("NUL bytes kept") << QByteArray("\"a\0b\",\"\0\"\r\n", 11)
                                    << QList<ListRecord>{{u"a\0b"_s, QString(QChar(0))}};
    QTest::newRow("Windows-1252") << QByteArray("\"\xe1\x80\x9f\",\"b\"\r\n")
                                  << QList<ListRecord>{{u"á€Ÿ"_s, u"b"_s}};
  }

  void Read() {
    QFETCH(QByteArray, bytes);
    QFETCH(QList<ListRecord>, records);
    const QString path = dir_.filePath("list");
    QVERIFY(WriteBytes(path, bytes));
    QCOMPARE(Describe(ReadListFile(path, 2)), Describe(records));
  }

  void RecordsReadBack() {
    const QList<ListRecord> records = {
        {u"http://www.youtube.com/watch?v=a1&feature=b,c"_s, kAfternoon},
        {u"Año"_s, kMidnight},
        {QString(), kAfternoon.addDays(-4000)},
    };
    const QString path = dir_.filePath("historial.dat");
    QVERIFY(RewriteListFile(path, records));
    QCOMPARE(Describe(ReadListFile(path, 2)), Describe(records));
    QCOMPARE(Describe(ReadListFile(path, 1)),
             Describe({{records[0][0]}, {records[1][0]}, {records[2][0]}}));
  }

  void EveryPrefixReadsOnlyWholeRecords() {
    const QList<ListRecord> records = {
        {u"http://a/"_s, kAfternoon}, {u"http://b/"_s, kMidnight}, {u"http://c/"_s, u"x"_s}};
    const QString path = dir_.filePath("full");
    QVERIFY(RewriteListFile(path, records));
    const QByteArray bytes = FileBytes(path);
    for (qsizetype size = 0; size <= bytes.size(); ++size) {
      const QByteArray prefix = bytes.first(size);
      const QList<ListRecord> read = ParseListRecords(prefix, 2);
      QVERIFY2(read.size() >= prefix.count("\r\n") && read.size() <= records.size(),
               qPrintable(QString::number(size)));
      QCOMPARE(Describe(read), Describe(records.first(read.size())));
    }
  }

  void MissingFileHasNoRecords() {
    QVERIFY(ReadListFile(dir_.filePath("missing"), 2).isEmpty());
    QVERIFY(ReadListFile(dir_.path(), 2).isEmpty());
  }

  void AppendCreatesThenAppends() {
    const QString path = dir_.filePath("favori.dat");
    QVERIFY(AppendListRecord(path, {u"http://a/"_s, u"A"_s}));
    QVERIFY(AppendListRecord(path, {u"http://b/"_s, u"B"_s}));
    QCOMPARE(FileBytes(path), QByteArray("\"http://a/\",\"A\"\r\n\"http://b/\",\"B\"\r\n"));
  }

  // A new file and one left readable by others by an older version: both end owner-only.
  void FilesAreTheOwnersOnly() {
    const QFile::Permissions owner_only = QFile::ReadOwner | QFile::WriteOwner;
    // The owner's, group's and others' rights (Qt's "user" rights repeat the owner's).
    const QFile::Permissions mode = QFile::Permissions(0x7077);
    const QString appended = dir_.filePath("historial.dat");
    const QString rewritten = dir_.filePath("descargas.txt");
    QVERIFY(AppendListRecord(appended, {u"http://a/"_s}));
    QVERIFY(RewriteListFile(rewritten, {{u"http://a/"_s}}));
    for (const QString& path : {appended, rewritten}) {
      QCOMPARE(QFile::permissions(path) & mode, owner_only);
      QVERIFY(QFile::setPermissions(path, owner_only | QFile::ReadGroup | QFile::ReadOther));
    }
    QVERIFY(AppendListRecord(appended, {u"http://b/"_s}));
    QVERIFY(RewriteListFile(rewritten, {{u"http://b/"_s}}));
    for (const QString& path : {appended, rewritten}) {
      QCOMPARE(QFile::permissions(path) & mode, owner_only);
    }
  }

  void WriteFailures() {
    const QString path = dir_.filePath("descargas.txt");
    const QByteArray old_bytes = "\"http://a/\",\"Espere...\"\r\n";
    QVERIFY(WriteBytes(path, old_bytes));
    const ListRecord bad_date{u"x"_s, QDateTime()};
    QVERIFY(!AppendListRecord(path, bad_date));
    QVERIFY(!RewriteListFile(path, {{u"y"_s}, bad_date}));
    QCOMPARE(FileBytes(path), old_bytes);

    const QString no_folder = dir_.filePath("missing/descargas.txt");
    QVERIFY(!AppendListRecord(no_folder, {u"x"_s}));
    QVERIFY(!RewriteListFile(no_folder, {{u"x"_s}}));
    QVERIFY(!QFile::exists(no_folder));
  }

  void RewriteOnAFullDiskLeavesTheOldFile() {
    const QString path = dir_.filePath("descargas.txt");
    const QByteArray old_bytes = "\"http://a/\",\"Espere...\"\r\n";
    QVERIFY(WriteBytes(path, old_bytes));
    const QList<ListRecord> records(100, ListRecord{QString(200, u'x'), u"Espere..."_s});

    bool written = true;
    {
      const FileSizeLimit limit(4096);
      QVERIFY(limit.Active());
      written = RewriteListFile(path, records);
    }

    QVERIFY(!written);
    QCOMPARE(FileBytes(path), old_bytes);
    QCOMPARE(dir_.entryList(QDir::Files), QStringList{"descargas.txt"});
    QVERIFY(RewriteListFile(path, records));
    QCOMPARE(ReadListFile(path, 2).size(), 100);
  }

  // A failed append takes the file back to its former length, so the next append is not
  // glued to a cut record.
  void AppendOnAFullDiskLeavesNoPartialRecord() {
    const QString path = dir_.filePath("favori.dat");
    const QByteArray old_bytes = "\"http://a/\",\"A\"\r\n";
    QVERIFY(WriteBytes(path, old_bytes));
    bool written = true;
    {
      const FileSizeLimit limit(old_bytes.size() + 10);
      QVERIFY(limit.Active());
      written = AppendListRecord(path, {u"http://b/long-address"_s, u"B"_s});
    }
    QVERIFY(!written);
    QCOMPARE(FileBytes(path), old_bytes);
    QVERIFY(AppendListRecord(path, {u"http://c/"_s, u"C"_s}));
    QCOMPARE(Describe(ReadListFile(path, 2)), u"T\"http://a/\",T\"A\"\nT\"http://c/\",T\"C\""_s);
  }

  // A file cut inside its last record (by an older version, or a crash) gets a line end before
  // the new record; one that ends in either line end character gets none.
  void AppendAfterACutRecordStartsANewLine_data() {
    QTest::addColumn<QByteArray>("old_bytes");
    QTest::addColumn<QByteArray>("expected");
    const QByteArray added = "\"http://c/\",\"C\"\r\n";
    QTest::newRow("cut address") << QByteArray("\"http://a/\",\"A\"\r\n\"http://b/lo")
                                 << QByteArray("\"http://a/\",\"A\"\r\n\"http://b/lo\r\n") + added;
    QTest::newRow("cut date") << QByteArray("\"http://b/\",#2010-07")
                              << QByteArray("\"http://b/\",#2010-07\r\n") + added;
    QTest::newRow("cut between CR and LF")
        << QByteArray("\"http://a/\",\"A\"\r") << QByteArray("\"http://a/\",\"A\"\r") + added;
    QTest::newRow("LF alone") << QByteArray("\"http://a/\",\"A\"\n")
                              << QByteArray("\"http://a/\",\"A\"\n") + added;
    QTest::newRow("empty") << QByteArray() << added;
  }

  void AppendAfterACutRecordStartsANewLine() {
    QFETCH(QByteArray, old_bytes);
    QFETCH(QByteArray, expected);
    const QString path = dir_.filePath("historial.dat");
    QVERIFY(WriteBytes(path, old_bytes));
    QVERIFY(AppendListRecord(path, {u"http://c/"_s, u"C"_s}));
    QCOMPARE(FileBytes(path), expected);
    QCOMPARE(ReadListFile(path, 2).last(), (ListRecord{u"http://c/"_s, u"C"_s}));
  }

  void RewriteWithNothingLeavesAnEmptyFile() {
    const QString path = dir_.filePath("descargas.txt");
    QVERIFY(WriteBytes(path, "\"a\",\"b\"\r\n"));
    QVERIFY(RewriteListFile(path, {}));
    QCOMPARE(FileBytes(path), QByteArray());
  }

  // The file is read a piece at a time; records across the pieces' edges (a CR LF split
  // between two pieces, a lone CR at an edge, a cut last line) read as the whole file does.
  void PiecesReadAsTheWhole_data() {
    QTest::addColumn<QByteArray>("bytes");
    const QByteArray record = "\"http://www.youtube.com/watch?v=a1\",#2010-07-15 14:03:22#";
    const qsizetype piece = 1 << 20;
    for (int shift = -2; shift <= 2; ++shift) {
      for (const QByteArray& end : {QByteArray("\r\n"), QByteArray("\r"), QByteArray("\n")}) {
        QByteArray bytes(piece + shift - 1 - end.size(), 'x');
        bytes += '\n' + record + end + record + end;
        while (bytes.size() < 2 * piece + 100) bytes += record + end;
        QTest::addRow("edge %+d, %s", shift, end.toPercentEncoding().constData())
            << bytes + "\"cut";
      }
    }
    QTest::newRow("one line longer than a piece")
        << "\"" + QByteArray(3 << 20, 'a') + "\",#2010-07-15#\r\n\"b\",#2010-07-16#";
  }
  void PiecesReadAsTheWhole() {
    QFETCH(QByteArray, bytes);
    const QString path = dir_.filePath("historial.dat");
    QVERIFY(WriteBytes(path, bytes));
    const QList<ListRecord> whole = ParseListRecords(bytes, 2);
    QVERIFY(whole.size() > 1);
    QCOMPARE(Describe(ReadListFile(path, 2)), Describe(whole));
  }

  void HugeLines() {
    const QByteArray huge(4 << 20, 'a');
    const QByteArray bytes =
        '"' + huge + "\",\"b\"\r\n" + huge + ',' + huge + "\r\n\"" + huge + "\r\n\"d\",\"e\"\r\n";
    const QList<ListRecord> read = ParseListRecords(bytes, 2);
    QCOMPARE(read.size(), 3);
    QCOMPARE(std::get<QString>(read[0][0]).size(), huge.size());
    QCOMPARE(std::get<QString>(read[1][1]).size(), huge.size());
    QCOMPARE(Describe(read.sliced(2)), Describe({{u"d"_s, u"e"_s}}));
  }

 private:
  std::optional<QTemporaryDir> temp_;
  QDir dir_;
};

QTEST_GUILESS_MAIN(ListFileTest)
#include "test_list_file.moc"
