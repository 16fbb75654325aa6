/*
 * Adds a header to a list, or joins its value after a comma to the entry whose name matches in any
 * case.
 */
#include "download/header_list.h"

#include <algorithm>

void AddJoinedHeader(HeaderList& headers, const QByteArray& name, const QByteArray& value) {
  const auto same = std::find_if(headers.begin(), headers.end(), [&](const auto& header) {
    return header.first.compare(name, Qt::CaseInsensitive) == 0;
  });
  if (same == headers.end()) {
    headers.append({name, value});
  } else {
    same->second += ", " + value;
  }
}
