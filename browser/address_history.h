#pragma once

#include <QString>
#include <QStringList>

// The addresses offered by the address box's completion: the pages the user visited and the
// addresses typed, newest first, without repeats, at most kMaxAddresses. Kept across runs in a
// UTF-8 file of one address per line.
class AddressHistory {
 public:
  static constexpr int kMaxAddresses = 200;

  explicit AddressHistory(QString path) : path_(std::move(path)) {}

  // Reads the file; a missing or unreadable file gives an empty history.
  void Load();
  // Replaces the file; false when it could not be written (the old file stays).
  bool Save() const;

  // Puts `address` first (moving it up when it is there already). Blank texts are not kept.
  void Add(const QString& address);

  const QStringList& Addresses() const { return addresses_; }

 private:
  QString path_;
  QStringList addresses_;
};
