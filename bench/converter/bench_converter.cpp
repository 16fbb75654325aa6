// Converts a 60-second 640x360 clip to MP3 and with the iPod preset, once through
// ConverterRunner and once with plain ffmpeg on the same arguments, interleaved, first on
// every core and then on one core (CPU 0, as `taskset -c 0` does). Prints the wall-time ratio,
// the converter's own CPU, the CPU of all its child processes against plain ffmpeg's, and a
// census of the processes the runner starts besides the conversion itself.

#include <atomic>
#include <cstdio>
#include <map>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/support/median.h"
#include "common/paths.h"
#include "converter/converter_command.h"
#include "converter/converter_runner.h"
#include "converter/ffmpeg_arguments.h"
#include "converter/presets.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 7;

double Ms(const timeval& user, const timeval& system) {
  return (user.tv_sec + system.tv_sec) * 1e3 + (user.tv_usec + system.tv_usec) / 1e3;
}

double CpuMs(int who) {
  rusage usage{};
  getrusage(who, &usage);
  return Ms(usage.ru_utime, usage.ru_stime);
}

struct Sample {
  double wall_ms;
  double own_cpu_ms;
  // Every child process, reaped: the conversion and whatever else was started.
  double child_cpu_ms;
};

Sample ThroughRunner(const ConverterCommand& command) {
  ConverterRunner runner;
  QEventLoop loop;
  bool ok = false;
  QObject::connect(&runner, &ConverterRunner::Finished, &loop, [&](bool done) {
    ok = done;
    loop.quit();
  });
  const double own = CpuMs(RUSAGE_SELF);
  const double children = CpuMs(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  runner.Start(command);
  loop.exec();
  const Sample sample{double(wall.nsecsElapsed()) / 1e6, CpuMs(RUSAGE_SELF) - own,
                      CpuMs(RUSAGE_CHILDREN) - children};
  if (!ok) std::fprintf(stderr, "conversion failed\n");
  return sample;
}

Sample PlainFfmpeg(const ConverterCommand& command, const QString& work_folder) {
  const double children = CpuMs(RUSAGE_CHILDREN);
  QElapsedTimer wall;
  wall.start();
  for (const QStringList& arguments : FfmpegRuns(command, work_folder)) {
    QProcess ffmpeg;
    ffmpeg.setStandardInputFile(QProcess::nullDevice());
    ffmpeg.setStandardOutputFile(QProcess::nullDevice());
    ffmpeg.setStandardErrorFile(QProcess::nullDevice());
    ffmpeg.start(ConverterProgram(), arguments);
    ffmpeg.waitForFinished(-1);
    if (ffmpeg.exitCode() != 0) std::fprintf(stderr, "plain ffmpeg failed\n");
  }
  return {double(wall.nsecsElapsed()) / 1e6, 0, CpuMs(RUSAGE_CHILDREN) - children};
}

// The child processes seen during one conversion through the runner, by polling this
// process's children every millisecond: their names and the CPU each had used when last seen.
// Run apart from the timed rounds, since the polling costs CPU of its own.
struct Census {
  int conversions = 0;  // processes of the converter program: the passes
  int others = 0;
  double others_cpu_ms = 0;
  QStringList other_names;
};

Census CountChildren(const ConverterCommand& command) {
  struct Seen {
    QString exe;
    QString name;
    double cpu_ms = 0;
  };
  std::map<int, Seen> seen;
  std::atomic<bool> done = false;
  const long ticks = sysconf(_SC_CLK_TCK);
  std::thread poller([&] {
    while (!done) {
      for (const QString& task :
           QDir(u"/proc/self/task"_s).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile children(u"/proc/self/task/"_s + task + u"/children"_s);
        if (!children.open(QIODevice::ReadOnly)) continue;
        for (const QByteArray& pid : children.readAll().split(' ')) {
          if (pid.trimmed().isEmpty()) continue;
          QFile stat(u"/proc/"_s + QString::fromLatin1(pid.trimmed()) + u"/stat"_s);
          if (!stat.open(QIODevice::ReadOnly)) continue;
          const QByteArray text = stat.readAll();
          const qsizetype close = text.lastIndexOf(')');
          const QList<QByteArray> fields = text.mid(close + 2).split(' ');
          if (fields.size() < 13) continue;
          Seen& entry = seen[pid.trimmed().toInt()];
          // A freshly forked child still carries this program's image until its exec.
          const QString exe =
              QFileInfo(u"/proc/"_s + QString::fromLatin1(pid.trimmed()) + u"/exe"_s)
                  .symLinkTarget();
          if (!exe.isEmpty()) entry.exe = exe;
          entry.name =
              QString::fromLatin1(text.mid(text.indexOf('(') + 1, close - text.indexOf('(') - 1));
          entry.cpu_ms = (fields[11].toDouble() + fields[12].toDouble()) * 1e3 / ticks;
        }
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  ThroughRunner(command);
  done = true;
  poller.join();

  Census census;
  const QString converter = QFileInfo(ConverterProgram()).canonicalFilePath();
  for (const auto& [pid, entry] : seen) {
    if (entry.exe == converter) {
      ++census.conversions;
    } else {
      ++census.others;
      census.others_cpu_ms += entry.cpu_ms;
      census.other_names << entry.name;
    }
  }
  return census;
}

void RunSeries(const QString& input, const QString& folder) {
  std::printf("%-10s %10s %10s %7s %10s %12s %12s %12s  %s\n", "preset", "runner ms", "ffmpeg ms",
              "ratio", "own CPU ms", "child CPU ms", "ffmpeg CPU", "extra CPU", "other processes");
  for (const int preset : {0, 2}) {
    ConverterCommand command;
    command.input_path = input;
    command.output_path = folder + u"/out"_s + Presets()[preset].extension;
    command.preset = preset;
    QList<double> runner_wall, plain_wall, own_cpu, runner_children, plain_children;
    // Alternating which goes first evens out what the first run leaves in the caches.
    for (int round = 0; round < kRounds; ++round) {
      if (round % 2) {
        const Sample plain = PlainFfmpeg(command, folder);
        plain_wall << plain.wall_ms;
        plain_children << plain.child_cpu_ms;
      }
      const Sample sample = ThroughRunner(command);
      runner_wall << sample.wall_ms;
      own_cpu << sample.own_cpu_ms;
      runner_children << sample.child_cpu_ms;
      if (round % 2 == 0) {
        const Sample plain = PlainFfmpeg(command, folder);
        plain_wall << plain.wall_ms;
        plain_children << plain.child_cpu_ms;
      }
    }
    const Census census = CountChildren(command);
    std::printf("%-10s %10.0f %10.0f %7.3f %10.1f %12.0f %12.0f %12.0f  %d (%.0f ms CPU%s%s)\n",
                qPrintable(Presets()[preset].caption), Median(runner_wall), Median(plain_wall),
                Median(runner_wall) / Median(plain_wall), Median(own_cpu), Median(runner_children),
                Median(plain_children), Median(runner_children) - Median(plain_children),
                census.others, census.others_cpu_ms, census.others ? ": " : "",
                qPrintable(census.other_names.join(u", "_s)));
    if (census.conversions == 0) std::fprintf(stderr, "the census saw no conversion\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  QTemporaryDir dir;
  SetAppFolder(dir.path());
  const QString input = dir.filePath(u"clip.avi"_s);
  if (QProcess::execute(u"ffmpeg"_s,
                        {u"-nostdin"_s, u"-loglevel"_s, u"error"_s, u"-f"_s, u"lavfi"_s, u"-i"_s,
                         u"testsrc2=size=640x360:rate=25:duration=60"_s, u"-f"_s, u"lavfi"_s,
                         u"-i"_s, u"sine=frequency=440:duration=60"_s, u"-c:v"_s, u"mpeg4"_s,
                         u"-q:v"_s, u"3"_s, u"-c:a"_s, u"libmp3lame"_s, input}) != 0) {
    std::fprintf(stderr, "could not make the clip\n");
    return 1;
  }
  cpu_set_t all;
  CPU_ZERO(&all);
  sched_getaffinity(0, sizeof(all), &all);
  std::printf("Every core (%d):\n", CPU_COUNT(&all));
  RunSeries(input, dir.path());

  // Child processes inherit the mask, as under `taskset -c 0`.
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(0, &one);
  if (sched_setaffinity(0, sizeof(one), &one) != 0) {
    std::fprintf(stderr, "could not keep to one core\n");
    return 1;
  }
  std::printf("\nOne core (CPU 0; goal: ratio <= 1.05):\n");
  RunSeries(input, dir.path());
  return 0;
}
