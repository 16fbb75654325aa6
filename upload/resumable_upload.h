#pragma once

#include <memory>
#include <optional>

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QObject>
#include <QSslConfiguration>
#include <QString>
#include <QTimer>
#include <QUrl>

#include "net/http_answer_decoder.h"
#include "upload/upload_sender.h"

class OAuthTokens;
class RawHttpRequest;

// The waits of a resumable upload, in ms.
struct ResumableTimings {
  // Before each retry after a 5xx or an unreachable server; their count is the most retries
  // in a row without progress. A cut goes on at once when the bytes moved since the last.
  QList<int> backoff_ms = {1000, 2000, 4000, 8000, 16000, 32000};
  int reply_limit_ms = 120000;  // silence of a request's answer, or of the bytes' sending
};

// One upload by the service's resumable protocol: a POST of the metadata opens a session, the
// file goes in one PUT streamed from disk, and after a cut a status query tells where the
// server is, from where the next PUT goes on. 5xx answers and unreachable servers are retried
// after the back-off, an expired access token is refreshed once and the step repeated, and any
// other refusal ends it with the service's reason in words. Progress counts file bytes only,
// and never goes back when a resend covers bytes already counted.
class ResumableUpload : public QObject {
  Q_OBJECT

 public:
  ResumableUpload(OAuthTokens& tokens, QObject* parent = nullptr);
  ~ResumableUpload() override;

  void SetTimings(const ResumableTimings& timings) { timings_ = timings; }

  struct Job {
    QString address;       // the resumable endpoint, without its query
    QByteArray metadata;   // MetadataJson
    QString file_path;     // opened anew for each PUT
    qint64 file_size = 0;  // announced at the start; a file that shrinks fails
    QByteArray content_type;
    std::optional<QSslConfiguration> tls;  // for https
  };
  void Start(const Job& job);
  // Stops whatever runs, with no signal.
  void Cancel();
  bool Running() const { return stage_ != Stage::kIdle; }

 Q_SIGNALS:
  // The first PUT's connection is ready: the bytes begin.
  void Sending();
  void SendProgress(qint64 bytes_sent, qint64 bytes_waiting);
  void Finished(const QString& video_id);
  // `text` in words; `connection`: the bytes may have arrived all the same.
  void Failed(const QString& text, bool connection);

 private:
  enum class Stage { kIdle, kCreating, kSending, kQuerying, kRefreshing, kWaiting };
  enum class Step { kCreate, kQuery };

  void Create();
  void Query();
  void SendFrom(qint64 offset);
  void OnSenderConnected();
  void OnSenderProgress(qint64 bytes_sent, qint64 bytes_waiting);
  void OnSenderData(const QByteArray& bytes);
  void OnSenderCut(const QString& description);
  void OnRequestFinished();
  // Acts on a final answer of any step.
  void OnAnswer(int status, const QByteArray& location, const QByteArray& range,
                const QByteArray& body);
  void Retry(Step step, bool wait);
  void RefreshThen(Step step);
  void Done(const QString& video_id);
  void Fail(const QString& text, bool connection);
  void Report(qint64 file_position);
  void StopTransfers();
  RawHttpRequest* NewRequest(const QUrl& url, const QByteArray& method, QByteArray headers,
                             const QByteArray& body);

  OAuthTokens& tokens_;
  ResumableTimings timings_;
  Job job_;
  Stage stage_ = Stage::kIdle;
  Step pending_ = Step::kQuery;
  QUrl session_;
  UploadSender sender_;
  RawHttpRequest* request_ = nullptr;
  HttpAnswerDecoder answer_;
  QByteArray answer_body_;
  QTimer wait_;
  QTimer silence_;
  qint64 put_from_ = 0;          // the file offset the running PUT began at
  qint64 put_head_bytes_ = 0;    // its head's length, counted in the sender's progress
  qint64 put_sent_ = 0;          // bytes of the PUT gone, head included
  qint64 reported_ = 0;          // file bytes reported
  qint64 last_failure_at_ = -1;  // the offset of the last retry: a repeat there counts
  int failures_ = 0;             // retries in a row without progress
  bool refreshed_ = false;       // the current step already ran on a new token
  bool began_ = false;
  QString last_error_;  // why the last retry was needed, for the final message
};
