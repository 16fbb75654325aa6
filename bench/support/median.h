#pragma once

#include <algorithm>

#include <QList>

// The middle value of a run's samples (the upper middle of an even count); 0 for none.
inline double Median(QList<double> values) {
  if (values.isEmpty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}
