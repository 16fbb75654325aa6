/*
 * Carries one video at a time from the filled-in form to the message that tells the user how it
 * went. A non-blank OAuthClientId setting picks the path: with it ResumableUpload does the
 * transfer, without it UploadSender writes a single request whose reply is decoded and judged
 * here. state_ leaves kEditing when a path starts, and FinishUpload() brings it back at each
 * ending, so handlers that find kEditing drop late signals and timeouts. FinishUpload() also
 * empties the decoder and the reply, so an ending takes what it needs from them first. The
 * in-progress flag is cleared last, after the message.
 */
#include "upload/upload_session.h"

#include <QFile>

#include "common/secret_memory.h"
#include "common/user_prompts.h"
#include "i18n/text_keys.h"
#include "settings/app_context.h"
#include "settings/program_values.h"
#include "settings/settings_store.h"
#include "upload/resumable_protocol.h"
#include "upload/upload_log.h"

using namespace Qt::StringLiterals;

UploadSession::UploadSession(AppContext& context, QObject* parent)
    : QObject(parent), context_(context), account_(context) {
  // These two mark a single deadline, which each start() sets anew; timer1_ and timer2_ repeat
  // until stopped.
  for (QTimer* timer : {&timer3_, &silence_}) timer->setSingleShot(true);
  connect(&timer1_, &QTimer::timeout, this, [this] {
    progress_.OnSpeedTick();
    Q_EMIT ProgressChanged();
  });
  connect(&timer2_, &QTimer::timeout, this, [this] {
    const QString text = progress_.TimeLeftText();
    if (text == time_left_text_) return;
    time_left_text_ = text;
    Q_EMIT ProgressChanged();
  });
  // Timer3 running out means the reply has gone quiet, and what has arrived is judged. The lambda
  // is needed because a pointer to Evaluate() would not supply its default argument.
  connect(&timer3_, &QTimer::timeout, this, [this] { Evaluate(); });
  connect(&silence_, &QTimer::timeout, this, &UploadSession::EndWithoutReply);
  connect(&sender_, &UploadSender::Connected, this, &UploadSession::OnConnected);
  connect(&sender_, &UploadSender::SendProgress, this, &UploadSession::OnSendProgress);
  connect(&sender_, &UploadSender::SendComplete, this, &UploadSession::OnSendComplete);
  connect(&sender_, &UploadSender::DataArrived, this, &UploadSession::OnData);
  connect(&sender_, &UploadSender::Closed, this, &UploadSession::OnClosed);
  connect(&sender_, &UploadSender::Failed, this, &UploadSession::OnFailed);
  connect(&resumable_, &ResumableUpload::Sending, this, &UploadSession::OnResumableSending);
  connect(&resumable_, &ResumableUpload::SendProgress, this, &UploadSession::OnSendProgress);
  connect(&resumable_, &ResumableUpload::Finished, this, &UploadSession::OnResumableFinished);
  connect(&resumable_, &ResumableUpload::Failed, this, &UploadSession::OnResumableFailed);
  // The flag is cleared before the call, so one waiting click starts one upload and a later
  // Restored() starts none.
  connect(&account_, &ServiceAccount::Restored, this, [this] {
    if (std::exchange(start_after_restore_, false)) StartResumable();
  });
  // An earlier run's sign-in, read while the user fills the form.
  if (BrowserSignIn()) account_.Restore();
}

// An id made up of blanks counts as none, which selects the single-request path.
bool UploadSession::BrowserSignIn() const {
  return !LookUpHostSetting(context_.host_setting, u"services"_s, u"OAuthClientId"_s)
              .trimmed()
              .isEmpty();
}

QStringList UploadSession::CategoryItems() const {
  // The leading "::" reaches the free function; without it the name would find this method, which
  // takes no argument.
  return ::CategoryItems(context_.settings->LanguageValue());
}

// Changed() goes out even when the filter leaves title_ as it was, so a view still showing a
// dropped character can read the stored text back.
void UploadSession::SetTitle(const QString& text) {
  title_ = FilterUploadText(text);
  Q_EMIT Changed();
}

