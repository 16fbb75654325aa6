#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QObject>
#include <QString>

#include "net/transfer_control.h"

class QNetworkAccessManager;

// A subtitle file is read into memory whole; anything larger is no subtitle file.
inline constexpr qsizetype kMaxSubtitleBytes = 4 * 1024 * 1024;

// One subtitle file yt-dlp names for a video.
struct SubtitleTrack {
  QString address;  // http or https
  QString format;   // "srt" or "vtt"
};

// The two-letter code of the program's language from its language value ("español", "ingles",
// "frances"); Spanish for any other.
QString SubtitleLanguage(const QString& language_value);

// Of the `subtitles` object of yt-dlp's answer (language code to a list of files), the file in
// `language` (its code alone or with a region, "es" or "es-419"), else in English; SubRip
// before WebVTT. None when neither language has one of those at an http or https address.
std::optional<SubtitleTrack> ChooseSubtitles(const QJsonObject& subtitles, const QString& language);

// WebVTT as SubRip: numbered cues, times with a comma, the header, notes, styles and cue
// settings left out. Any text that is no cue is dropped.
QByteArray VttToSrt(const QByteArray& vtt);

// The subtitle file beside a saved video: its name with ".srt" for its suffix.
QString SubtitleFileFor(const QString& video_file);

// Fetches one subtitle file through the program's network and writes it as SubRip to the file
// given. Saved follows every Save(); a new Save() drops the one before.
class SubtitleSaver : public QObject {
  Q_OBJECT

 public:
  explicit SubtitleSaver(QNetworkAccessManager& network, QObject* parent = nullptr);

  void Save(const SubtitleTrack& track, const QString& target_file);
  void Cancel();
  bool Busy() const { return busy_; }

 Q_SIGNALS:
  void Saved(bool ok, const QString& target_file);

 private:
  void OnEnded(bool ok);

  TransferControl fetch_;
  SubtitleTrack track_;
  QString target_file_;
  QByteArray bytes_;
  bool busy_ = false;
};
