#pragma once

#include <functional>

#include <QDBusAbstractAdaptor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// The player on the session bus as org.mpris.MediaPlayer2.flaviora: what plays (title, artist,
// album, published by SendNowPlaying), its playback status, and the controls media keys and
// desktop widgets use. Without a session bus nothing is published and nothing is reported.
class MprisService : public QObject {
  Q_OBJECT

 public:
  struct Controls {
    std::function<void()> raise, play, pause, play_pause, stop, next, previous;
  };
  static constexpr char kServiceName[] = "org.mpris.MediaPlayer2.flaviora";

  explicit MprisService(Controls controls, QObject* parent = nullptr);
  ~MprisService() override;

  bool Registered() const { return registered_; }

  // Shown: title, artist and album; withdrawn: empty metadata.
  void SetNowPlaying(bool show, const QString& title, const QString& artist, const QString& album);
  // "Playing", "Paused" or "Stopped".
  void SetPlaybackStatus(const QString& status);

  QVariantMap Metadata() const { return metadata_; }
  QString PlaybackStatus() const { return status_; }
  const Controls& Control() const { return controls_; }

 private:
  void Announce(const QString& property, const QVariant& value);

  Controls controls_;
  QVariantMap metadata_;
  QString status_ = QStringLiteral("Stopped");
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
  QString Identity() const { return QStringLiteral("Kelvaro"); }
  QString DesktopEntry() const { return QStringLiteral("flaviora"); }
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
  Q_PROPERTY(double Rate READ Rate)
  Q_PROPERTY(double MinimumRate READ Rate)
  Q_PROPERTY(double MaximumRate READ Rate)
  Q_PROPERTY(bool CanGoNext READ Yes)
  Q_PROPERTY(bool CanGoPrevious READ Yes)
  Q_PROPERTY(bool CanPlay READ Yes)
  Q_PROPERTY(bool CanPause READ Yes)
  Q_PROPERTY(bool CanSeek READ No)
  Q_PROPERTY(bool CanControl READ Yes)

 public:
  explicit MprisPlayerAdaptor(MprisService* service);
  QString PlaybackStatus() const { return service_->PlaybackStatus(); }
  QVariantMap Metadata() const { return service_->Metadata(); }
  double Rate() const { return 1.0; }
  bool Yes() const { return true; }
  bool No() const { return false; }

 public Q_SLOTS:
  void Play();
  void Pause();
  void PlayPause();
  void Stop();
  void Next();
  void Previous();

 private:
  MprisService* service_;
};
