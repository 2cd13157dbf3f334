#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace core {

// Built-in texts shown before any data table is loaded.
class CSString {
 public:
  // Reading an id that is not present throws std::out_of_range (use `tip.at(id)`).
  static const std::unordered_map<std::uint32_t, std::string> tip;
};

}  // namespace core
