/*
 * Loading and new visits both go through Add(), which cleans, deduplicates and trims the list that
 * Save() writes out in order.
 */
#include "browser/address_history.h"

#include <QFile>

#include "common/safe_save.h"

namespace {

// A line end inside an address would split it into two entries.
QString Flat(const QString& address) {
  QString flat = address.trimmed();
  flat.replace(u'\r', u' ').replace(u'\n', u' ');
  return flat;
}

}  // namespace

void AddressHistory::Load() {
  addresses_.clear();
  QFile file(path_);
  if (!file.open(QIODevice::ReadOnly)) return;
  const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
  // Add() prepends, so reading backwards restores the order: lines A, B are added as B, then A.
  // The empty piece after the last line end is dropped there.
  for (auto it = lines.crbegin(); it != lines.crend(); ++it) Add(*it);
}

bool AddressHistory::Save() const {
  QByteArray bytes;
  for (const QString& address : addresses_) bytes.append(address.toUtf8()).append('\n');
  return SaveFileSafely(path_, bytes);
}

void AddressHistory::Add(const QString& address) {
  const QString flat = Flat(address);
  if (flat.isEmpty()) return;
  addresses_.removeAll(flat);
  addresses_.prepend(flat);
  while (addresses_.size() > kMaxAddresses) addresses_.removeLast();
}
