// Size and time texts of the debug pages.
#include "debug/window/DebugToolUtil.h"

#include <cmath>
#include <cstdio>
#include <limits>

namespace RJFramework {
namespace {

// "{0:0.00}": two decimals, a half rounded away from zero.
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", std::round(value * 100.0) / 100.0);
  return text;
}

}  // namespace

std::string DebugToolUtil::GetSizeString(std::int64_t size) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  const std::int64_t m = Abs(size);
  if (m <= 1023) return std::to_string(size) + " Bytes";
  // One step of 1/1024 per unit above bytes, in float as the figure is shown.
  float value = static_cast<float>(size) * (1.0f / 1024.0f);
  int unit = 0;
  for (std::int64_t next = std::int64_t{1} << 20; unit < 3 && m >= next; next <<= 10) {
    value *= 1.0f / 1024.0f;
    ++unit;
  }
  return TwoDecimals(value) + ' ' + kUnits[unit];
}

std::int64_t DebugToolUtil::Abs(std::int64_t size) {
  if (size == std::numeric_limits<std::int64_t>::min())
    return std::numeric_limits<std::int64_t>::max();
  return size < 0 ? -size : size;
}

float DebugToolUtil::ToMB(std::int64_t size) {
  return static_cast<float>(size) / MB;
}

std::string DebugToolUtil::GetTimeTextMS(float time) {
  return TwoDecimals(time * 1000.0f);
}

std::string DebugToolUtil::GetTimeTextMS(double time) {
  return TwoDecimals(time * 1000.0);
}

}  // namespace RJFramework
