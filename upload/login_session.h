#pragma once

#include <memory>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "common/secret_memory.h"
#include "net/transfer_control.h"

struct AppContext;

// Everything the login window Form7 decides: the request, its reply and the three states.
// The password goes out once in the request body and is kept nowhere; the reply, which holds
// the token, is wiped as soon as it has been read. From the send to the reply's end the process
// stays out of core dumps. A reply longer than kMaxReplyBytes is refused as soon as it is.
class LoginSession : public QObject {
  Q_OBJECT

 public:
  enum class State {
    kReady,     // Command1 enabled
    kWaiting,   // the request runs; Command1 disabled
    kFailed,    // a transfer error: Command1 stays disabled until the window is opened again
    kLoggedIn,  // final
  };
  // The longest login reply read; a real one is a few hundred bytes.
  static constexpr qsizetype kMaxReplyBytes = 64 * 1024;

  // Its request goes through the program's network (context.network), with its cookies.
  explicit LoginSession(AppContext& context, QObject* parent = nullptr);

  State CurrentState() const { return state_; }
  bool SendEnabled() const { return state_ == State::kReady; }

  // A click of "Iniciar": sends whatever the boxes hold.
  void SendLogin(const QString& email, const QString& password);
  // Enter in either box: presses "Iniciar" when neither box is empty. True when it did.
  bool PressEnter(const QString& email, const QString& password);

 Q_SIGNALS:
  void Changed();
  // The token is in AuthToken; the window closes.
  void LoggedIn(const QString& account);

 private:
  void OnState(int state);
  // Takes what has arrived; false when the reply has passed kMaxReplyBytes and was refused.
  bool ReadReply();
  void OnBodyEnded();
  void Fail(const QString& text);
  void SetState(State state);

  AppContext& context_;
  TransferControl control_;
  QByteArray reply_;
  std::unique_ptr<SecretHold> hold_;  // while the request runs
  State state_ = State::kReady;
};
