// ConverterRunner with the real ffmpeg reading from a FIFO that the test fills as it likes:
// the progress it reports while ffmpeg works, and ffmpeg's end with a killed parent.
#include <bit>
#include <csignal>
#include <fcntl.h>
#include <memory>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QtTest>

#include "common/paths.h"
#include "converter/converter_command.h"
#include "converter/converter_runner.h"

using namespace Qt::StringLiterals;

namespace {

// Writes into a FIFO a chunk at a time from the event loop, so that ffmpeg on its other end
// works for as long as the test wants. Opened read-write, so that neither end waits for the
// other to open; ffmpeg meets the end of its input when the feeder closes.
class FifoFeeder : public QObject {
 public:
  explicit FifoFeeder(const QString& path) {
    ::mkfifo(QFile::encodeName(path).constData(), 0600);
    fd_ = ::open(QFile::encodeName(path).constData(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    timer_.setInterval(20);
    connect(&timer_, &QTimer::timeout, this, [this] { WriteSome(); });
  }
  ~FifoFeeder() override { Close(); }
  bool IsOpen() const { return fd_ >= 0; }

  // Feeds `data`, then `endless` (when not empty) over and over, `chunk` bytes every 20 ms.
  void Feed(const QByteArray& data, qsizetype chunk, const QByteArray& endless = {}) {
    pending_ = data;
    chunk_ = chunk;
    endless_ = endless;
    timer_.start();
  }
  bool Done() const { return fd_ < 0; }

 private:
  void WriteSome() {
    if (fd_ < 0) return;
    while (pending_.size() < chunk_ && !endless_.isEmpty()) pending_ += endless_;
    const ssize_t written = ::write(fd_, pending_.constData(), std::min(chunk_, pending_.size()));
    if (written > 0) pending_.remove(0, written);
    if (pending_.isEmpty() && endless_.isEmpty()) Close();
  }
  void Close() {
    timer_.stop();
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

  int fd_ = -1;
  QTimer timer_;
  QByteArray pending_;
  QByteArray endless_;
  qsizetype chunk_ = 0;
};

// The children of process `pid`, from every one of its threads.
QList<pid_t> ChildrenOf(pid_t pid) {
  QList<pid_t> children;
  const QString tasks = u"/proc/"_s + QString::number(pid) + u"/task"_s;
  for (const QString& task : QDir(tasks).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    QFile file(tasks + u'/' + task + u"/children"_s);
    if (!file.open(QIODevice::ReadOnly)) continue;
    for (const QByteArray& child : file.readAll().split(' ')) {
      if (!child.trimmed().isEmpty()) children << child.trimmed().toInt();
    }
  }
  return children;
}

QString ProgramOf(pid_t pid) {
  return QFileInfo(u"/proc/"_s + QString::number(pid) + u"/exe"_s).symLinkTarget();
}

// A process that has ended, whether or not it has been reaped yet.
bool HasEnded(pid_t pid) {
  QFile stat(u"/proc/"_s + QString::number(pid) + u"/stat"_s);
  if (!stat.open(QIODevice::ReadOnly)) return true;
  const QByteArray text = stat.readAll();
  const qsizetype close = text.lastIndexOf(')');
  return close < 0 || text.mid(close + 2, 1) == "Z";
}

}  // namespace

class ConverterRunnerTest : public QObject {
  Q_OBJECT

 private:
  QTemporaryDir dir_;

 private Q_SLOTS:
  void initTestCase() {
    if (QStandardPaths::findExecutable(u"ffmpeg"_s).isEmpty()) QSKIP("ffmpeg is needed");
    QVERIFY(dir_.isValid());
    SetAppFolder(dir_.filePath(u"app"_s));
    // Orphans of the killed helper come to this process, which can then reap them.
    QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    std::signal(SIGPIPE, SIG_IGN);
  }

  // The length comes from ffmpeg's own log: the bar moves while ffmpeg works, not only at its
  // end. An FLV tells its length in its header, also when read from a pipe. ffmpeg reads the
  // first seconds before it starts, so the clip is much longer than that. A header that tells
  // too short a length makes ffmpeg's time run past it: the share stops at the whole.
  void ReportsTheShareWhileConverting_data() {
    QTest::addColumn<double>("told_seconds");
    QTest::newRow("true length") << 0.0;
    QTest::newRow("length told short") << 5.0;
  }
  void ReportsTheShareWhileConverting() {
    QFETCH(double, told_seconds);
    const QString clip = dir_.filePath(u"clip.flv"_s);
    QCOMPARE(
        QProcess::execute(u"ffmpeg"_s, {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-y"_s, u"-f"_s,
                                        u"lavfi"_s, u"-i"_s, u"sine=frequency=440:duration=60"_s,
                                        u"-c:a"_s, u"libmp3lame"_s, u"-b:a"_s, u"32k"_s, clip}),
        0);
    QFile file(clip);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QByteArray bytes = file.readAll();
    if (told_seconds > 0) {
      // onMetaData: the name "duration", the number marker 0, then a big-endian double.
      const qsizetype at = bytes.indexOf(QByteArrayLiteral("duration\x00"));
      QVERIFY(at > 0);
      const quint64 told = qToBigEndian(std::bit_cast<quint64>(told_seconds));
      bytes.replace(at + 9, 8, reinterpret_cast<const char*>(&told), 8);
    }

    const QString fifo = dir_.filePath(u"share.flv"_s);
    FifoFeeder feeder(fifo);
    QVERIFY(feeder.IsOpen());
    ConverterRunner runner;
    QList<int> shares;
    bool finished = false, ok = false;
    connect(&runner, &ConverterRunner::ProgressChanged, this, [&](int share) { shares << share; });
    connect(&runner, &ConverterRunner::Finished, this,
            [&](bool done) { finished = true, ok = done; });
    ConverterCommand command;
    command.input_path = fifo;
    command.output_path = dir_.filePath(u"share.mp3"_s);
    QVERIFY(runner.Start(command));
    QVERIFY(!runner.Start(command));  // one at a time
    // A hundredth of the clip every 20 ms or later: ffmpeg works for over two seconds and
    // reports every half second meanwhile.
    feeder.Feed(bytes, bytes.size() / 100 + 1);
    // Only a guard against a hang.
    QVERIFY(QTest::qWaitFor([&] { return finished; }, 60000));
    QVERIFY(ok);
    // QTest::toString hands over a new[] array.
    const std::unique_ptr<char[]> listed(QTest::toString(shares));
    QVERIFY2(std::all_of(shares.begin(), shares.end(), [](int s) { return s >= 0 && s <= 100; }),
             listed.get());
    if (told_seconds == 0) {
      QVERIFY2(std::any_of(shares.begin(), shares.end(), [](int s) { return s > 0 && s < 100; }),
               listed.get());
    }
    QVERIFY(std::is_sorted(shares.begin(), shares.end()));
    QCOMPARE(shares.last(), 100);
  }

  // kill -9 of the program ends its ffmpeg too, which would otherwise go on writing.
  void FfmpegEndsWithAKilledParent() {
    const QString fifo = dir_.filePath(u"endless.wav"_s);
    FifoFeeder feeder(fifo);
    QVERIFY(feeder.IsOpen());
    // A WAV header that promises more than ever comes, then silence for as long as it takes.
    QByteArray header(
        "RIFF\xff\xff\xff\xffWAVEfmt \x10\0\0\0\x01\0\x01\0\x40\x1f\0\0\x80\x3e\0\0"
        "\x02\0\x10\0data\xff\xff\xff\xff",
        44);
    feeder.Feed(header, 4096, QByteArray(4096, '\0'));

    QProcess parent;
    // Killed, the helper cannot remove its temporary folders: they go into this test's own.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    QVERIFY(QDir().mkpath(dir_.filePath(u"helper_tmp"_s)));
    env.insert(u"TMPDIR"_s, dir_.filePath(u"helper_tmp"_s));
    parent.setProcessEnvironment(env);
    parent.start(QStringLiteral(DUNMORA_RUNNER_HELPER), {fifo, dir_.filePath(u"endless.mp3"_s)});
    QVERIFY(parent.waitForStarted());
    const QString ffmpeg_program =
        QFileInfo(QStandardPaths::findExecutable(u"ffmpeg"_s)).canonicalFilePath();
    pid_t ffmpeg = 0;
    // Only a guard against a hang: the helper starts ffmpeg at once.
    QVERIFY(QTest::qWaitFor(
        [&] {
          for (pid_t child : ChildrenOf(parent.processId())) {
            if (ProgramOf(child) == ffmpeg_program) ffmpeg = child;
          }
          return ffmpeg != 0;
        },
        30000));
    QVERIFY(!HasEnded(ffmpeg));

    ::kill(parent.processId(), SIGKILL);
    QVERIFY(parent.waitForFinished(30000));
    // Fed without end, an orphaned ffmpeg would run for ever; the guard only bounds a failure.
    const bool ended = QTest::qWaitFor([&] { return HasEnded(ffmpeg); }, 10000);
    if (!ended) ::kill(ffmpeg, SIGKILL);
    ::waitpid(ffmpeg, nullptr, 0);
    QVERIFY(ended);
  }
};

QTEST_GUILESS_MAIN(ConverterRunnerTest)
#include "test_converter_runner.moc"
