#pragma once

#include <QString>

#include "common/desktop_notice.h"

// The notice of a conversion batch that ended (ConverterSession::BatchEnded): the last file
// made, with "Reproducir" and "Abrir carpeta" (only the folder for a numbered picture series),
// or, when a conversion failed, why the last one did.
DesktopNotice ConversionNotice(int converted, const QString& last_output, int failed,
                               const QString& last_error);
