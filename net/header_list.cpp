#include "net/header_list.h"

#include <algorithm>

void AddJoinedHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value,
                     QByteArrayView separator) {
  const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
    return header.first.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (same == headers.end()) {
    headers.append({name, value});
  } else {
    same->second += separator;
    same->second += value;
  }
}

bool IsHeaderName(QByteArrayView name) {
  if (name.isEmpty()) return false;
  for (const char c : name) {
    const bool token = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       QByteArrayView("!#$%&'*+-.^_`|~").contains(c);
    if (!token) return false;
  }
  return true;
}
