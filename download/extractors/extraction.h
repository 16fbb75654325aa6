#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>
#include <QStringView>

#include "download/extractors/extractor_outcome.h"

enum class FailureRule {
  kEndOnFailure,     // the first failing step ends the extractor
  kSkipFailingStep,  // a failing step has no effect and the next one runs
};

// One run of an extractor: the shared values it reads and writes, under its failure rule.
//
// A failing operation (Find, Cut, FetchPage) marks the run failed. While it is, operations
// do no work and give 0 or an empty text, and setters and starts change nothing, so the rest
// of a failing step has no effect. Step() opens the site's next step: under kSkipFailingStep
// it clears the mark; under kEndOnFailure the mark holds to the end. A failing Find gives 0,
// the value every position holds before it is found.
//
// FetchPage takes the answers of the second requests in the order the run asks for them. A
// FetchPage past the last answer given stops the run there: from then on nothing has any
// effect, whatever the rule, and AwaitedAddress() names what to fetch. The caller runs the
// extractor again from the start with that answer added; the steps read the same values in the
// same order, so they reach the same place with the same state and go on past it.
class Extraction {
 public:
  Extraction(FailureRule rule, const QString& page_text, const QString& page_address,
             const QList<std::optional<QString>>& answers);

  void Step();
  // Runs `first`; when it fails, clears the mark and runs `second` on the values as they
  // stand. Does nothing when the run has already failed.
  void FallBack(const std::function<void()>& first, const std::function<void()>& second);

  // Over PageText, as the free Find() and Cut().
  qsizetype Find(QStringView marker, qsizetype start);
  QString Cut(qsizetype start, qsizetype count);
  // PageText = the next answer, the body fetched from VideoAddress; an address not set or
  // empty is unusable, a nullopt answer fails.
  void FetchPage();
  // The standard title rule: VideoTitle = the text between the first "<title>" and the
  // first "</title>".
  void TitleFromPage();

  const QString& PageAddress() const { return page_address_; }
  QString VideoAddress() const;
  QString VideoTitle() const;
  void SetVideoAddress(const QString& address);
  void SetVideoTitle(const QString& title);

  void StartTransfer();
  void DeferredStart();
  void StreamRequest(const QString& headers);
  // Nothing happens when `page_address` is the one this run was given.
  void Restart(const QString& page_address);

  const ExtractorOutcome& Outcome() const { return outcome_; }
  // The address of a FetchPage that found no answer yet; nullopt when the run went to its end.
  const std::optional<QString>& AwaitedAddress() const { return awaited_; }

 private:
  void End(ExtractorEnd end);
  // Failed, or waiting for an answer: operations do nothing.
  bool Stopped() const { return failed_ || awaited_.has_value(); }

  FailureRule rule_;
  QString page_text_;
  QString page_address_;
  const QList<std::optional<QString>>& answers_;
  qsizetype next_answer_ = 0;
  std::optional<QString> awaited_;
  bool failed_ = false;
  ExtractorOutcome outcome_;
};
