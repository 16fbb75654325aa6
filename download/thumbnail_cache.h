#pragma once

#include <memory>
#include <vector>

#include <QByteArray>
#include <QCache>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QThreadPool>

#include "settings/host_setting_lookup.h"

class QNetworkAccessManager;
class TransferControl;

// The small pictures beside the videos of the found-videos list and the queue, by page
// address. A picture is read from the cache folder, else fetched through the program's network
// (at most kMaxThumbnailBytes), decoded and scaled to kThumbnailBox on a worker thread and
// written to the cache folder. A picture that cannot be had is not asked for again this run;
// its row stays plain. A few fetches run at a time, each on its own connection, so none waits
// for a download or holds one up.
class ThumbnailCache : public QObject {
  Q_OBJECT

 public:
  ThumbnailCache(QNetworkAccessManager& network, HostSettingLookup host_setting, QString folder,
                 QObject* parent = nullptr);
  ~ThumbnailCache() override;

  // The video of `page_address` shows the picture at `thumbnail_address` (refused unless it is
  // http or https). A page asked for before is got at once.
  void Remember(const QString& page_address, const QString& thumbnail_address);
  // The picture of `page_address` when it is in memory; else a null image, and when a picture
  // is known for the page it is got and Ready follows.
  QImage Picture(const QString& page_address);

 Q_SIGNALS:
  void Ready(const QString& page_address);
  // The picture of a page that waited for it cannot be had; its row stays plain.
  void Missing(const QString& page_address);

 private:
  struct Fetch;
  QString ThumbnailOf(const QString& page_address);
  void Get(const QString& thumbnail);
  void FetchNext();
  void OnFetchBody(Fetch& fetch);
  void OnFetchEnded(Fetch& fetch, bool ok);
  void Decode(const QString& thumbnail, QByteArray bytes);
  void Finish(const QString& thumbnail, const QImage& image);

  QNetworkAccessManager& network_;
  HostSettingLookup host_setting_;
  QString folder_;
  QHash<QString, QString> thumbnail_of_;  // page address to picture address, or empty
  QHash<QString, QSet<QString>> asked_;   // picture address to the pages that wait for it
  QSet<QString> asked_pages_;
  QCache<QString, QImage> pictures_;  // cost: bytes
  QSet<QString> getting_;
  QSet<QString> failed_;
  QStringList to_fetch_;
  std::vector<std::unique_ptr<Fetch>> fetches_;
  QThreadPool workers_;
};