void UploadSession::SetDescription(const QString& text) {
  description_ = FilterUploadText(text);
  Q_EMIT Changed();
}

void UploadSession::SetKeywords(const QString& text) {
  keywords_ = FilterUploadText(text);
  Q_EMIT Changed();
}

// The checks read category_, the request category_term_. The term is worked out under the language
// of this moment; a later change of language does not redo it.
void UploadSession::ChooseCategory(const QString& text) {
  category_ = text;
  category_term_ = CategoryTermFor(context_.settings->LanguageValue(), text);
  Q_EMIT Changed();
}

// The full path is kept for opening the file, the last part for the Slug header and the caption:
// "/videos/clip.avi" gives "clip.avi".
void UploadSession::ShowChosenFile(const QString& result) {
  file_path_ = result;
  slug_name_ = SlugName(result);
  caption_ = slug_name_;
  Q_EMIT Changed();
}

// The label is more than display text: StartUpload() builds the upload address from it.
void UploadSession::LoggedIn(const QString& account) {
  account_label_ = account;
  login_button_visible_ = false;
  Q_EMIT Changed();
}

// Each early return leaves state_ at kEditing, so the user can correct the form and try again; a
// call during a running upload does nothing.
void UploadSession::StartUpload() {
  if (state_ != State::kEditing) return;
  if (BrowserSignIn()) {
    StartResumable();
    return;
  }
  const QString failed = FirstFailedCheck(
      {file_path_, title_, description_, keywords_, category_, context_.values->AuthToken()});
  if (!failed.isEmpty()) {
    Message(failed);
    return;
  }
  sender_.Close();
  const UrlParts parts =
      ParseUrl(UploadAddress(context_.host_setting(u"hosts"_s, u"UploadHost"_s), account_label_));
  if (parts.host.isEmpty()) {
    qCDebug(lcUpload) << "upload address names no host";
    if (context_.prompts != nullptr)
      context_.prompts->Message(u"Invalid Host"_s, u"ERROR"_s, UserPrompts::Icon::kCritical);
    return;
  }

  // Opened now and read while sending: a file that cannot be read starts nothing.
  auto file = std::make_unique<QFile>(file_path_);
  if (!file->open(QIODevice::ReadOnly)) {
    qCDebug(lcUpload) << "video cannot be opened:" << file->errorString();
    Message(RuntimeText(RuntimeTextKey::kSubirnoabre) + u' ' + file_path_ + u" ("_s +
            file->errorString() + u')');
    return;
  }
  if (file->size() <= 0) {
    Message(RuntimeText(RuntimeTextKey::kSubirvacio) + u' ' + file_path_);
    return;
  }
  // The size read here is a promise: the sender writes exactly that many bytes of the file and
  // reports a failure if the file has become shorter by then.
  request_ = BuildUploadRequest(
      {parts.path, parts.host, context_.host_setting(u"services"_s, u"UploadClientId"_s),
       context_.host_setting(u"services"_s, u"UploadDeveloperKey"_s), context_.values->AuthToken(),
       slug_name_, AtomEntry(title_, description_, category_term_, keywords_), file->size()});
  file_ = std::move(file);
  // Leftovers of the previous reply must go before connecting: OnClosed() chooses between a lost
  // connection and a reply to judge by reply_seen_.
  reply_body_.clear();
  answer_ = HttpAnswerDecoder();
  reply_seen_ = false;
  video_address_.clear();
  // Set before Connect(), since OnConnected() ignores a connection in any other state.
  SetState(State::kConnecting);
  silence_.start(timings_.reply_limit_ms);
  std::optional<QSslConfiguration> tls;
  if (parts.scheme.compare(u"https", Qt::CaseInsensitive) == 0)
    tls = UploadTlsConfiguration(context_.host_setting(u"services"_s, u"UploadCaFile"_s));
  sender_.Connect(parts.host, ConnectPort(parts), tls);
}

