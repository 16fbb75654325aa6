// The transfer control's header block and redirect rules over arbitrary input: no header line
// may hold a line break or an invalid name, no accepted verbatim block may end the head early,
// and no redirect may leave for a non-web address, drop from https to http, or carry the
// caller's headers to another origin.
#include <cstdint>
#include <cstdlib>

#include "net/transfer_control.h"

namespace {

// The oracle's own token test, written apart from the product's IsHeaderName, which the
// parsed names must pass: a check through that same function could never fail.
bool IsToken(QByteArrayView name) {
  if (name.isEmpty()) return false;
  for (const char c : name) {
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    if (!token) return false;
  }
  return true;
}

int DefaultPort(const QUrl& url) { return url.port(url.scheme() == u"https" ? 443 : 80); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const int selector = static_cast<unsigned char>(input[0]);
  const QByteArray rest = input.mid(1);
  const QString text = (selector & 1) ? QString::fromUtf8(rest) : QString::fromLatin1(rest);

  const HeaderList headers = transfer_rules::ParseHeaderBlock(text);
  for (const auto& [name, value] : headers) {
    if (!IsToken(name) || value.contains('\r') || value.contains('\n')) std::abort();
  }
  const QByteArray block = transfer_rules::HeaderBlockBytes(headers);
  if (!block.startsWith("\r\n") || block.contains("\r\n\r\n")) std::abort();
  for (const QByteArray& line : block.mid(2).split('\n')) {
    const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
    if (bare.contains('\r') || bare.indexOf(": ") <= 0) std::abort();
  }
  if (transfer_rules::IsVerbatimBlock(text) && !text.isEmpty()) {
    if (text.contains(u"\r\n\r\n") || text.endsWith(u"\r\n") ||
        QString(text).remove(QStringLiteral("\r\n")).contains(u'\r') ||
        QString(text).remove(QStringLiteral("\r\n")).contains(u'\n')) {
      std::abort();
    }
  }

  static const QUrl kFrom[] = {QUrl(QStringLiteral("http://127.0.0.1:8080/a/b?c=d")),
                               QUrl(QStringLiteral("https://example.test/video/x")),
                               QUrl(QStringLiteral("https://[::1]:443/")),
                               QUrl(QStringLiteral("http://user:pw@host.test/p"))};
  const QUrl& from = kFrom[(selector >> 1) % 4];
  const int statuses[] = {301, 302, 303, 307, 308};
  const int status = statuses[(selector >> 3) % 5];
  const QByteArray method = (selector & 0x80) ? "POST" : "GET";
  for (const QUrl& location : {QUrl::fromEncoded(rest), QUrl(text)}) {
    const transfer_rules::RedirectStep step =
        transfer_rules::ResolveRedirect(from, location, status, method);
    if (step.refusal.isEmpty() == !step.to.isValid()) std::abort();
    if (!step.refusal.isEmpty()) continue;
    const QUrl& to = step.to;
    if (to.host().isEmpty() || (to.scheme() != u"http" && to.scheme() != u"https")) std::abort();
    if (from.scheme() == u"https" && to.scheme() == u"http") std::abort();
    if (step.keep_headers && (to.scheme() != from.scheme() || to.host() != from.host() ||
                              DefaultPort(to) != DefaultPort(from))) {
      std::abort();
    }
    if (status == 303 && !step.as_get) std::abort();
    if ((status == 307 || status == 308) && step.as_get) std::abort();
  }
  return 0;
}
