/*
 * Supplies thumbnails by page address from memory, then the cache folder, then the network.
 * Picture() answers at once or starts Get(), whose worker tries the folder; a miss joins
 * to_fetch_, FetchNext() hands it to an idle connection, and Decode() scales and stores the result
 * on a worker. Each path ends in Finish(), which emits Ready or Missing for the waiting pages. The
 * hashes, sets and queue are touched only on the object's own thread: workers get copies and post
 * their results back, so there is no lock.
 */
#include "download/thumbnail_cache.h"

#include <utility>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QSaveFile>

#include "download/download_log.h"
#include "download/thumbnails.h"
#include "net/transfer_control.h"

namespace {

// Parallel fetches; a long playlist's pictures come in a few at a time.
constexpr int kMaxFetches = 4;
// Pictures kept in memory, in bytes: some hundreds of rows.
constexpr int kMemoryBytes = 32 * 1024 * 1024;
// A picture's answer starts within this and never falls silent for longer, in ms.
constexpr int kFetchLimitMs = 20'000;
// Larger pictures are no thumbnails; the bound also keeps a crafted header from asking for a
// huge buffer.
constexpr int kMaxSourceSide = 4096;

bool IsSuccess(int status) { return status >= 200 && status < 300; }

QImage ScaledToBox(const QImage& image) {
  // Pictures are only ever shrunk; one that fits the box keeps its size.
  if (image.width() <= kThumbnailBox.width() && image.height() <= kThumbnailBox.height()) {
    return image;
  }
  return image.scaled(kThumbnailBox, Qt::KeepAspectRatio, Qt::SmoothTransformation);
}

// Runs on a worker thread.
QImage DecodeThumbnail(QIODevice* device) {
  QImageReader reader(device);
  reader.setAutoTransform(true);
  // The size comes from the header, before any pixels are decoded. When the format does not tell
  // it, the size is invalid and read() decides.
  const QSize size = reader.size();
  if (size.isValid() && (size.width() > kMaxSourceSide || size.height() > kMaxSourceSide)) {
    return QImage();
  }
  const QImage image = reader.read();
  if (image.isNull()) return image;
  return ScaledToBox(image).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

// One reusable connection with the picture it is getting. While busy is false, signals from its
// control are ignored.
struct ThumbnailCache::Fetch {
  explicit Fetch(QNetworkAccessManager& network) : control(network) {}
  TransferControl control;
  QString thumbnail;
  QByteArray bytes;
  bool busy = false;
};

ThumbnailCache::ThumbnailCache(QNetworkAccessManager& network, HostSettingLookup host_setting,
                               QString folder, QObject* parent)
    : QObject(parent),
      network_(network),
      host_setting_(std::move(host_setting)),
      folder_(std::move(folder)),
      pictures_(kMemoryBytes) {
  workers_.setMaxThreadCount(2);
}

ThumbnailCache::~ThumbnailCache() {
  for (const auto& fetch : fetches_) fetch->control.Cancel();
  // Drops the tasks that have not begun, so the wait below covers at most the two running ones.
  workers_.clear();
  // A worker posts its result to this object; once none runs, none can arrive.
  workers_.waitForDone();
}

QString ThumbnailCache::ThumbnailOf(const QString& page_address) {
  auto known = thumbnail_of_.find(page_address);
  // Once per page: the pattern is read from sites.ini on disk.
  if (known == thumbnail_of_.end()) {
    // An empty answer is stored too, so a page without a picture is not looked up again.
    known = thumbnail_of_.insert(page_address, ThumbnailForPage(page_address, host_setting_));
  }
  return *known;
}

void ThumbnailCache::Remember(const QString& page_address, const QString& thumbnail_address) {
  const QString safe = SafeWebAddress(thumbnail_address);
  if (safe.isEmpty() || page_address.isEmpty() || thumbnail_of_.value(page_address) == safe) {
    return;
  }
  thumbnail_of_.insert(page_address, safe);
  // Called for its effect, not its result: it starts getting the picture for a page that asked
  // before this address was known.
  if (asked_pages_.contains(page_address)) Picture(page_address);
}

QImage ThumbnailCache::Picture(const QString& page_address) {
  // Noted even when no picture is known yet, so that a later Remember() can start the work.
  asked_pages_.insert(page_address);
  const QString thumbnail = ThumbnailOf(page_address);
  if (thumbnail.isEmpty()) return QImage();
  if (const QImage* picture = pictures_.object(thumbnail)) return *picture;
  // Failures are kept by picture address, so a page that is given another address gets a new try.
  if (failed_.contains(thumbnail)) return QImage();
  // Pages that share a picture wait together for one get, and a page that asks repeatedly is
  // entered once.
  asked_[thumbnail].insert(page_address);
  Get(thumbnail);
  return QImage();
}

void ThumbnailCache::Get(const QString& thumbnail) {
  // An address stays in getting_ from here until Finish(), through disk, queue, fetch and
  // decoding, so the same picture is never got twice at a time.
  if (getting_.contains(thumbnail)) return;
  getting_.insert(thumbnail);
  const QString file = ThumbnailCacheFile(folder_, thumbnail);
  workers_.start([this, thumbnail, file] {
    QFile cached(file);
    QImage image;
    if (cached.open(QIODevice::ReadOnly) && cached.size() <= kMaxThumbnailBytes) {
      image = DecodeThumbnail(&cached);
    }
    QMetaObject::invokeMethod(
        this,
        [this, thumbnail, image] {
          if (!image.isNull()) {
            Finish(thumbnail, image);
            return;
          }
          // A missing, oversized or undecodable cache file ends here alike; after a good fetch
          // Decode() writes the file anew.
          to_fetch_ << thumbnail;
          FetchNext();
        },
        Qt::QueuedConnection);
  });
}

void ThumbnailCache::FetchNext() {
  while (!to_fetch_.isEmpty()) {
    Fetch* idle = nullptr;
    for (const auto& fetch : fetches_) {
      if (!fetch->busy) idle = fetch.get();
    }
    // Connections are made on demand up to kMaxFetches and then reused. The vector holds pointers,
    // so the address the slots below capture stays valid when it grows.
    if (idle == nullptr && fetches_.size() < kMaxFetches) {
      fetches_.push_back(std::make_unique<Fetch>(network_));
      idle = fetches_.back().get();
      idle->control.SetResponseTimeouts(kFetchLimitMs, kFetchLimitMs);
      connect(&idle->control, &TransferControl::StateChanged, this, [this, idle](int state) {
        if (state == TransferControl::kError) OnFetchEnded(*idle, false);
      });
      connect(&idle->control, &TransferControl::BodyBytesAvailable, this,
              [this, idle] { OnFetchBody(*idle); });
      connect(&idle->control, &TransferControl::BodyEnded, this,
              [this, idle] { OnFetchEnded(*idle, true); });
    }
    if (idle == nullptr) return;
    // Set before Execute(), so that a signal raised while it starts already counts.
    idle->busy = true;
    idle->thumbnail = to_fetch_.takeFirst();
    idle->bytes.clear();
    idle->control.Execute(idle->thumbnail);
  }
}

void ThumbnailCache::OnFetchBody(Fetch& fetch) {
  if (!fetch.busy) return;
  fetch.bytes += fetch.control.GetChunkBytes(kMaxThumbnailBytes + 1 - fetch.bytes.size());
  if (fetch.bytes.size() <= kMaxThumbnailBytes) return;
  qCInfo(lcDownload) << "a thumbnail passed" << kMaxThumbnailBytes << "bytes";
  fetch.control.Cancel();
  // If Cancel() has already reported an error, busy is false by now and this call does nothing.
  OnFetchEnded(fetch, false);
}

void ThumbnailCache::OnFetchEnded(Fetch& fetch, bool ok) {
  if (!fetch.busy) return;
  if (ok) {
    fetch.bytes += fetch.control.GetChunkBytes(kMaxThumbnailBytes + 1 - fetch.bytes.size());
    // A complete body is not enough: a 404 answer with a page in it fails here and is never
    // decoded.
    ok = IsSuccess(fetch.control.StatusCode()) && fetch.bytes.size() <= kMaxThumbnailBytes;
  }
  fetch.busy = false;
  // The picture's address and bytes are moved out first, so the connection is already idle when
  // Finish() emits its signals.
  const QString thumbnail = std::exchange(fetch.thumbnail, QString());
  QByteArray bytes = std::exchange(fetch.bytes, QByteArray());
  if (ok) {
    Decode(thumbnail, std::move(bytes));
  } else {
    qCDebug(lcDownload) << "a thumbnail could not be fetched:"
                        << WithoutUserInfo(fetch.control.ResponseInfo());
    Finish(thumbnail, QImage());
  }
  // From the event loop: the control that just ended is still inside its own signal.
  QMetaObject::invokeMethod(this, &ThumbnailCache::FetchNext, Qt::QueuedConnection);
}

void ThumbnailCache::Decode(const QString& thumbnail, QByteArray bytes) {
  const QString folder = folder_;
  workers_.start([this, thumbnail, folder, bytes = std::move(bytes)]() mutable {
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    const QImage image = DecodeThumbnail(&buffer);
    // What is stored is the scaled picture, as PNG. A failed write is only logged, and the picture
    // is still shown from memory.
    if (!image.isNull() && QDir().mkpath(folder)) {
      QSaveFile file(ThumbnailCacheFile(folder, thumbnail));
      if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.commit()) {
        qCInfo(lcDownload) << "could not cache a thumbnail in" << folder;
      }
    }
    QMetaObject::invokeMethod(
        this, [this, thumbnail, image] { Finish(thumbnail, image); }, Qt::QueuedConnection);
  });
}

void ThumbnailCache::Finish(const QString& thumbnail, const QImage& image) {
  // All bookkeeping is settled before a signal goes out, so a slot that calls Picture() again sees
  // the final state: the failure is recorded before Missing, the picture stored before Ready.
  getting_.remove(thumbnail);
  const QSet<QString> pages = asked_.take(thumbnail);
  if (image.isNull()) {
    failed_.insert(thumbnail);
    for (const QString& page : pages) Q_EMIT Missing(page);
    return;
  }
  // The cache owns the copy and evicts the least recently used ones by bytes. At 4 bytes a pixel,
  // a 160 by 90 picture costs 57,600, so about 582 of them fit. An evicted one is got again
  // through Get().
  pictures_.insert(thumbnail, new QImage(image), static_cast<int>(image.sizeInBytes()));
  for (const QString& page : pages) Q_EMIT Ready(page);
}
