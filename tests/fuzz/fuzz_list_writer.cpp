#include <cstdint>

#include <QDir>
#include <QFile>

#include "common/ansi_text.h"
#include "common/list_file.h"
#include "tests/fuzz/fuzz_setup.h"

// The list-file writer round trip: records of texts and dates are written (appended and
// rewritten) and read back. A text without a double quote comes back as written once its line
// ends are blanks, its characters outside Windows-1252 are "?" and an address has lost its user
// and password; a date comes back to the second. The file is never readable by others.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const QString path = FuzzHome() + QStringLiteral("/app/historial.dat");
  FuzzedDataProvider data(bytes, size);
  const int field_count = data.ConsumeIntegralInRange<int>(1, 3);
  QList<ListRecord> records;
  bool exact = true;
  while (data.remaining_bytes() > 0 && records.size() < 6) {
    ListRecord record;
    for (int f = 0; f < field_count; ++f) {
      if (data.ConsumeBool()) {
        const QDateTime when(
            QDate(data.ConsumeIntegralInRange<int>(1, 9999),
                  data.ConsumeIntegralInRange<int>(1, 12), data.ConsumeIntegralInRange<int>(1, 28)),
            QTime::fromMSecsSinceStartOfDay(data.ConsumeIntegralInRange<int>(0, 86'399'999)));
        record.append(when);
      } else {
        const QString text = ConsumeUtf16(data, 60);
        exact = exact && !text.contains(u'"');
        record.append(text);
      }
    }
    records.append(record);
  }
  QFile::remove(path);
  const bool appended = std::all_of(records.begin(), records.end(),
                                    [](const ListRecord& r) { return AppendListRecord(path, r); });
  const QList<ListRecord> read_appended = ReadListFile(path, field_count);
  const bool rewritten = RewriteListFile(path, records);
  const QList<ListRecord> read_rewritten = ReadListFile(path, field_count);
  FUZZ_CHECK(appended == rewritten);
  FUZZ_CHECK((QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther)) == 0);
  // A date the local clock skips (a change to summer time) has no such local time to write.
  const bool valid = std::all_of(records.begin(), records.end(), [](const ListRecord& r) {
    return std::all_of(r.begin(), r.end(), [](const ListField& f) {
      const auto* when = std::get_if<QDateTime>(&f);
      return when == nullptr || when->isValid();
    });
  });
  if (!rewritten || !exact || !valid) return 0;
  FUZZ_CHECK(read_appended == read_rewritten);
  FUZZ_CHECK(read_rewritten.size() == records.size());
  for (qsizetype r = 0; r < records.size(); ++r) {
    for (int f = 0; f < field_count; ++f) {
      const ListField& written = records[r][f];
      const ListField& read = read_rewritten[r][f];
      if (const auto* when = std::get_if<QDateTime>(&written)) {
        const auto* back = std::get_if<QDateTime>(&read);
        FUZZ_CHECK(back != nullptr);
        FUZZ_CHECK(back->toSecsSinceEpoch() == when->toSecsSinceEpoch() ||
                   back->toString(Qt::ISODate) == when->toString(Qt::ISODate).left(19));
        continue;
      }
      const auto* back = std::get_if<QString>(&read);
      FUZZ_CHECK(back != nullptr);
      FUZZ_CHECK(!back->contains(u'\r') && !back->contains(u'\n'));
      FUZZ_CHECK(back->size() <= std::get<QString>(written).size());
      if (!std::get<QString>(written).contains(u'@')) {
        QString flat = std::get<QString>(written);
        flat.replace(u'\r', u' ').replace(u'\n', u' ');
        FUZZ_CHECK(*back == FromAnsi(ToAnsi(flat)));
      }
    }
  }
  return 0;
}
