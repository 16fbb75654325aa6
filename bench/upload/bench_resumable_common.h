// What both resumable benchmark programs give the upload session: the host settings of the
// loopback stand-in of the service on `port`, trusted through `ca_file`, and its tokens.
#pragma once

#include <QString>

#include "bench/upload/bench_upload_common.h"
#include "upload/upload_session.h"

namespace bench_upload {

inline void PointAtStandIn(Program& program, const QString& port, const QString& ca_file) {
  const QString base = QStringLiteral("https://127.0.0.1:") + port;
  program.context.host_setting = [base, ca_file](const QString& section,
                                                 const QString& key) -> QString {
    const QString name = section + u'/' + key;
    if (name == u"services/OAuthClientId") return QStringLiteral("client-id-1");
    if (name == u"services/OAuthClientSecret") return QStringLiteral("canary-client-secret");
    if (name == u"services/UploadCaFile") return ca_file;
    if (name == u"hosts/OAuthTokenAddress") return base + QStringLiteral("/token");
    if (name == u"hosts/UploadResumableAddress") return base + QStringLiteral("/upload");
    if (name == u"hosts/WatchAddress") return QStringLiteral("https://watch.example/v/");
    return {};
  };
}

// The stand-in's own tokens, as a sign-in would have left them.
inline void SignInAsStandIn(UploadSession& session) {
  QByteArray access = "canary-access-1";
  QByteArray refresh = "canary-refresh-1";
  session.Tokens().Set(access, refresh);
}

}  // namespace bench_upload
