#pragma once
// The figure of a benchmark's runs.
#include <algorithm>
#include <vector>

namespace quillbrook::testing {

// The middle one of the values (the upper middle of an even count), so that
// a run slowed by a busy neighbour does not move the figure; 0 for none.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

}  // namespace quillbrook::testing
