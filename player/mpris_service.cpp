/*
 * Publishes the player's state on the session bus and turns calls from the bus into calls of the
 * Controls functions. State comes in through the setters of MprisService, which drop repeats,
 * store the new value and send it through Announce; the adaptors read the stored values when a
 * client asks. Commands go the other way, from an adaptor slot to a function in Controls, and do
 * not change the stored state themselves. Times are kept in milliseconds here and converted to
 * microseconds at the edge of the bus.
 */
#include "player/mpris_service.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace {

constexpr char kObjectPath[] = "/org/mpris/MediaPlayer2";
constexpr char kPlayerInterface[] = "org.mpris.MediaPlayer2.Player";
// The bus counts time in microseconds, the player in milliseconds.
constexpr qint64 kUsPerMs = 1000;

// An unset std::function throws when called, so a control that was left out does nothing instead.
void Call(const std::function<void()>& action) {
  if (action) action();
}

}  // namespace

MprisService::MprisService(Controls controls, QObject* parent)
    : QObject(parent), controls_(std::move(controls)) {
  // The adaptors are children of the service, which deletes them with itself; registerObject
  // exports what they offer.
  new MprisRootAdaptor(this);
  auto* player = new MprisPlayerAdaptor(this);
  connect(this, &MprisService::SeekedTo, player, &MprisPlayerAdaptor::Seeked);
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  // The object comes first, so a client that sees the name appear finds the object already there.
  // Only when both succeed is registered_ set, and Announce sends nothing without it.
  registered_ = bus.registerObject(QString::fromLatin1(kObjectPath), this) &&
                bus.registerService(QString::fromLatin1(kServiceName));
}

MprisService::~MprisService() {
  if (!registered_) return;
  QDBusConnection bus = QDBusConnection::sessionBus();
  bus.unregisterService(QString::fromLatin1(kServiceName));
  bus.unregisterObject(QString::fromLatin1(kObjectPath));
}

QDBusObjectPath MprisService::TrackId() const {
  // "NoTrack" is the bus's own name for none.
  return QDBusObjectPath(
      shown_ ? QStringLiteral("/org/mpris/MediaPlayer2/flaviora/track/%1").arg(track_)
             : QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
}

void MprisService::SetNowPlaying(bool show, const QString& title, const QString& artist,
                                 const QString& album) {
  shown_ = show;
  // A new number gives each shown track its own id, even when the same title comes again, so a
  // SetPosition meant for the track before no longer matches.
  if (show) ++track_;
  title_ = title;
  artist_ = artist;
  album_ = album;
  // A new track: what the last file said of itself is gone.
  tag_title_.clear();
  tag_artist_.clear();
  tag_album_.clear();
  length_ms_ = 0;
  UpdateMetadata();
}

void MprisService::SetTags(const QString& title, const QString& artist, const QString& album) {
  if (title == tag_title_ && artist == tag_artist_ && album == tag_album_) return;
  tag_title_ = title;
  tag_artist_ = artist;
  tag_album_ = album;
  UpdateMetadata();
}

void MprisService::SetLength(qint64 ms) {
  if (ms == length_ms_) return;
  length_ms_ = ms;
  UpdateMetadata();
}

// Builds the whole map afresh from the stored texts and announces it only if it differs. Each text
// falls back by itself: a file that names a title but no artist shows its own title beside the
// artist given to SetNowPlaying. While nothing is shown the map stays empty, whatever tags or
// length arrive.
void MprisService::UpdateMetadata() {
  QVariantMap metadata;
  if (shown_) {
    metadata.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(TrackId()));
    metadata.insert(QStringLiteral("xesam:title"), tag_title_.isEmpty() ? title_ : tag_title_);
    metadata.insert(QStringLiteral("xesam:artist"),
                    QStringList{tag_artist_.isEmpty() ? artist_ : tag_artist_});
    metadata.insert(QStringLiteral("xesam:album"), tag_album_.isEmpty() ? album_ : tag_album_);
    // A length of 0 means unknown and is left out; 90000 ms goes out as 90000000.
    if (length_ms_ > 0)
      metadata.insert(QStringLiteral("mpris:length"), qlonglong(length_ms_ * kUsPerMs));
  }
  if (metadata == metadata_) return;
  metadata_ = metadata;
  Announce({{QStringLiteral("Metadata"), metadata_}});
}

