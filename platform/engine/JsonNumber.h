#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <type_traits>
#include <utility>

namespace engine {

// A JSON number read into a field of type T as it stands, never converted: for a whole-number
// T a whole number that T holds, for a floating-point T any number within T's range. False for
// anything else (another type, out of range, a fraction where a whole number is meant); `out`
// is then left as it was.
template <class T>
bool ReadJsonNumber(const nlohmann::json& v, T& out) {
  static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>);
  if (const auto* u = v.get_ptr<const nlohmann::json::number_unsigned_t*>()) {
    if constexpr (std::is_integral_v<T>)
      if (*u > static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return false;
    out = static_cast<T>(*u);
    return true;
  }
  if (const auto* i = v.get_ptr<const nlohmann::json::number_integer_t*>()) {
    if constexpr (std::is_integral_v<T>)
      if (!std::in_range<T>(*i)) return false;
    out = static_cast<T>(*i);
    return true;
  }
  if (const auto* d = v.get_ptr<const nlohmann::json::number_float_t*>()) {
    if constexpr (std::is_integral_v<T>) {
      return false;
    } else {
      if (!(std::fabs(*d) <= static_cast<double>(std::numeric_limits<T>::max()))) return false;
      out = static_cast<T>(*d);
      return true;
    }
  }
  return false;
}

}  // namespace engine
