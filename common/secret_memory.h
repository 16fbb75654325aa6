#pragma once

#include <QByteArray>
#include <QString>

// Zeroes the bytes of `bytes`, then empties it. A buffer still shared with another holder is
// only let go: the last holder's call zeroes it, so each holder of a secret calls this.
void WipeBytes(QByteArray& bytes);
void WipeText(QString& text);

// While at least one SecretHold lives, the process is kept out of core dumps and cannot be
// attached to by another process of the same user; after the last it is dumpable again when
// it was before the first.
// Used on the main thread only.
class SecretHold {
 public:
  SecretHold();
  ~SecretHold();
  SecretHold(const SecretHold&) = delete;
  SecretHold& operator=(const SecretHold&) = delete;
};
