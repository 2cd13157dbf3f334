#include "platform/engine/JsonNumber.h"

namespace engine::detail {

std::string JsonNumberRefusal(const nlohmann::json& value, std::string_view field,
                              std::string_view why) {
  std::string text = "\"" + std::string(field) + "\" ";
  // A number is short and says what was wrong with it; anything else is named by its kind only.
  text += value.is_number() ? value.dump() : std::string("(") + value.type_name() + ")";
  text += ' ';
  text += why;
  return text;
}

}  // namespace engine::detail
