#pragma once

#include <glm/glm.hpp>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "widgets/kit/Pivot.h"

namespace widgets::kit {

// Readers of serialized template fields: each leaves `out` unchanged when the key is missing, and
// when it holds a value of another kind or one out of the field's range, which is refused with
// the key's name (engine::RefuseField).
void ReadField(const nlohmann::json& fields, std::string_view key, bool& out);
void ReadField(const nlohmann::json& fields, std::string_view key, int& out);
void ReadField(const nlohmann::json& fields, std::string_view key, float& out);
void ReadField(const nlohmann::json& fields, std::string_view key, std::string& out);
void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec2& out);
void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec3& out);
void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec4& out);
void ReadField(const nlohmann::json& fields, std::string_view key, Pivot& out);
// Colours: [r, g, b, a] in 0..1, or the text "rrggbb" / "rrggbbaa".
void ReadColor(const nlohmann::json& fields, std::string_view key, glm::vec4& out);

// An enumeration stored as its number.
template <class E>
void ReadEnum(const nlohmann::json& fields, std::string_view key, E& out) {
  int v = static_cast<int>(out);
  ReadField(fields, key, v);
  out = static_cast<E>(v);
}

// "rrggbb" or "rrggbbaa" (hex digits of either case); false for anything else.
bool ParseHexColor(std::string_view text, glm::vec4* out);

}  // namespace widgets::kit
