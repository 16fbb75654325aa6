/*
 * Reads and writes the waiting entries as records of two texts, leaving the line format to the
 * list file functions. Both writers put each address through StoredQueueAddress and give it the
 * same status. Reading undoes no escapes, so an address comes back in its stored form.
 */
#include "queue/queue_file.h"

#include "common/ansi_text.h"
#include "common/list_file.h"
#include "queue/queue_log.h"

namespace {

constexpr int kFieldCount = 2;

// True when the text survives the round trip to the ANSI code page and back; a character missing
// there comes back different.
bool InCodePage(QStringView character) { return FromAnsi(ToAnsi(character)) == character; }

}  // namespace

QList<QueueFileEntry> ReadQueueFile(const QString& path) {
  QList<QueueFileEntry> entries;
  for (const ListRecord& record : ReadListFile(path, kFieldCount)) {
    const auto* address = std::get_if<QString>(&record[0]);
    const auto* status = std::get_if<QString>(&record[1]);
    // A field between "#" reads as a date: no record this writer made.
    if (address == nullptr || status == nullptr) {
      qCDebug(lcQueue) << "skipped a record of" << path << "that is not two texts";
      continue;
    }
    entries.append({*address, *status});
  }
  return entries;
}

QString StoredQueueAddress(const QString& address) {
  QString stored;
  stored.reserve(address.size());
  for (qsizetype i = 0; i < address.size(); ++i) {
    // A surrogate pair is one character.
    const qsizetype length = address[i].isHighSurrogate() && i + 1 < address.size() ? 2 : 1;
    const QStringView character = QStringView(address).sliced(i, length);
    i += length - 1;
    // A quote becomes %22 and "Ω" becomes %CE%A9, while "ñ" stays. A "%" is left as it is, so
    // storing an already escaped address again changes nothing.
    if (character == u"\"" || !InCodePage(character)) {
      stored += QString::fromLatin1(character.toUtf8().toPercentEncoding());
    } else {
      stored += character;
    }
  }
  return stored;
}

bool AppendQueueFile(const QString& path, const QString& address) {
  return AppendListRecord(path, {StoredQueueAddress(address), QStringLiteral("Espere...")});
}

bool WriteQueueFile(const QString& path, const QStringList& addresses) {
  QList<ListRecord> records;
  records.reserve(addresses.size());
  for (const QString& address : addresses) {
    records.append({StoredQueueAddress(address), QStringLiteral("Espere...")});
  }
  return RewriteListFile(path, records);
}
