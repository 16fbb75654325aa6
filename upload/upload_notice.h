#pragma once

#include <QString>

#include "common/desktop_notice.h"

// The notice of an upload that ended (UploadSession::UploadOutcome): the video's title and
// its new address, which "Reproducir" opens, or why the upload failed.
DesktopNotice UploadNotice(bool succeeded, const QString& title, const QString& detail);
