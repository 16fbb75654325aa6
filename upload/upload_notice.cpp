/*
 * Builds the desktop notice for a finished upload from its outcome, title and detail.
 */
#include "upload/upload_notice.h"

#include <QStringList>

#include "i18n/text_keys.h"

DesktopNotice UploadNotice(bool succeeded, const QString& title, const QString& detail) {
  DesktopNotice notice;
  notice.failed = !succeeded;
  notice.summary =
      RuntimeText(succeeded ? RuntimeTextKey::kSubidaterminada : RuntimeTextKey::kSubidafallida);
  QStringList lines;
  if (!title.isEmpty()) lines << title;
  if (!detail.isEmpty()) lines << detail;
  notice.body = lines.join(u'\n');
  // On failure the detail is a reason, not an address, so there is nothing to play.
  if (succeeded && !detail.isEmpty())
    notice.actions << DesktopNotice::Action{RuntimeText(RuntimeTextKey::kReproducir), detail};
  return notice;
}
