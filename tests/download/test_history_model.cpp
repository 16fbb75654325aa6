// The history's own reader against the list reader, and the model that reads a long history
// in the background.
#include <limits>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QtTest>

#include "common/list_file.h"
#include "common/paths.h"
#include "download/history_lines.h"
#include "download/history_model.h"
#include "download/saved_files.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_home.h"

using namespace Qt::StringLiterals;

namespace {

bool WriteFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QByteArray Record(int i) {
  return "\"http://a/" + QByteArray::number(i) + "\",#2011-03-0" + QByteArray::number(1 + i % 9) +
         " 10:20:" + QByteArray::number(10 + i % 50) + "#\r\n";
}

// What ForEachHistoryRecord gives the window, as its two texts.
QStringList ReferenceRows() {
  QStringList rows;
  ForEachHistoryRecord([&rows](const QString& address, const QDateTime& started) {
    rows << address + u'|' + ListDateText(started);
  });
  return rows;
}

QStringList ModelRows(const HistoryModel& model) {
  QStringList rows;
  for (int row = 0; row < model.rowCount(); ++row) {
    rows << model.index(row, 0).data().toString() + u'|' + model.index(row, 1).data().toString();
  }
  return rows;
}

}  // namespace

class HistoryModelTest : public QObject {
  Q_OBJECT

 private Q_SLOTS:
  void initTestCase() {
    QVERIFY(home_.isValid());
    // A history of its own: the tests' shared folder is another test's at the same time.
    QVERIFY(QDir().mkpath(home_.filePath(u"app"_s)));
    SetAppFolder(home_.filePath(u"app"_s));
    QCOMPARE(HistoryFilePath(), home_.filePath(u"app/historial.dat"_s));
  }
  void cleanup() { ClearHistory(); }