// Shared by both paths. Progress and texts are reset before SetState(), so a slot of Changed()
// reads the new upload's values and not the last one's.
void UploadSession::ShowSending() {
  progress_.Begin();
  timer1_.start(timings_.speed_ms);
  timer2_.start(timings_.time_left_ms);
  progress_caption_ = RuntimeText(RuntimeTextKey::kSubiendo, {title_});
  time_left_text_ = u"00:00"_s;
  SetState(State::kSending);
  context_.values->SetUploadInProgress(true);
  Q_EMIT UploadShown();
}

void UploadSession::OnConnected() {
  if (state_ != State::kConnecting) return;
  silence_.start(timings_.reply_limit_ms);
  ShowSending();
  // Left to the sender alone, which wipes the head once the socket has taken it.
  UploadRequest request = std::exchange(request_, {});
  // Send() writes the first pieces before it returns. If reading the file fails there, OnFailed()
  // and FinishUpload() run inside this call, so what follows touches only the local request.
  sender_.Send(request, std::move(file_));
  WipeBytes(request.head);
}

void UploadSession::OnSendProgress(qint64 bytes_sent, qint64 bytes_waiting) {
  const QString sent = progress_.SentText();
  const QString percent = progress_.PercentText();
  const int bar = progress_.BarTwips();
  progress_.OnSendProgress(bytes_sent, bytes_waiting);
  // Bytes that leave show the connection is alive, so a long upload gets the full limit again with
  // each report. Once Timer3 runs the reply has begun and that timer counts instead; a resumable
  // upload does not use silence_ at all.
  if (!timer3_.isActive() && !resumable_running_) silence_.start(timings_.reply_limit_ms);
  // Texts are set only when they change: reports come many times a second.
  if (sent != progress_.SentText() || percent != progress_.PercentText() ||
      bar != progress_.BarTwips())
    Q_EMIT ProgressChanged();
}

// silence_ is left running: from here on it limits the wait for the reply. The state may already
// have moved on if the server answered before the request was through.
void UploadSession::OnSendComplete() {
  timer1_.stop();
  timer2_.stop();
  progress_.OnSendComplete();
  if (state_ == State::kSending) SetState(State::kAwaitingReply);
}

void UploadSession::OnData(const QByteArray& bytes) {
  if (state_ == State::kEditing) return;
  reply_seen_ = true;
  silence_.stop();
  if (state_ == State::kSending) SetState(State::kAwaitingReply);
  const HttpAnswerDecoder::Event event = FeedAnswer(answer_, bytes, &reply_body_, kMaxReplyChars);
  if (event == HttpAnswerDecoder::Event::kEnd || event == HttpAnswerDecoder::Event::kFailed) {
    if (event == HttpAnswerDecoder::Event::kFailed) {
      qCDebug(lcUpload) << "upload reply unreadable:" << answer_.Error();
    }
    // A reply that cannot be decoded is judged as well, by the head and body held so far.
    Evaluate();
    return;
  }
  // An answer framed by the close, from a server that keeps the connection: Timer3 ends it.
  timer3_.start(timings_.end_of_reply_ms);
}

// The sender passes on bytes still waiting in the socket before it emits Closed(), so OnData() has
// had them by now.
void UploadSession::OnClosed() {
  sender_.Close();
  // Without a reply nothing more can come; with one, the close may be its end.
  if (!reply_seen_) {
    EndLostConnection();
  } else if (state_ != State::kEditing) {
    // InputEnded() tells the decoder that no more bytes will come: a reply framed by the close is
    // complete with that, while kFailed means it broke off midway.
    const bool cut_short = answer_.InputEnded() == HttpAnswerDecoder::Event::kFailed;
    if (cut_short) qCDebug(lcUpload) << "upload reply cut short:" << answer_.Error();
    Evaluate(cut_short);
  }
}

// The sender has closed its connection before it emits Failed(); what remains is to settle this
// object's timers, file and state.
void UploadSession::OnFailed(const QString& description) {
  if (state_ == State::kEditing) return;
  timer1_.stop();
  timer2_.stop();
  if (context_.prompts != nullptr) {
    context_.prompts->Message(description, RuntimeText(RuntimeTextKey::kVerificasubida),
                              UserPrompts::Icon::kWarning);
  }
  FinishUpload();
  context_.values->SetUploadInProgress(false);
}

