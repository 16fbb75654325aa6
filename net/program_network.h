#pragma once

class QNetworkAccessManager;

// Readies the program's one network stack, which every request of the run shares with its one
// cookie jar: no proxy (only the addresses asked for, and the redirects they name, are ever
// contacted) and no redirect followed by Qt (the callers follow them, with their own checks).
void PrepareProgramNetwork(QNetworkAccessManager& network);
