#pragma once

#include <functional>

#include <QDBusAbstractAdaptor>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The player on the session bus as org.mpris.MediaPlayer2.flaviora: what plays (its title,
// artist and album from the file's tags, else as SendNowPlaying names them; its length), its
// playback status, position and volume, and the controls media keys and desktop widgets use.
// Every change of a property is announced. Without a session bus nothing is published and
// nothing is reported.
class MprisService : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    std::function<void()> raise, play, pause, play_pause, stop, next, previous;
    // To `ms` within the medium's length.
    std::function<void(qint64 ms)> seek_to;
    // 0 to 1.
    std::function<void(double volume)> set_volume;
    std::function<qint64()> position_ms;
  };
  static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.flaviora";
  static constexpr char kIdentity[] = "Flaviora";
  // The name of the installed desktop entry, without ".desktop".
  static constexpr char kDesktopEntry[] = "io.dunmora.Flaviora";

  explicit MprisService(Controls controls, QObject* parent = nullptr);
  ~MprisService() override;

  bool Registered() const { return registered_; }

  // Shown: a new track with title, artist and album; withdrawn: empty metadata.
  void SetNowPlaying(bool show, const QString& title, const QString& artist, const QString& album);
  // The file's own texts, each in place of the shown one when not empty.
  void SetTags(const QString& title, const QString& artist, const QString& album);
  void SetLength(qint64 ms);
  // "Playing", "Paused" or "Stopped".
  void SetPlaybackStatus(const QString& status);
  void SetVolume(double volume);
  void SetCanGo(bool next, bool previous);
  void SetCanSeek(bool can_seek);
  // The position jumped to `ms` on a request.
  void Seeked(qint64 ms);

  QVariantMap Metadata() const { return metadata_; }
  QString PlaybackStatus() const { return status_; }
  double Volume() const { return volume_; }
  bool CanGoNext() const { return can_go_next_; }
  bool CanGoPrevious() const { return can_go_previous_; }
  bool CanSeek() const { return can_seek_; }
  qint64 LengthMs() const { return length_ms_; }
  QDBusObjectPath TrackId() const;
  const Controls& Control() const { return controls_; }

 Q_SIGNALS:
  // In microseconds, as the bus has it.
  void SeekedTo(qlonglong position_us);

 private:
  void UpdateMetadata();
  void Announce(const QVariantMap& changes);

  Controls controls_;
  bool shown_ = false;
  QString title_, artist_, album_;
  QString tag_title_, tag_artist_, tag_album_;
  qint64 length_ms_ = 0;
  QVariantMap metadata_;
  QString status_ = QStringLiteral("Stopped");
  double volume_ = 0.8;
  bool can_go_next_ = false;
  bool can_go_previous_ = false;
  bool can_seek_ = false;
  int track_ = 0;
  bool registered_ = false;
};

class MprisRootAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
  Q_PROPERTY(bool CanQuit READ CanQuit)
  Q_PROPERTY(bool CanRaise READ CanRaise)
  Q_PROPERTY(bool HasTrackList READ HasTrackList)
  Q_PROPERTY(QString Identity READ Identity)
  Q_PROPERTY(QString DesktopEntry READ DesktopEntry)
  Q_PROPERTY(QStringList SupportedUriSchemes READ SupportedUriSchemes)
  Q_PROPERTY(QStringList SupportedMimeTypes READ SupportedMimeTypes)

 public:
  explicit MprisRootAdaptor(MprisService* service);
  bool CanQuit() const { return false; }
  bool CanRaise() const { return true; }
  bool HasTrackList() const { return false; }
  QString Identity() const { return QString::fromLatin1(MprisService::kIdentity); }
  QString DesktopEntry() const { return QString::fromLatin1(MprisService::kDesktopEntry); }
  QStringList SupportedUriSchemes() const { return {QStringLiteral("file")}; }
  QStringList SupportedMimeTypes() const;

 public Q_SLOTS:
  void Raise();
  void Quit() {}

 private:
  MprisService* service_;
};

class MprisPlayerAdaptor : public QDBusAbstractAdaptor {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
  Q_PROPERTY(QString PlaybackStatus READ PlaybackStatus)
  Q_PROPERTY(QVariantMap Metadata READ Metadata)
  // The player plays at its own speed only: a rate asked for other than 1 is ignored.
  Q_PROPERTY(double Rate READ Rate WRITE SetRate)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(double Volume READ Volume WRITE SetVolume)
  Q_PROPERTY(qlonglong Position READ Position)
  Q_PROPERTY(bool CanGoNext READ CanGoNext)
  Q_PROPERTY(bool CanGoPrevious READ CanGoPrevious)
  Q_PROPERTY(bool CanPlay READ Yes)
  Q_PROPERTY(bool CanPause READ Yes)
  Q_PROPERTY(bool CanSeek READ CanSeek)
  Q_PROPERTY(bool CanControl READ Yes)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);
  QString PlaybackStatus() const { return service_->PlaybackStatus(); }
  QVariantMap Metadata() const { return service_->Metadata(); }
  double Rate() const { return 1.0; }
  void SetRate(double rate) { Q_UNUSED(rate); }
  double Volume() const { return service_->Volume(); }
  void SetVolume(double volume);
  qlonglong Position() const;
  bool CanGoNext() const { return service_->CanGoNext(); }
  bool CanGoPrevious() const { return service_->CanGoPrevious(); }
  bool CanSeek() const { return service_->CanSeek(); }
  bool Yes() const { return true; }

 public Q_SLOTS:
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();
  // Both in microseconds.
  void Seek(qlonglong offset);
  void SetPosition(const QDBusObjectPath& track, qlonglong position);

 Q_SIGNALS:
  void Seeked(qlonglong position);

 private:
  MprisService* service_;
};