// Reached when the decoder sees the end, when Timer3 runs out or when the server closes. cut_short
// changes only how a failure is told: a 201 status still counts as success.
void UploadSession::Evaluate(bool cut_short) {
  if (state_ == State::kEditing) return;
  // The status and Location come from the answer's head; the entry's address and any error
  // code from its body.
  const HttpAnswerDecoder::Head& head = answer_.head();
  const QString body = NormaliseLineEnds(QString::fromUtf8(reply_body_));
  ReplyVerdict verdict = EvaluateReply(body);
  // EvaluateReply() saw only the body, so the status decides here. Status 201 without
  // "media:player" succeeds with the Location value as address; status 200 with "media:player"
  // succeeds with the address from the body; status 400 without it fails, whatever else the body
  // says.
  verdict.succeeded = head.status == 201 || body.contains(u"media:player");
  if (!body.contains(u"media:player")) {
    verdict.address =
        head.status == 201 ? QString::fromUtf8(head.Value("Location")).trimmed() : QString();
  }
  // head refers into answer_, which this call replaces, so it must not be read below; verdict is a
  // copy and stays valid.
  FinishUpload();
  if (verdict.succeeded) {
    // The description stays as typed: the address has a box of its own.
    video_address_ = verdict.address;
    // Only the path goes: caption_ and slug_name_ keep the name until another file is chosen.
    file_path_.clear();
    Q_EMIT Changed();
    Q_EMIT UploadOutcome(true, verdict.address);
    Message(UploadSucceededText(verdict.address));
  } else {
    qCDebug(lcUpload) << "upload refused, error code" << verdict.error_code;
    // The outcome carries one text: the error code first, then the lost connection, then the
    // general failure. The messages below add up instead: a complete reply with a code shows the
    // code's text and then the general one.
    Q_EMIT UploadOutcome(false, verdict.has_error_code ? UploadErrorCodeText(verdict.error_code)
                                : cut_short ? RuntimeText(RuntimeTextKey::kConexionperdida)
                                            : UploadFailedText());
    if (verdict.has_error_code) Message(UploadErrorCodeText(verdict.error_code));
    // A half answer says nothing about the data the user entered.
    if (cut_short) {
      LostConnectionMessage();
    } else {
      Message(UploadFailedText());
    }
  }
  context_.values->SetUploadInProgress(false);
}

// silence_ ran out: for the whole limit the connection neither opened, nor took bytes, nor brought
// a reply.
void UploadSession::EndWithoutReply() {
  if (state_ == State::kEditing) return;
  qCDebug(lcUpload) << "upload ended without a reply";
  FinishUpload();
  Q_EMIT UploadOutcome(false, UploadFailedText());
  Message(UploadFailedText());
  context_.values->SetUploadInProgress(false);
}

// The close came before any byte of a reply, possibly before the connection was even ready.
void UploadSession::EndLostConnection() {
  if (state_ == State::kEditing) return;
  qCDebug(lcUpload) << "upload connection closed without a reply";
  FinishUpload();
  Q_EMIT UploadOutcome(false, RuntimeText(RuntimeTextKey::kConexionperdida));
  LostConnectionMessage();
  context_.values->SetUploadInProgress(false);
}

void UploadSession::LostConnectionMessage() {
  // Like any connection error: the video may have arrived all the same.
  if (context_.prompts != nullptr) {
    context_.prompts->Message(RuntimeText(RuntimeTextKey::kConexionperdida),
                              RuntimeText(RuntimeTextKey::kVerificasubida),
                              UserPrompts::Icon::kWarning);
  }
}

