#pragma once

#include <QString>

// The scratch files of the main program in WritableFolder(): the two names a transfer is
// fetched into (a player may still hold the first, then the other is used) and the copy of the
// last page fetched.
inline const QString kFirstTransferFile = QStringLiteral("Kelvaro.flv");
inline const QString kSecondTransferFile = QStringLiteral("Brisol.flv");
inline const QString kPageCopyFile = QStringLiteral("Pagina.html");

// Removes both transfer files; one a player holds open is gone from the folder all the same.
void RemoveTransferFiles();
