#pragma once

// The one checked way of taking a number out of JSON, for every reader of outside bytes: a
// number is read only into a type that holds it exactly as it stands, never converted. An
// integer type takes a whole number in its range (2, 2.0 or 2e3; not 2.5, 1e30 or "2"); a
// floating type takes any number in its range.

#include <cmath>
#include <concepts>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

namespace engine {

template <class T>
concept JsonNumberType = std::is_arithmetic_v<T> && !std::same_as<T, bool>;

namespace detail {
std::string JsonNumberRefusal(const nlohmann::json& value, std::string_view field,
                              std::string_view why);
}

// Empty with `out` set when `value` is a number that T holds; otherwise the reason, naming
// `field`, with `out` unchanged.
template <JsonNumberType T>
std::string ReadJsonNumber(const nlohmann::json& value, std::string_view field, T& out) {
  if (!value.is_number()) return detail::JsonNumberRefusal(value, field, "is not a number");
  if constexpr (std::is_integral_v<T>) {
    if (value.is_number_unsigned()) {
      const auto v = value.get<nlohmann::json::number_unsigned_t>();
      if (!std::in_range<T>(v)) return detail::JsonNumberRefusal(value, field, "is out of range");
      out = static_cast<T>(v);
    } else if (value.is_number_integer()) {
      const auto v = value.get<nlohmann::json::number_integer_t>();
      if (!std::in_range<T>(v)) return detail::JsonNumberRefusal(value, field, "is out of range");
      out = static_cast<T>(v);
    } else {
      const double d = value.get<double>();
      if (!std::isfinite(d) || std::trunc(d) != d)
        return detail::JsonNumberRefusal(value, field, "is not a whole number");
      // [lo, hi) as doubles, exact: 2^digits is a power of two.
      const double hi = std::ldexp(1.0, std::numeric_limits<T>::digits);
      const double lo = std::is_signed_v<T> ? -hi : 0.0;
      if (!(d >= lo && d < hi)) return detail::JsonNumberRefusal(value, field, "is out of range");
      out = static_cast<T>(d);
    }
  } else {
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > static_cast<double>(std::numeric_limits<T>::max()))
      return detail::JsonNumberRefusal(value, field, "is out of range");
    out = static_cast<T>(d);
  }
  return {};
}

// The same for the member `key` of `object`; a missing key (or an object that is not one)
// leaves `out` unchanged and is no refusal.
template <JsonNumberType T>
std::string ReadOptionalJsonNumber(const nlohmann::json& object, std::string_view key, T& out) {
  if (!object.is_object()) return {};
  auto it = object.find(key);
  return it == object.end() ? std::string() : ReadJsonNumber(*it, key, out);
}

}  // namespace engine
