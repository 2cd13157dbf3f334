#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace core {

class UtilityFrame {
 public:
  static constexpr std::array<double, 4> byteUnits = {1073741824.0, 1048576.0, 1024.0, 1.0};
  static constexpr std::array<const char*, 4> byteUnitsNames = {"GB", "MB", "KB", "B"};

  // "1.50 KB": two decimals in the largest unit not greater than the count; "0 B" for 0 and
  // for negative counts.
  static std::string FormatBytes(std::int64_t bytes);
};

}  // namespace core
