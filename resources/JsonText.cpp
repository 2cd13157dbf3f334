/*
 * Turns one JSON value into plain text, choosing the form by the type the parser stored. `key`
 * serves only to name the value in the error for null.
 */
#include "resources/JsonText.h"

#include <charconv>
#include <cmath>
#include <stdexcept>

namespace resources {

std::string JsonText(const nlohmann::json& value, const std::string& key) {
  switch (value.type()) {
    case nlohmann::json::value_t::null:
      throw std::invalid_argument("value of \"" + key + "\" is null");
    case nlohmann::json::value_t::string:
      return value.get<std::string>();
    case nlohmann::json::value_t::boolean:
      return value.get<bool>() ? "True" : "False";
    case nlohmann::json::value_t::number_integer:
      return std::to_string(value.get<std::int64_t>());
    // Kept apart from the signed case, since values above the signed 64-bit maximum would come out
    // negative there.
    case nlohmann::json::value_t::number_unsigned:
      return std::to_string(value.get<std::uint64_t>());
    case nlohmann::json::value_t::number_float: {
      double d = value.get<double>();
      // 3.0 gives "3" and 2.5 gives "2.5". The limit keeps the cast well inside the 64-bit range;
      // 1e15 itself takes the other path.
      if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
        return std::to_string(static_cast<std::int64_t>(d));
      char buffer[64];
      auto end = std::to_chars(buffer, buffer + sizeof buffer, d).ptr;
      // to_chars writes no terminating zero, so the end pointer sets the length.
      return std::string(buffer, end);
    }
    default:
      return value.dump();
  }
}

}  // namespace resources
