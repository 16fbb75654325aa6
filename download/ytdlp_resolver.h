#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "download/displays.h"
#include "download/ytdlp_playlist.h"

class QTemporaryDir;

// The media yt-dlp found on a page, as the pass fetches it.
struct YtDlpMedia {
  enum class Fetch {
    kProgram,  // one http(s) file with audio and video: the program's own transfer
    kYtDlp,    // separate streams to join, or a stream protocol: yt-dlp downloads it
  };
  Fetch fetch = Fetch::kProgram;
  QString title;
  QString address;        // kProgram: the media address
  QString headers;        // kProgram: the request lines yt-dlp says it needs, each after CR LF
  QString format;         // kYtDlp: yt-dlp's format selector
  QString extension;      // ".mp4", ".webm" or ".flv": of the container that will arrive
  QString thumbnail;      // http or https; empty when none is named
  QJsonObject subtitles;  // yt-dlp's "subtitles": language code to its files
};

// The highest picture, in lines, of a YouTubeQuality: 360 for normal, 720 for "5" (HQ), 1080
// for "22" (HD).
int QualityLines(const QString& youtube_quality);

// The choice among the formats of yt-dlp's --dump-single-json answer: the best single file with
// both audio and video at or below the quality's lines (the smallest above when none is),
// fetched by the program when it is a plain http(s) file; otherwise joined or streamed by
// yt-dlp. None when the answer holds no media.
std::optional<YtDlpMedia> ChooseYtDlpMedia(const QByteArray& json, const QString& youtube_quality);
// As above, over the answer already read.
std::optional<YtDlpMedia> ChooseYtDlpMedia(const QJsonObject& info, const QString& youtube_quality);

// ".mp4", ".webm" or ".flv" for a container's extension as yt-dlp names it.
QString ContainerSuffix(const QString& extension);

// yt-dlp's http_headers as request lines: only valid names, no value with a control character
// (no CR LF can add a line), and none of the lines the transfer sets itself.
QString SafeHeaderLines(const QJsonObject& headers);

// The argument lists: the page address is one argument after "--", never an option.
QStringList YtDlpInfoArguments(const QString& page_address);
// Downloads `format` into `folder` as "video.<ext>".
QStringList YtDlpDownloadArguments(const QString& page_address, const QString& format,
                                   const QString& folder);

// One progress line of a download started with YtDlpDownloadArguments().
struct YtDlpProgress {
  qint64 downloaded = 0;
  std::optional<qint64> total;
  std::optional<double> speed;  // bytes per second
};
std::optional<YtDlpProgress> ParseYtDlpProgress(const QByteArray& line);

// The yt-dlp to run, from the values of YtDlpProgram and YtDlpFallback in [resolver] of
// sites.ini: the program set, else "yt-dlp" on PATH; empty when there is none or the fallback
// is "0" (or "no", "false").
QString YtDlpProgram(const QString& program_setting, const QString& fallback_setting);

// Runs yt-dlp for a page, never through a shell, and ends it with this program. Every step
// follows a signal of the process.
class YtDlpResolver : public QObject {
  Q_OBJECT

 public:
  struct Limits {
    int info_ms = 60'000;      // the whole search for the media
    int silence_ms = 120'000;  // a download that prints nothing this long is stopped
  };

  explicit YtDlpResolver(QObject* parent = nullptr);
  ~YtDlpResolver() override;

  void SetLimits(Limits limits) { limits_ = limits; }
  // Where a download's progress goes, as the transfer's displays: every progress line's texts,
  // changed or not (the session shows only changes).
  void SetDisplaySink(std::function<void(DownloadDisplay, const QString&)> sink) {
    sink_ = std::move(sink);
  }

  // Asks `program` for the media of `page_address`: Resolved, PlaylistResolved or NotResolved
  // follows.
  void Resolve(const QString& program, const QString& page_address, const QString& youtube_quality);
  // yt-dlp downloads `format` of `page_address`; the result is moved to `target_file`.
  // Downloaded follows.
  void Download(const QString& program, const QString& page_address, const QString& format,
                const QString& target_file);
  // Kills yt-dlp and what it started; nothing more is reported.
  void Cancel();
  bool Running() const { return mode_ != Mode::kIdle; }

 Q_SIGNALS:
  void Resolved(const YtDlpMedia& media);
  // The page is a playlist or a channel: its videos, listed without reading their pages.
  void PlaylistResolved(const YtDlpPlaylist& playlist);
  void NotResolved(const QString& reason);
  // ok: `target_file` holds the video; `extension` is its container's suffix.
  void Downloaded(bool ok, const QString& extension, const QString& error);

 private:
  enum class Mode { kIdle, kInfo, kDownload };
  void Run(const QString& program, const QStringList& arguments, int limit_ms);
  void OnOutput();
  void OnError();
  void OnFinished(int exit_code, QProcess::ExitStatus status);
  void OnTimeLimit();
  void ShowProgress(const YtDlpProgress& progress);
  void FinishDownload(bool ok, const QString& error);
  void Kill();
  QString LastErrorLine() const;

  QProcess process_;
  QTimer limit_;
  Limits limits_;
  Mode mode_ = Mode::kIdle;
  std::function<void(DownloadDisplay, const QString&)> sink_;
  QByteArray output_;
  QByteArray errors_;  // the last bytes of yt-dlp's messages
  QString quality_;
  QString target_file_;
  std::unique_ptr<QTemporaryDir> folder_;
};
