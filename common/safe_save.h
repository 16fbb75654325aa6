#pragma once

#include <functional>

#include <QByteArrayView>
#include <QIODevice>
#include <QString>

// Replaces the file at `path` with what `write` puts into the device, only once every write
// has succeeded and reached the disk; on any failure the old file stays as it was. `write`
// returns false to give up. After a failure errno tells why (0 when `write` gave up alone).
bool SaveFileSafely(const QString& path, const std::function<bool(QIODevice&)>& write);

// The same for content known in full.
bool SaveFileSafely(const QString& path, QByteArrayView bytes);
