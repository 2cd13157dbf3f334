/*
 * Turns a byte count into short display text.
 */
#include "core/UtilityFrame.h"

#include <cstdio>

namespace core {

std::string UtilityFrame::FormatBytes(std::int64_t bytes) {
  if (bytes == 0) return "0 B";
  const double value = static_cast<double>(bytes);
  for (std::size_t i = 0; i < byteUnits.size(); ++i) {
    // Units run from largest to smallest, so the first that fits wins: 1536 skips GB and MB and
    // gives "1.50 KB".
    if (byteUnits[i] > value) continue;
    char text[64];
    std::snprintf(text, sizeof text, "%.2f %s", value / byteUnits[i], byteUnitsNames[i]);
    return text;
  }
  return "0 B";
}

}  // namespace core
