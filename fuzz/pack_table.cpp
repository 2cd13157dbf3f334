// The packed-package table ("cmp.json") of the read-only folder.
#include <algorithm>
#include <utility>
#include <vector>

#include "FuzzSupport.h"
#include "platform/packages/Formats.h"

// Parses the input as a pack table, gathers the accepted ranges, sorts them by offset to test
// neighbours for overlap, and ends with the round trip.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace packages;
  const auto parsed = ParsePackTable(fuzz::Text(data, size), "cmp.json");
  if (!parsed.ok()) return 0;
  std::vector<std::pair<std::int64_t, std::int64_t>> ranges;
  for (const auto& [name, r] : parsed.value.packages) {
    fuzz::Require(r.offset >= 0 && r.length > 0, "ranges are not empty or negative");
    ranges.emplace_back(r.offset, r.length);
  }
  std::sort(ranges.begin(), ranges.end());
  // Offsets 0 and 10 with a first length of 10 pass, 0 and 9 fail. Subtracting sorted,
  // non-negative offsets cannot overflow, while offset plus length could.
  for (std::size_t i = 1; i < ranges.size(); ++i)
    fuzz::Require(ranges[i].first - ranges[i - 1].first >= ranges[i - 1].second,
                  "ranges do not overlap");
  fuzz::RequireRoundTrip(ParsePackTable, parsed.value, "pack table round trip");
  return 0;
}
