/*
 * Converts the player's settings to and from five variant records in a fixed order: player top,
 * player left, playlist top, playlist left, skin. Loading is a file read followed by a decode.
 * Saving encodes first and then joins on the old file's tail, so both directions must keep the
 * same order.
 */
#include "player/player_settings.h"

#include <QFile>

#include "common/safe_save.h"
#include "common/variant_records.h"

namespace {

constexpr int kValueCount = 5;

// Text that is not a number gives 0.
float Number(const std::optional<VariantValue>& value) { return VariantText(value).toFloat(); }

}  // namespace

PlayerSettings DecodePlayerSettings(const QByteArray& bytes) {
  const QList<std::optional<VariantValue>> values = DecodeVariantRecords(bytes, kValueCount);
  PlayerSettings settings;
  settings.player_minimised = VariantText(values[0]) == u"min";
  // With "min" in record 0 there is no top to read, so left is passed over too and both stay 0.
  if (!settings.player_minimised) {
    settings.player_top = Number(values[0]);
    settings.player_left = Number(values[1]);
  }
  settings.playlist_top = Number(values[2]);
  settings.playlist_left = Number(values[3]);
  settings.skin = VariantText(values[4]);
  return settings;
}

QByteArray EncodePlayerSettings(const PlayerSettings& settings) {
  QByteArray bytes = settings.player_minimised ? EncodeStringRecord(QStringLiteral("min"))
                                               : EncodeSingleRecord(settings.player_top);
  bytes += EncodeSingleRecord(settings.player_left);
  bytes += EncodeSingleRecord(settings.playlist_top);
  bytes += EncodeSingleRecord(settings.playlist_left);
  bytes += EncodeStringRecord(settings.skin);
  return bytes;
}

PlayerSettings LoadPlayerSettings(const QString& path) {
  QFile file(path);
  if (!file.exists()) {
    file.open(QIODevice::WriteOnly);
    return {};
  }
  if (!file.open(QIODevice::ReadOnly)) return {};
  return DecodePlayerSettings(file.readAll());
}

bool SavePlayerSettings(const QString& path, const PlayerSettings& settings) {
  QByteArray bytes = EncodePlayerSettings(settings);
  QFile old(path);
  if (old.open(QIODevice::ReadOnly)) {
    const QByteArray before = old.readAll();
    // With 120 old bytes and 90 new ones, the last 30 old bytes are appended.
    if (before.size() > bytes.size()) bytes += before.mid(bytes.size());
  }
  return SaveFileSafely(path, bytes);
}
