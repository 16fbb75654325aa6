#include "player/mpris_service.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";

void Call(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

MprisService::MprisService(Controls controls, QObject* parent)
    : QObject(parent), controls_(std::move(controls)) {
  new MprisRootAdaptor(this);
  new MprisPlayerAdaptor(this);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  registered_ = bus.registerObject(QString::fromLatin1(kObjectPath), this) &&
                bus.registerService(QString::fromLatin1(kServiceName));
}

MprisService::~MprisService() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(QString::fromLatin1(kServiceName));
  bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

void MprisService::SetNowPlaying(bool show, const QString& title, const QString& artist,
                                 const QString& album) {
  QVariantMap metadata;
  if (show) {
    ++track_;
    metadata.insert(QStringLiteral("mpris:trackid"),
                    QVariant::fromValue(QDBusObjectPath(
                        QStringLiteral("/org/mpris/MediaPlayer2/flaviora/track/%1").arg(track_))));
    metadata.insert(QStringLiteral("xesam:title"), title);
    metadata.insert(QStringLiteral("xesam:artist"), QStringList{artist});
    metadata.insert(QStringLiteral("xesam:album"), album);
  }
  metadata_ = metadata;
  Announce(QStringLiteral("Metadata"), metadata_);
}

void MprisService::SetPlaybackStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  Announce(QStringLiteral("PlaybackStatus"), status_);
}

void MprisService::Announce(const QString& property, const QVariant& value) {
  // Qt does not announce the changes of adaptor properties by itself.
  if (!registered_) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  signal << QStringLiteral("org.mpris.MediaPlayer2.Player") << QVariantMap{{property, value}}
         << QStringList();
  QDBusConnection::sessionBus().send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

QStringList MprisRootAdaptor::SupportedMimeTypes() const {
  return {QStringLiteral("video/x-flv"), QStringLiteral("video/mp4"), QStringLiteral("audio/mpeg")};
}

void MprisRootAdaptor::Raise() { Call(service_->Control().raise); }

MprisPlayerAdaptor::MprisPlayerAdaptor(MprisService* service)
    : QDBusAbstractAdaptor(service), service_(service) {}

void MprisPlayerAdaptor::Play() { Call(service_->Control().play); }
void MprisPlayerAdaptor::Pause() { Call(service_->Control().pause); }
void MprisPlayerAdaptor::PlayPause() { Call(service_->Control().play_pause); }
void MprisPlayerAdaptor::Stop() { Call(service_->Control().stop); }
void MprisPlayerAdaptor::Next() { Call(service_->Control().next); }
void MprisPlayerAdaptor::Previous() { Call(service_->Control().previous); }
