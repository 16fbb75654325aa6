#pragma once

#include <optional>

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QStringView>

#include "common/skin_names.h"

// The skin file of `name`: AppFolder + "/skin/" + name + ".skn" ("Azul" lives in Blue.skn).
// Empty for kNoSkinName and for any name outside the list; names compare exactly.
QString SkinFileFor(const QString& name);

// One named element of a window definition: a place that a control takes, or a text drawn
// over the picture. The rectangle is in pixels of the window, right and bottom exclusive.
struct SkinElement {
  enum class Kind { kPlace, kText };
  QString name;
  Kind kind = Kind::kPlace;
  QRect rect;
  // Style sheet declarations for a text element ("color: #fff; font: bold 9pt").
  QString style;
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
};

// A window definition: a picture that covers the window and its named elements.
struct WindowDefinition {
  QString name;
  // A file name beside the skin file.
  QString picture;
  QList<SkinElement> elements;

  const SkinElement* Find(QStringView element) const;
};

// A loaded skin: the style sheet its windows take, and the window definitions it holds.
struct SkinDefinition {
  QString style_sheet;
  QList<WindowDefinition> windows;

  const WindowDefinition* Window(QStringView name) const;
};

// Reads a skin file. A plain skin file is a Qt style sheet in UTF-8. A file whose first
// meaningful line is a "[window NAME]" header holds window definitions and a "[style]" section
// (data/README.md). Nothing when the file is missing, unreadable, too large, not UTF-8, or
// malformed: the caller keeps the plain look.
std::optional<SkinDefinition> ReadSkinFile(const QString& path);
std::optional<SkinDefinition> ParseSkinFile(const QByteArray& bytes);

// True when the braces of a style sheet pair up outside comments and quoted strings: Qt
// drops a whole sheet it cannot parse, and a cut file would leave a window half themed.
bool StyleSheetBalanced(QStringView sheet);