  void ReadsALineAsTheListReaderDoes_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<bool>("ended");
    QTest::newRow("written") << QByteArray("\"http://a/b?c=1,2#x\",#2010-07-15 14:03:22#") << true;
    QTest::newRow("midnight") << QByteArray("\"http://a/b\",#2010-07-16#") << true;
    QTest::newRow("unended, closed") << QByteArray("\"http://a/b\",#2010-07-16 01:02:03#") << false;
    QTest::newRow("unended, open") << QByteArray("http://a/b,#2010-07-16 01:02:03") << false;
    QTest::newRow("empty address") << QByteArray("\"\",#2010-07-15 14:03:22#") << true;
    QTest::newRow("quote inside") << QByteArray("\"http://a/\"b\",#2010-07-15 14:03:22#") << true;
    QTest::newRow("blank after comma")
        << QByteArray("\"http://a/b\", #2010-07-15 14:03:22#") << true;
    QTest::newRow("after the date") << QByteArray("\"http://a/b\",#2010-07-15 14:03:22#,x") << true;
    QTest::newRow("unquoted address") << QByteArray(" http://a/b ,#2010-07-15 14:03:22#") << true;
    QTest::newRow("windows-1252") << QByteArray("\"http://a/caf\xe9\",#2010-07-15 14:03:22#")
                                  << true;
    QTest::newRow("no such day") << QByteArray("\"http://a/b\",#2010-02-30 14:03:22#") << true;
    QTest::newRow("no such hour") << QByteArray("\"http://a/b\",#2010-07-15 24:03:22#") << true;
    QTest::newRow("other date form") << QByteArray("\"http://a/b\",#2010-7-15 14:03:22#") << true;
    QTest::newRow("date first") << QByteArray("#2010-07-15#,#2010-07-15#") << true;
    QTest::newRow("one field") << QByteArray("\"http://a/b\"") << true;
    QTest::newRow("unclosed date") << QByteArray("\"http://a/b\",#2010-07-15 14:03:22") << true;
    QTest::newRow("empty") << QByteArray() << true;
  }
  void ReadsALineAsTheListReaderDoes() {
    QFETCH(QByteArray, line);
    QFETCH(bool, ended);
    const QList<ListRecord> records = ParseListRecords(ended ? line + "\r\n" : line, 2);
    std::optional<std::pair<QString, QString>> expected;
    if (records.size() == 1) {
      const auto* address = std::get_if<QString>(&records[0][0]);
      const auto* started = std::get_if<QDateTime>(&records[0][1]);
      if (address && started) expected.emplace(*address, ListDateText(*started));
    }
    const std::optional<HistoryLine> read = ParseHistoryLine(line, ended);
    QCOMPARE(read.has_value(), expected.has_value());
    if (!read) return;
    QCOMPARE(read->page_address, expected->first);
    QCOMPARE(ListDateText(QDateTime(read->date, read->time, Qt::UTC)), expected->second);
    QVERIFY(ParseHistoryLine(line, ended, false).has_value());
  }

  // Pieces of a MiB: a CR LF across a piece's edge, lone CR and LF ends, lines passed over, a
  // last line without its end; read whole or stopped and resumed at every budget.
  void ScansTheLinesTheListReaderReads_data() {
    QTest::addColumn<qint64>("budget");
    QTest::newRow("whole") << std::numeric_limits<qint64>::max();
    QTest::newRow("a few KiB at a time") << qint64{5000};
    QTest::newRow("a MiB at a time") << qint64{1 << 20};
  }
  void ScansTheLinesTheListReaderReads() {
    QFETCH(qint64, budget);
    QByteArray bytes;
    for (int i = 0; bytes.size() < (1 << 20) - 200; ++i) bytes += Record(i);
    // The CR of this line is the piece's last byte, its LF the next piece's first.
    QByteArray edge = "\"http://edge\",#2012-01-01 00:00:01#";
    edge.prepend(QByteArray((1 << 20) - 1 - bytes.size() - edge.size() - 3, ' ')).prepend("x\r\n");
    bytes += edge + "\r\n";
    QCOMPARE(bytes.indexOf("#\r\n", (1 << 20) - 40), (1 << 20) - 2);
    bytes += "\"http://lone-lf\",#2012-01-02#\n\"bad\",#2012-13-01#\r\n\r\n";
    bytes += "\"http://lone-cr\",#2012-01-03#\r\"http://a/\"q\",#2012-01-04#\r\n";
    for (int i = 0; i < 2000; ++i) bytes += Record(i);
    bytes += "\"http://last\",#2012-01-05 06:07:08#";
    const QString path = HistoryFilePath();
    QVERIFY(WriteFile(path, bytes));

    QFile file(path);
    QFile lines(path);
    QVERIFY(file.open(QIODevice::ReadOnly) && lines.open(QIODevice::ReadOnly));
    QStringList rows;
    qint64 at = 0;
    int passes = 0;
    while (at < bytes.size()) {
      at = ScanHistoryLines(file, at, bytes.size(), budget, [&](qint64 start) {
        const std::optional<HistoryLine> line = ReadHistoryLineAt(lines, start, bytes.size());
        QVERIFY(line.has_value());
        rows << line->page_address + u'|' + ListDateText(QDateTime(line->date, line->time));
      });
      QVERIFY(++passes <= bytes.size());
    }
    QCOMPARE(rows, ReferenceRows());
    QVERIFY(rows.contains(u"http://edge|2012-01-01 00:00:01"_s));
    QVERIFY(rows.contains(u"http://a/|2012-01-04"_s));
    QCOMPARE(rows.last(), u"http://last|2012-01-05 06:07:08"_s);
  }

  // The first rows are there when Load() returns; the rest, then the records held in memory,
  // arrive with LoadFinished(). Cleared or loaded again meanwhile, no row of the first load
  // comes in late.
  void LoadsALongHistoryInTheBackground() {
    QByteArray bytes;
    for (int i = 0; bytes.size() < (3 << 20); ++i) bytes += Record(i);
    QVERIFY(WriteFile(HistoryFilePath(), bytes));
    {
      const FileSizeLimit limit(bytes.size());
      QVERIFY(limit.Active());
      QVERIFY(!AppendHistory(u"http://unwritten"_s, QDateTime(QDate(2013, 1, 2), QTime(3, 4, 5))));
    }
    const QStringList reference = ReferenceRows();
    QCOMPARE(reference.last(), u"http://unwritten|2013-01-02 03:04:05"_s);

    HistoryModel model;
    QSignalSpy finished(&model, &HistoryModel::LoadFinished);
    model.Load();
    QVERIFY(model.Loading());
    QVERIFY(model.rowCount() > 100);
    QCOMPARE(ModelRows(model), reference.first(model.rowCount()));
    model.Clear();
    QCOMPARE(model.rowCount(), 0);
    model.Load();
    model.Load();
    QVERIFY(finished.wait(20000));
    QCOMPARE(finished.size(), 1);
    QVERIFY(!model.Loading());
    QCOMPARE(ModelRows(model), reference);
    // Nothing of the loads cut short is still on its way.
    QCoreApplication::processEvents();
    QCOMPARE(model.rowCount(), reference.size());
  }

  void EndsAHalfReadLoadWhenItGoes() {
    QByteArray bytes;
    for (int i = 0; bytes.size() < (8 << 20); ++i) bytes += Record(i);
    QVERIFY(WriteFile(HistoryFilePath(), bytes));
    auto model = std::make_unique<HistoryModel>();
    model->Load();
    QVERIFY(model->Loading());
    model.reset();
    QCoreApplication::processEvents();
  }

 private:
  TestHome home_;
};

QTEST_GUILESS_MAIN(HistoryModelTest)
#include "test_history_model.moc"
