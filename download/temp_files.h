#pragma once

#include <QString>

// The scratch files of the main program in WritableFolder(): the two names a transfer is
// fetched into (a player may still hold the first, then the other is used) and the copy of the
// last page fetched.
inline const QString kFirstTransferFile = QStringLiteral("Kelvaro.flv");
inline const QString kSecondTransferFile = QStringLiteral("Brisol.flv");
inline const QString kPageCopyFile = QStringLiteral("Pagina.html");

// Where a transfer fetches the file `name`: hidden ("." + name) in the download folder, where
// the video is kept, so that saving it is a rename even when that folder lies on another file
// system than WritableFolder(); in WritableFolder() when the download folder takes no new file
// (missing, read-only). No file of that name is left in the download folder.
QString TransferFilePath(const QString& name);

// Removes both transfer files from both places; one a player holds open is gone from the
// folder all the same.
void RemoveTransferFiles();

// A transfer file of that name is still there after RemoveTransferFiles().
bool TransferFileLeft(const QString& name);