void UploadSession::FinishUpload() {
  // Read before SetState() overwrites it. UploadEnded() answers UploadShown(), so an upload that
  // ends while still connecting emits neither.
  const bool shown = state_ == State::kSending || state_ == State::kAwaitingReply;
  timer1_.stop();
  timer2_.stop();
  timer3_.stop();
  silence_.stop();
  sender_.Close();
  resumable_.Cancel();
  resumable_running_ = false;
  file_.reset();
  // Still filled only when the upload ends before OnConnected() took the request over; the head
  // carries the token.
  WipeBytes(request_.head);
  request_ = {};
  reply_body_.clear();
  answer_ = HttpAnswerDecoder();
  // Comes after the resets, so a slot of Changed() finds nothing left of the ended upload.
  SetState(State::kEditing);
  if (shown) Q_EMIT UploadEnded();
}

void UploadSession::Message(const QString& text) {
  if (context_.prompts != nullptr) context_.prompts->Message(text);
}

void UploadSession::SetState(State state) {
  if (state_ == state) return;
  state_ = state;
  Q_EMIT Changed();
}

void UploadSession::StartResumable() {
  // Until the restore is over it is open whether the user is signed in. The click is remembered
  // and Restored() resumes it; state_ stays kEditing, so further clicks only set the flag again.
  if (account_.Restoring()) {
    start_after_restore_ = true;
    return;
  }
  // The token check passes once the user has signed in; the other five stay as they are.
  const QString failed = FirstFailedCheck({file_path_, title_, description_, keywords_, category_,
                                           account_.SignedIn() ? u"1"_s : QString()});
  if (!failed.isEmpty()) {
    Message(failed);
    return;
  }
  OAuthSettings settings = ReadOAuthSettings(context_.host_setting);
  // Opened only to learn that it can be read and how long it is. The handle closes on return, and
  // the job gets the path.
  QFile file(file_path_);
  if (!file.open(QIODevice::ReadOnly)) {
    qCDebug(lcUpload) << "video cannot be opened:" << file.errorString();
    Message(RuntimeText(RuntimeTextKey::kSubirnoabre) + u' ' + file_path_ + u" ("_s +
            file.errorString() + u')');
    return;
  }
  if (file.size() <= 0) {
    Message(RuntimeText(RuntimeTextKey::kSubirvacio) + u' ' + file_path_);
    return;
  }
  ResumableUpload::Job job;
  job.address = settings.resumable_address;
  // The category term serves as key into the "categories" settings, whose value goes into the
  // metadata.
  job.metadata = MetadataJson(
      {title_, description_, keywords_, context_.host_setting(u"categories"_s, category_term_)});
  job.file_path = file_path_;
  job.file_size = file.size();
  job.content_type = VideoContentType(file_path_);
  if (QUrl(job.address).scheme().compare(u"https", Qt::CaseInsensitive) == 0)
    job.tls = UploadTlsConfiguration(settings.ca_file);
  account_.Tokens().SetSettings(settings);
  video_address_.clear();
  // Set before the transfer starts, so that its progress reports do not start silence_.
  resumable_running_ = true;
  SetState(State::kConnecting);
  resumable_.Start(job);
}

void UploadSession::OnResumableSending() {
  // Should Sending() come again during the same upload, the state test keeps ShowSending() from
  // setting the progress back to its beginning.
  if (state_ == State::kConnecting) ShowSending();
}

void UploadSession::OnResumableFinished(const QString& video_id) {
  // Stops the speed and time-left timers and completes the progress display before the upload is
  // closed.
  OnSendComplete();
  const QString address = UploadedVideoAddress(
      LookUpHostSetting(context_.host_setting, u"hosts"_s, u"WatchAddress"_s), video_id);
  FinishUpload();
  video_address_ = address;
  file_path_.clear();
  Q_EMIT Changed();
  Message(UploadSucceededText(address));
  context_.values->SetUploadInProgress(false);
}

void UploadSession::OnResumableFailed(const QString& text, bool connection) {
  FinishUpload();
  // Without prompts a connection error takes the other branch too, where Message() drops the text.
  if (connection && context_.prompts != nullptr) {
    context_.prompts->Message(text, RuntimeText(RuntimeTextKey::kVerificasubida),
                              UserPrompts::Icon::kWarning);
  } else {
    Message(text);
  }
  context_.values->SetUploadInProgress(false);
}