void MprisService::SetPlaybackStatus(const QString& status) {
  if (status == status_) return;
  status_ = status;
  Announce({{QStringLiteral("PlaybackStatus"), status_}});
}

void MprisService::SetVolume(double volume) {
  // qFuzzyCompare works relative to the size of its arguments and is of no use near 0; adding 1 to
  // both keeps the comparison meaningful for a muted volume.
  if (qFuzzyCompare(volume + 1, volume_ + 1)) return;
  volume_ = volume;
  Announce({{QStringLiteral("Volume"), volume_}});
}

void MprisService::SetCanGo(bool next, bool previous) {
  // Both flags share one map, so a move in the list that changes both sends one signal.
  QVariantMap changes;
  if (next != can_go_next_) changes.insert(QStringLiteral("CanGoNext"), next);
  if (previous != can_go_previous_) changes.insert(QStringLiteral("CanGoPrevious"), previous);
  can_go_next_ = next;
  can_go_previous_ = previous;
  if (!changes.isEmpty()) Announce(changes);
}

void MprisService::SetCanSeek(bool can_seek) {
  if (can_seek == can_seek_) return;
  can_seek_ = can_seek;
  Announce({{QStringLiteral("CanSeek"), can_seek_}});
}

void MprisService::Seeked(qint64 ms) { Q_EMIT SeekedTo(ms * kUsPerMs); }

void MprisService::Announce(const QVariantMap& changes) {
  // Qt does not announce the changes of adaptor properties by itself.
  if (!registered_) return;
  QDBusMessage signal = QDBusMessage::createSignal(
      QString::fromLatin1(kObjectPath), QStringLiteral("org.freedesktop.DBus.Properties"),
      QStringLiteral("PropertiesChanged"));
  // The last argument lists properties that changed without their value being sent; it is empty
  // because every change here carries its value.
  signal << QString::fromLatin1(kPlayerInterface) << changes << QStringList();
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
// Where the list has nowhere to go the bus's clients expect nothing to happen.
void MprisPlayerAdaptor::Next() {
  if (service_->CanGoNext()) Call(service_->Control().next);
}
void MprisPlayerAdaptor::Previous() {
  if (service_->CanGoPrevious()) Call(service_->Control().previous);
}

void MprisPlayerAdaptor::SetVolume(double volume) {
  // Clamped to 0 to 1 before it is passed on; the volume the bus reads changes only when
  // MprisService::SetVolume is called.
  if (service_->Control().set_volume) service_->Control().set_volume(qBound(0.0, volume, 1.0));
}

qlonglong MprisPlayerAdaptor::Position() const {
  const auto& position = service_->Control().position_ms;
  return position ? position() * kUsPerMs : 0;
}

void MprisPlayerAdaptor::Seek(qlonglong offset) {
  if (!service_->CanSeek() || !service_->Control().seek_to) return;
  // In microseconds. At 8 s of a 10 s medium, an offset of +5 s gives 13000000, past the end, and
  // goes to Next, which does nothing on the last entry; -9 s gives -1000000 and is raised to 0.
  const qint64 target = Position() + offset;
  // Past the end is the next entry, as the bus's clients expect.
  if (service_->LengthMs() > 0 && target > service_->LengthMs() * kUsPerMs) {
    Next();
    return;
  }
  service_->Control().seek_to(qMax<qint64>(0, target) / kUsPerMs);
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath& track, qlonglong position) {
  // A request for a track that has since been replaced, or out of it, is ignored.
  if (!service_->CanSeek() || !service_->Control().seek_to || track != service_->TrackId() ||
      position < 0 || position > service_->LengthMs() * kUsPerMs)
    return;
  // Whole milliseconds, rounded down: 1500999 becomes 1500.
  service_->Control().seek_to(position / kUsPerMs);
}
