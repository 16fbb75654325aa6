#pragma once

#include <functional>

#include <QString>
#include <QStringView>

// The main window's background, chosen by BackgroundChoice.
enum class Background {
  kOctopus,  // "pulpo": the octopus window definition of pulpo.skn
  kPicture,  // "misimagenes": the user's picture imagen.jpg
  kClassic,  // anything else ("clasico", empty): the chosen skin, when there is one
};
Background BackgroundFor(const QString& background_choice);

// Whether a choice of no skin gives the options window its tool border back: a choice in the
// skin list does; the "Clásico" background's taking off the skin does not.
enum class OptionsBorder { kFollow, kKeep };

// The video name as Label8 and its mirrors show it: every tab and line feed a blank, trimmed
// of blanks at both ends.
QString CleanVideoName(const QString& name);

// Where a change of a main window text is copied: the skin label and the octopus element of
// the control (either may be empty).
struct MirrorTarget {
  QStringView skin_label;
  QStringView octopus_element;
};
MirrorTarget MirrorFor(QStringView control_name);

// The plain labels that carry a skin label of the same number.
inline constexpr QStringView kMirroredLabels[] = {u"Label1", u"Label2", u"Label3",
                                                  u"Label4", u"Label7", u"Label8"};

// Replaces `target` with a copy of `source` only once `is_picture` accepts the source and the
// whole copy has reached the disk beside the target; on any failure the old target stays.
bool ReplacePicture(const QString& source, const QString& target,
                    const std::function<bool(const QString&)>& is_picture);
