// A channel of 5,000 videos as yt-dlp lists it: the time to read its answer, against Python's
// json module on the same file, and the time the window's thread is held while the
// found-videos list takes the 5,000 rows and is shown. Goal: reading and showing together at
// most 250 ms (median of 9 interleaved rounds). Exits 1 when it is missed.

#include <cstdio>

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QProcess>
#include <QTemporaryDir>

#include "bench/support/median.h"
#include "download/thumbnail_cache.h"
#include "download/ytdlp_playlist.h"
#include "menus/found_videos_window.h"
#include "net/program_network.h"

using namespace Qt::StringLiterals;

namespace {

constexpr int kRounds = 9;
constexpr double kGoalMs = 250;

// Shaped like a flat YouTube channel listing; the pictures point to a closed local port.
QByteArray ChannelAnswer() {
  QJsonArray entries;
  for (int i = 0; i < kMaxPlaylistEntries; ++i) {
    // Eight zero-padded digits keep the ids distinct and equally long: i = 42 gives vid00000042,
    // 11 characters.
    const QString id = u"vid%1"_s.arg(i, 8, 10, QChar(u'0'));
    QJsonArray thumbnails;
    for (const auto& [name, width] : {std::pair{"default", 120}, std::pair{"mqdefault", 320},
                                      std::pair{"hqdefault", 480}, std::pair{"sddefault", 640}}) {
      // Integer division rounds the height down: width 120 gives 67, while 320, 480 and 640 give
      // exactly 180, 270 and 360.
      thumbnails << QJsonObject{{"url", u"http://127.0.0.1:9/vi/%1/%2.jpg"_s.arg(id, name)},
                                {"width", width},
                                {"height", width * 9 / 16}};
    }
    entries << QJsonObject{
        {"_type", "url"},
        {"ie_key", "Youtube"},
        {"id", id},
        {"url", u"http://127.0.0.1:9/watch?v=%1"_s.arg(id)},
        {"title", u"Episodio %1 de la serie, con un título de largo común"_s.arg(i)},
        {"duration", 60 + i % 3600},
        {"view_count", i * 37},
        {"thumbnails", thumbnails}};
  }
  return QJsonDocument(QJsonObject{{"_type", "playlist"}, {"title", "Canal"}, {"entries", entries}})
      .toJson(QJsonDocument::Compact);
}

// The script times itself, so starting the interpreter and importing are left out. Opening and
// reading the file do count, unlike in the C++ parse, which gets bytes already in memory. Returns
// -1 on failure.
double PythonMs(const QString& file) {
  QProcess python;
  python.start(u"python3"_s,
               {u"-c"_s,
                u"import json,sys,time\nt=time.perf_counter()\n"
                u"d=json.load(open(sys.argv[1],'rb'))\n"
                u"v=[(e['url'],e['title'],e['thumbnails'][0]['url']) for e in d['entries']]\n"
                u"print((time.perf_counter()-t)*1000)"_s,
                file});
  // waitForFinished is also false when python3 could not start, so a machine without it gives -1
  // and the benchmark goes on.
  if (!python.waitForFinished(60000) || python.exitCode() != 0) return -1;
  return python.readAllStandardOutput().trimmed().toDouble();
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  // The pictures' refused connections are expected here.
  QLoggingCategory::setFilterRules(u"dunmora.*=false"_s);
  QTemporaryDir dir;
  const QByteArray answer = ChannelAnswer();
  const QString file = dir.filePath(u"channel.json"_s);
  {
    // The inner scope closes the file, flushing buffered bytes before Python opens it.
    QFile out(file);
    if (!out.open(QIODevice::WriteOnly) || out.write(answer) != answer.size()) return 2;
  }
  ProgramNetwork network;
  // The cache lives in the temporary folder, so it starts empty in each run. Declaration order
  // matters: the window is destroyed first, then the cache, the network and the folder.
  ThumbnailCache thumbnails(network.Manager(), {}, dir.filePath(u"cache"_s));
  FoundVideosWindow window(nullptr, {}, nullptr);
  window.SetThumbnails(&thumbnails);

  QList<double> parse_ms, python_ms, show_ms;
  for (int round = 0; round < kRounds; ++round) {
    python_ms << PythonMs(file);
    QElapsedTimer timer;
    timer.start();
    const std::optional<YtDlpPlaylist> playlist = ParseYtDlpPlaylist(answer);
    parse_ms << timer.nsecsElapsed() / 1e6;
    // 2 marks a run that could not measure, as opposed to 1 for a missed goal.
    if (!playlist || playlist->videos.size() != kMaxPlaylistEntries) return 2;
    // Hidden before the clock restarts, so each round pays for a fresh showing but not for the
    // hiding.
    window.hide();
    timer.restart();
    window.Clear();
    for (qsizetype i = 0; i < playlist->videos.size(); ++i) {
      const PlaylistVideo& video = playlist->videos[i];
      thumbnails.Remember(video.address, video.thumbnail);
      window.AddVideo(PlaylistRowText(video), static_cast<int>(i + 1), video.address);
    }
    window.ShowWithCaption(u"Se encontraron 5000 videos"_s);
    // repaint() paints at once, where update() would only queue it; processEvents() then handles
    // what is already pending, so both fall inside the measured time.
    window.findChild<QListWidget*>(u"List1"_s)->repaint();
    QCoreApplication::processEvents();
    show_ms << timer.nsecsElapsed() / 1e6;
  }
  // Of nine samples the fifth smallest counts. A failed Python round enters as -1, so five
  // failures make that median -1 and the ratio prints as 0.
  const double parse = Median(parse_ms);
  const double python = Median(python_ms);
  const double shown = Median(show_ms);
  std::printf("answer of %d videos: %.1f MiB\n", kMaxPlaylistEntries, answer.size() / 1048576.0);
  std::printf("read: %.1f ms (Python json %.1f ms, ratio %.2f)\n", parse, python,
              python > 0 ? parse / python : 0.0);
  std::printf("list filled and shown: %.1f ms (spread %.1f-%.1f)\n", shown,
              *std::min_element(show_ms.begin(), show_ms.end()),
              *std::max_element(show_ms.begin(), show_ms.end()));
  std::printf("read + shown: %.1f ms (goal <= %.0f ms)\n", parse + shown, kGoalMs);
  // The verdict adds two medians that may come from different rounds; Python's time plays no part.
  // 90 + 160 ms still passes.
  return parse + shown <= kGoalMs ? 0 : 1;
}
