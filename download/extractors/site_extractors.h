#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "download/extractors/extractor_outcome.h"

// A GET of `address` answered at once (tests and benchmarks): the body as text, or nullopt for
// any failure, time-out or unusable address.
using FetchText = std::function<std::optional<QString>(const QString& address)>;

struct SiteExtractor;

// One run of the extractor of a site over `page_text` (PageText) for the page at
// `page_address` (PageAddress), reading host settings through HostSetting(). An extractor that
// needs a second answer does not wait for it: Advance() stops there, the caller fetches
// AwaitedAddress() however it likes (the download pass from its event loop) and hands the body
// to Answer(), and the next Advance() goes on.
class SiteExtractorRun {
 public:
  // nullopt for a key that has no extractor here ("youtube", "todaspaginas", unknown keys).
  static std::optional<SiteExtractorRun> Start(QStringView site_key, const QString& page_text,
                                               const QString& page_address);

  // Runs the extractor as far as the answers so far allow: true when it has ended and
  // Outcome() holds its end, false when it waits on AwaitedAddress().
  bool Advance();
  QString AwaitedAddress() const { return awaited_; }
  // The body fetched from AwaitedAddress(), or nullopt for any failure.
  void Answer(std::optional<QString> body);
  const ExtractorOutcome& Outcome() const { return outcome_; }

 private:
  SiteExtractorRun() = default;

  const SiteExtractor* site_ = nullptr;
  QString page_text_;
  QString page_address_;
  QList<std::optional<QString>> answers_;
  QString awaited_;
  ExtractorOutcome outcome_;
};

// The whole run with answers fetched by `fetch_text` as they are asked for.
std::optional<ExtractorOutcome> RunSiteExtractor(QStringView site_key, const QString& page_text,
                                                 const QString& page_address,
                                                 const FetchText& fetch_text);

// The keys RunSiteExtractor() knows, in the order of the site table.
QStringList SiteExtractorKeys();
