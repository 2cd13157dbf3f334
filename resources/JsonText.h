#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace resources {

// The text form of a JSON value as the configuration readers use it: a string as it stands, a
// whole number in decimal, a fraction in its shortest form, a boolean as "True" or "False".
// Arrays and objects give their JSON text. Null throws std::invalid_argument: a key that is
// present with no value is an error of the sender.
std::string JsonText(const nlohmann::json& value, const std::string& key = {});

}  // namespace resources
