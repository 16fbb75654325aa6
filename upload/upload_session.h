#pragma once

#include <memory>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include "net/http_answer_decoder.h"
#include "upload/oauth_tokens.h"
#include "upload/resumable_upload.h"
#include "upload/service_account.h"
#include "upload/upload_progress.h"
#include "upload/upload_request.h"
#include "upload/upload_sender.h"

struct AppContext;

// The intervals of the upload's timers, in ms.
struct UploadTimings {
  int speed_ms = 10000;         // Timer1: speed update
  int time_left_ms = 1000;      // Timer2: time-left update
  int end_of_reply_ms = 10000;  // Timer3: a reply with no framing is whole this long after its
                                // last piece; one with a length or chunks ends with them
  int reply_limit_ms = 120000;  // silence after the last byte sent or received ends the upload
};

// Everything the upload window Form3 and the progress window Form10 decide: the form, the six
// checks, the request, its sending, the progress figures and the evaluation of the reply. The
// windows show this state and forward the user's acts to it. The session lives for the whole
// run, as Form3 does: its values stay from one opening to the next.
class UploadSession : public QObject {
  Q_OBJECT

 public:
  enum class State { kEditing, kConnecting, kSending, kAwaitingReply };
  // The most of a reply's body kept for its evaluation, in bytes.
  static constexpr qsizetype kMaxReplyChars = 1 << 20;

  explicit UploadSession(AppContext& context, QObject* parent = nullptr);

  void SetTimings(const UploadTimings& timings) { timings_ = timings; }
  void SetResumableTimings(const ResumableTimings& timings) { resumable_.SetTimings(timings); }

  // The user's account with the service's upload of today, used when sites.ini names a client
  // (OAuthClientId); the old login and request otherwise.
  ServiceAccount& Account() { return account_; }
  OAuthTokens& Tokens() { return account_.Tokens(); }
  bool BrowserSignIn() const;

  // ---- Form3 ----
  // SkinLabel5: "Subir Video" until a login writes the account name there.
  QString AccountLabel() const { return account_label_; }
  // With the browser's sign-in it stays: its window also signs out.
  bool LoginButtonVisible() const { return login_button_visible_ || BrowserSignIn(); }
  // Text2: the chosen file, "?" after a cancelled choice, empty after a successful upload.
  QString FilePath() const { return file_path_; }
  // The window's caption: "Subir Video", then the chosen file's name (SlugName).
  QString Caption() const { return caption_; }
  QString Title() const { return title_; }
  QString Description() const { return description_; }
  // The address of the video the last successful upload made; empty until then, and again from
  // the start of the next upload.
  QString VideoAddress() const { return video_address_; }
  QString Keywords() const { return keywords_; }
  QString Category() const { return category_; }
  QString CategoryTerm() const { return category_term_; }
  QStringList CategoryItems() const;
  State CurrentState() const { return state_; }
  // Command1, disabled while an upload runs.
  bool StartEnabled() const { return state_ == State::kEditing; }

  // Each box change; the four characters < > / \ are removed.
  void SetTitle(const QString& text);
  void SetDescription(const QString& text);
  void SetKeywords(const QString& text);
  // Combo1 click.
  void ChooseCategory(const QString& text);
  // The result of "Abrir Video...".
  void ShowChosenFile(const QString& result);
  // A successful login: AuthToken is set, the label shows the account, the button goes.
  void LoggedIn(const QString& account);
  // "Subir Video" pressed.
  void StartUpload();

  // ---- Form10 ----
  QString ProgressCaption() const { return progress_caption_; }
  const UploadProgress& Progress() const { return progress_; }
  QString TimeLeftText() const { return time_left_text_; }

 Q_SIGNALS:
  // A value of Form3 changed.
  void Changed();
  // A text of Form10 changed.
  void ProgressChanged();
  // The request has been handed over: Form10 shows, Form3 hides.
  void UploadShown();
  // The upload is over: Form10 goes, Form3 shows again (before its messages).
  void UploadEnded();
  // Then, still before its messages, how it ended: `detail` is the new video's address, or
  // why the upload failed.
  void UploadOutcome(bool succeeded, const QString& detail);

 private:
  // Timers on, the progress window's texts set, Form10 shown.
  void ShowSending();
  void OnConnected();
  void OnSendProgress(qint64 bytes_sent, qint64 bytes_waiting);
  void OnSendComplete();
  void OnData(const QByteArray& bytes);
  void OnClosed();
  void OnFailed(const QString& description);
  // `cut_short`: the connection closed before the answer's framing said it was whole.
  void Evaluate(bool cut_short = false);
  void EndWithoutReply();
  void EndLostConnection();
  // Timers off, connection closed, reply dropped, back to editing; tells the windows.
  void FinishUpload();
  void Message(const QString& text);
  void LostConnectionMessage();
  void SetState(State state);
  void StartResumable();
  void OnResumableSending();
  void OnResumableFinished(const QString& video_id);
  void OnResumableFailed(const QString& text, bool connection);

  AppContext& context_;
  UploadTimings timings_;
  UploadSender sender_;
  UploadProgress progress_;
  QTimer timer1_;  // speed
  QTimer timer2_;  // time left
  QTimer timer3_;  // end of reply
  QTimer silence_;
  State state_ = State::kEditing;
  QString account_label_ = QStringLiteral("Subir Video");
  bool login_button_visible_ = true;
  QString file_path_;
  QString caption_ = QStringLiteral("Subir Video");
  QString slug_name_;
  QString title_;
  QString description_;
  QString video_address_;
  QString keywords_;
  QString category_;
  QString category_term_;
  QString progress_caption_;
  QString time_left_text_ = QStringLiteral("00:00");
  UploadRequest request_;
  std::unique_ptr<QIODevice> file_;
  // The server's answer, decoded as it arrives; Text6 is its body, at most kMaxReplyChars bytes.
  HttpAnswerDecoder answer_;
  QByteArray reply_body_;
  bool reply_seen_ = false;
  ServiceAccount account_;
  ResumableUpload resumable_{account_.Tokens()};
  bool resumable_running_ = false;
  bool start_after_restore_ = false;
};
