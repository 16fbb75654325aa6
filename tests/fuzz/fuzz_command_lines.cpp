#include <cstdint>

#include <QStringList>

#include "notice/notice_page.h"
#include "settings/start_mode.h"
#include "tests/fuzz/fuzz_setup.h"

// The command lines of dunmora (start mode, converter start) and dunhook (notice page) from
// any arguments.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzedDataProvider data(bytes, size);
  QStringList arguments;
  while (data.remaining_bytes() > 0 && arguments.size() < 8) {
    arguments << QString::fromUtf8(data.ConsumeRandomLengthString(64));
  }
  if (data.ConsumeBool()) arguments << QStringLiteral("convertir");

  const QString line = CommandLineText(arguments);
  const StartMode mode = ChooseStartMode(line);
  FUZZ_CHECK((mode == StartMode::kConverter) == line.endsWith(u"convertir"));
  if (mode == StartMode::kUpload) FUZZ_CHECK(line == u"subir_video");
  if (mode == StartMode::kLogon) FUZZ_CHECK(line == u"kvzt");
  const ConverterStart start = ConverterStartFor(line);
  FUZZ_CHECK(start.file_path.size() <= line.size());
  FUZZ_CHECK(start.file_path.endsWith(start.caption));
  FUZZ_CHECK(start.caption.startsWith(start.title));
  // What a file manager hands over, a path and "convertir", gives that path back.
  if (arguments.size() == 2 && arguments.back() == u"convertir" && !arguments.front().isEmpty()) {
    FUZZ_CHECK(ConverterStartFor(line).file_path == arguments.front());
  }

  const QString key = NoticePageKey(ArgumentText(arguments));
  const QString text = arguments.join(u' ');
  FUZZ_CHECK(key.isEmpty() || text == u"instalar" || text == u"desinstalar");
  return 0;
}
