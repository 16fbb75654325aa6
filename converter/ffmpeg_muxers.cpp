#include "converter/ffmpeg_muxers.h"

#include <memory>
#include <vector>

#include <QCoreApplication>
#include <QProcess>
#include <QThread>

#include "converter/converter_log.h"

using namespace Qt::StringLiterals;

namespace {

// Muxer help runs at once: enough to take about a second and a half for the ~190 muxers of
// ffmpeg 5.1, few enough to leave the shared cores to the rest.
constexpr int kParallelRuns = 6;
constexpr int kRunTimeoutMs = 10000;

std::unique_ptr<QProcess> Start(const QString& program, const QStringList& arguments) {
  auto process = std::make_unique<QProcess>();
  process->setStandardInputFile(QProcess::nullDevice());
  process->setProcessChannelMode(QProcess::SeparateChannels);
  process->start(program, arguments);
  return process;
}

QByteArray Output(QProcess& process) {
  if (!process.waitForFinished(kRunTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return {};
  }
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return {};
  return process.readAllStandardOutput();
}

}  // namespace

QStringList ParseMuxerNames(const QByteArray& listing) {
  QStringList names;
  bool past_legend = false;
  for (const QByteArray& line : listing.split('\n')) {
    // The legend ends with a " --" line; each entry then reads " DE name  Long name".
    if (!past_legend) {
      past_legend = line.trimmed() == "--";
      continue;
    }
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2 || !fields[0].contains('E')) continue;
    // "mov,mp4,m4a" names one demuxer; a muxer has one name, but reading all costs nothing.
    for (const QByteArray& name : fields[1].split(',')) names << QString::fromLatin1(name);
  }
  return names;
}

QStringList ParseMuxerExtensions(const QByteArray& help) {
  static const QByteArray kLabel = "Common extensions:";
  QStringList extensions;
  for (const QByteArray& line : help.split('\n')) {
    const QByteArray text = line.trimmed();
    if (!text.startsWith(kLabel)) continue;
    QByteArray list = text.mid(kLabel.size()).trimmed();
    if (list.endsWith('.')) list.chop(1);
    for (const QByteArray& extension : list.split(',')) {
      const QByteArray name = extension.trimmed().toLower();
      if (!name.isEmpty()) extensions << u'.' + QString::fromLatin1(name);
    }
  }
  return extensions;
}

QSet<QString> AskWritableExtensions(const QString& program, const std::atomic_bool& stop) {
  if (program.isEmpty()) return {};
  auto listing = Start(program, {u"-hide_banner"_s, u"-muxers"_s});
  const QStringList names = ParseMuxerNames(Output(*listing));
  QSet<QString> extensions;
  for (qsizetype first = 0; first < names.size() && !stop; first += kParallelRuns) {
    std::vector<std::unique_ptr<QProcess>> runs;
    for (qsizetype i = first; i < std::min(first + kParallelRuns, names.size()); ++i) {
      runs.push_back(Start(program, {u"-hide_banner"_s, u"-h"_s, u"muxer="_s + names[i]}));
    }
    for (const auto& run : runs) {
      for (const QString& extension : ParseMuxerExtensions(Output(*run))) extensions << extension;
    }
  }
  if (stop) return {};
  return extensions;
}

WritableTypes& WritableTypes::Instance() {
  static WritableTypes* instance = [] {
    auto* types = new WritableTypes;
    // A worker still asking when the application goes would outlive what it reports to.
    if (QCoreApplication* app = QCoreApplication::instance()) {
      QObject::connect(app, &QObject::destroyed, [types] { types->StopAsking(); });
    }
    return types;
  }();
  return *instance;
}

void WritableTypes::Ask(const QString& program) {
  if (known_.contains(program) || asking_.contains(program)) return;
  QThread* worker = QThread::create([this, program] {
    const QSet<QString> extensions = AskWritableExtensions(program, stop_);
    if (stop_) return;
    QMetaObject::invokeMethod(
        this,
        [this, program, extensions] {
          if (QThread* done = asking_.take(program)) {
            done->wait();
            delete done;
          }
          qCDebug(lcConverter) << program << "writes" << extensions.size() << "extensions";
          known_.insert(program, extensions);
          Q_EMIT Known(program);
        },
        Qt::QueuedConnection);
  });
  asking_.insert(program, worker);
  worker->start(QThread::LowPriority);
}

bool WritableTypes::CanWrite(const QString& program, const QString& extension) const {
  const auto known = known_.constFind(program);
  if (known == known_.constEnd() || known->isEmpty()) return true;
  return known->contains(extension.toLower());
}

void WritableTypes::StopAsking() {
  stop_ = true;
  for (QThread* worker : std::as_const(asking_)) worker->wait();
  qDeleteAll(asking_);
  asking_.clear();
}
