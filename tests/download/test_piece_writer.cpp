// The writer thread of a transfer: pieces reach the file whole and in order, and a failed
// write ends the file there rather than leaving a hole.
#include <atomic>
#include <fcntl.h>
#include <unistd.h>

#include <QtTest>

#include "download/piece_writer.h"

class PieceWriterTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

  int Open(const QString& name, int flags) {
    return ::open(QFile::encodeName(dir_.filePath(name)).constData(), flags | O_CLOEXEC, 0666);
  }

 private Q_SLOTS:
  void PiecesArriveWholeAndInOrder() {
    const int fd = Open(QStringLiteral("order"), O_WRONLY | O_CREAT | O_TRUNC);
    QVERIFY(fd >= 0);
    std::atomic<int> calls{0};
    PieceWriter writer([&] { ++calls; });
    writer.Start(fd);
    QByteArray expected;
    for (int i = 0; i < 64; ++i) {
      // Pieces in buffers of their own and in reused ones, short and long.
      QByteArray piece = writer.TakeBuffer(1 + (i * 7919) % (1 << 18));
      piece.fill(char('a' + i % 26));
      expected += piece;
      writer.WaitForRoom();
      writer.Add(std::move(piece));
    }
    writer.Flush();
    QVERIFY(writer.Idle());
    QCOMPARE(writer.Error(), 0);
    QCOMPARE(writer.Written(), expected.size());
    // The call after the last piece may come just after the flush.
    QTRY_COMPARE(calls.load(), 64);
    ::close(fd);
    QFile file(dir_.filePath(QStringLiteral("order")));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll() == expected);
  }

  void FailedWriteDropsTheRest() {
    // A descriptor open for reading refuses every write.
    const int fd = Open(QStringLiteral("refused"), O_RDONLY | O_CREAT);
    QVERIFY(fd >= 0);
    PieceWriter writer([] {});
    writer.Start(fd);
    for (int i = 0; i < 3; ++i) writer.Add(QByteArray(1000, 'x'));
    writer.Flush();
    QCOMPARE(writer.Error(), EBADF);
    QCOMPARE(writer.Written(), 0);
    // A new start counts anew.
    const int good = Open(QStringLiteral("good"), O_WRONLY | O_CREAT | O_TRUNC);
    writer.Start(good);
    QCOMPARE(writer.Error(), 0);
    writer.Add(QByteArray(10, 'y'));
    writer.Flush();
    QCOMPARE(writer.Written(), 10);
    ::close(fd);
    ::close(good);
  }
};

QTEST_GUILESS_MAIN(PieceWriterTest)
#include "test_piece_writer.moc"
