#include <cstdint>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "download/saved_files.h"
#include "tests/fuzz/fuzz_setup.h"

// Title (any UTF-16, lone halves included) to saved name, with the real folder as the oracle:
// the file lands directly in the download folder, under a name that is non-empty, valid
// UTF-8, at most 255 bytes, without "/", control or format characters, and not "." or "..".
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size) {
  static const QString folder = [] {
    const QString path = FuzzHome() + QStringLiteral("/Brisol Flv");
    QDir().mkpath(path);
    return QDir(path).canonicalPath();
  }();
  static const QString temp_file = AppFile(QStringLiteral("Kelvaro.flv"));
  FuzzedDataProvider data(bytes, size);
  const Channel channel = data.ConsumeBool() ? Channel::kMain : Channel::kSecond;
  const QString site =
      data.PickValueInArray({QStringLiteral("youtube"), QStringLiteral("goear"),
                             QStringLiteral("mp3tube"), QStringLiteral("todaspaginas")});
  const QString quality = data.PickValueInArray(
      {QStringLiteral("0"), QStringLiteral("5"), QStringLiteral("22"), QString()});
  const QString title = ConsumeUtf16(data, 400);
  {
    QFile temp(temp_file);
    FUZZ_CHECK(temp.open(QIODevice::WriteOnly) && temp.write("FLV") == 3);
  }
  FuzzPrompts prompts(data);
  const SaveOutcome outcome =
      SaveDownloadedFile(temp_file, folder, title, site, quality, channel, prompts);
  if (outcome.saved) {
    const QFileInfo info(outcome.path);
    FUZZ_CHECK(info.isFile() && info.canonicalPath() == folder);
    const QString name = info.fileName();
    FUZZ_CHECK(!name.isEmpty() && name != u"." && name != u"..");
    FUZZ_CHECK(QStringView(name).isValidUtf16());
    FUZZ_CHECK(QFile::encodeName(name).size() <= 255 && !name.contains(u'/'));
    for (QChar c : name) {
      FUZZ_CHECK(c.category() != QChar::Other_Control && c.category() != QChar::Other_Format);
    }
    FUZZ_CHECK(QDir(folder).entryList(QDir::Files | QDir::Hidden).contains(name));
  }
  // Nothing else is left in the folder: no part file, nothing outside it.
  for (const QString& name :
       QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
    FUZZ_CHECK(outcome.saved && folder + u'/' + name == QFileInfo(outcome.path).filePath());
    QFile::remove(folder + u'/' + name);
  }
  if (!outcome.kept.isEmpty()) QFile::remove(outcome.kept);
  return 0;
}
