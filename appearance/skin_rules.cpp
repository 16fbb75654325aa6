/*
 * Rules of the skins that touch no widget, and one file operation. Choosing the background,
 * cleaning a video name and finding a control's mirrors depend on the argument alone.
 * ReplacePicture works on the disk and leaves it to the caller's function to say what counts as a
 * picture.
 */
#include "appearance/skin_rules.h"

#include <cstdio>
#include <unistd.h>

#include <QFile>
#include <QTemporaryFile>

namespace {

constexpr qint64 kCopyChunk = 256 * 1024;

}  // namespace

Background BackgroundFor(const QString& background_choice) {
  if (background_choice == u"pulpo") return Background::kOctopus;
  if (background_choice == u"misimagenes") return Background::kPicture;
  return Background::kClassic;
}

QString CleanVideoName(const QString& name) {
  QString clean = name;
  clean.replace(u'\t', u' ').replace(u'\n', u' ');
  // Only blanks are trimmed: a carriage return the name carries stays.
  qsizetype start = 0;
  qsizetype end = clean.size();
  while (start < end && clean[start] == u' ') ++start;
  while (end > start && clean[end - 1] == u' ') --end;
  // Tabs and line feeds are blanks by now, so they go from the ends too: "\t a\nb " gives "a b". A
  // name of blanks only gives an empty string.
  return clean.mid(start, end - start);
}

MirrorTarget MirrorFor(QStringView control_name) {
  static constexpr struct {
    QStringView control;
    MirrorTarget target;
  } kTable[] = {
      {u"Label1", {u"SkinLabel1", {}}}, {u"Label2", {u"SkinLabel2", {}}},
      {u"Label3", {u"SkinLabel3", {}}}, {u"Label4", {u"SkinLabel4", u"velocidadinter"}},
      {u"Label7", {u"SkinLabel7", {}}}, {u"Label8", {u"SkinLabel8", u"nombrevideo"}},
      {u"Text4", {{}, u"TextField"}},   {u"Text5", {{}, u"descargando2"}},
      {u"Text6", {{}, u"tamaño2"}},
  };
  // Names compare exactly; an unlisted control gets two empty views, meaning no mirror.
  for (const auto& row : kTable) {
    if (row.control == control_name) return row.target;
  }
  return {};
}

bool ReplacePicture(const QString& source, const QString& target,
                    const std::function<bool(const QString&)>& is_picture) {
  // Calling an empty std::function throws, so that case is refused first.
  if (!is_picture || !is_picture(source)) return false;
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) return false;
  // The copy goes to a temporary name beside the target, is checked there, and only then
  // renamed over the old picture, so a failed or partial copy never costs the user's picture.
  QTemporaryFile copy(target + QStringLiteral(".XXXXXX"));
  if (!copy.open()) return false;
  while (!in.atEnd()) {
    const QByteArray chunk = in.read(kCopyChunk);
    // Leaving early destroys `copy`, which removes the temporary file.
    if (chunk.isEmpty() || copy.write(chunk) != chunk.size()) return false;
  }
  // flush hands Qt's buffer to the system and fsync then forces it to disk; in the other order the
  // buffered bytes would be missed.
  if (in.error() != QFileDevice::NoError || !copy.flush() || ::fsync(copy.handle()) != 0)
    return false;
  copy.close();
  if (!is_picture(copy.fileName())) return false;
  // Both names lie in one folder, so the rename replaces the old picture in a single step.
  if (std::rename(QFile::encodeName(copy.fileName()).constData(),
                  QFile::encodeName(target).constData()) != 0)
    return false;
  copy.setAutoRemove(false);
  return true;
}
