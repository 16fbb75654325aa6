#pragma once

#include <atomic>

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QThread;

// The muxer names in the listing of "ffmpeg -muxers".
QStringList ParseMuxerNames(const QByteArray& listing);
// The extensions of a "ffmpeg -h muxer=NAME" text, lower case, each with its leading ".".
QStringList ParseMuxerExtensions(const QByteArray& help);

// The extensions that `program` finds a muxer for when it guesses the output format from the
// name, lower case with their ".". Asks one "-muxers" listing, then each muxer's help, a few
// at once: about a second and a half of blocking, so never on the window's thread. Empty when
// the program does not answer, or when `stop` turns true on the way.
QSet<QString> AskWritableExtensions(const QString& program, const std::atomic_bool& stop);

// AskWritableExtensions() once per build of `program` (its path, size and modification time):
// the answer is kept in the user's cache folder and read from there while the build stays.
QSet<QString> WritableExtensions(const QString& program, const std::atomic_bool& stop);

// What each converter program writes, asked once for the life of this program. It lives on
// the thread that first uses it, the windows' one; the asking runs on a thread of its own.
class WritableTypes : public QObject {
  Q_OBJECT

 public:
  static WritableTypes& Instance();

  // Starts asking `program` unless its answer is in or on its way; Known() follows.
  void Ask(const QString& program);
  bool IsKnown(const QString& program) const { return known_.contains(program); }
  // False only when the answer of `program` is in and none of its muxers takes `extension`
  // (without regard to case). A program that gave no answer refuses nothing: the conversion
  // then says itself why it fails.
  bool CanWrite(const QString& program, const QString& extension) const;

 Q_SIGNALS:
  void Known(const QString& program);

 private:
  WritableTypes() = default;
  void StopAsking();

  QHash<QString, QSet<QString>> known_;
  QHash<QString, QThread*> asking_;
  std::atomic_bool stop_ = false;
};
