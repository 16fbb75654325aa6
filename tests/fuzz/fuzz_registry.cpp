#include <cstdint>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "common/registry.h"
#include "tests/fuzz/fuzz_setup.h"

// The registry file (registro.ini) holding any bytes: reading never fails hard, and a value
// written is read back as written, however the file looked before.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  FuzzHome();
  static const QString file = [] {
    QDir().mkpath(QFileInfo(RegistryFile()).path());
    return RegistryFile();
  }();
  FuzzedDataProvider data(bytes, size);
  const std::string old_bytes = data.ConsumeRandomLengthString(2048);
  {
    QFile registry(file);
    FUZZ_CHECK(registry.open(QIODevice::WriteOnly | QIODevice::Truncate));
    registry.write(old_bytes.data(), old_bytes.size());
  }
  const QString key = data.ConsumeBool() ? kLanguageValueKey.toString()
                                         : QString::fromUtf8(data.ConsumeRandomLengthString(24));
  const QString value = QString::fromUtf8(data.ConsumeRandomLengthString(300));
  RegRead(key);
  RegRead(kLanguageValueKey);
  if (RegWrite(key, value)) {
    const std::optional<QString> read = RegRead(key);
    FUZZ_CHECK(read.has_value() && *read == value.left(255));
    FUZZ_CHECK(RegDelete(key));
    FUZZ_CHECK(!RegRead(key).has_value());
  }
  return 0;
}
