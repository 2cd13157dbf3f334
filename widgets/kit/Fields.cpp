/*
 * Reads typed values out of JSON objects into variables that already hold their defaults. A reader
 * looks up its key, checks the kind of the value and then writes; a mismatch is reported through
 * engine::RefuseField and the caller simply carries on. Vectors and colours are gathered in a
 * local array first, so a bad component never leaves a half-written result.
 */
#include "widgets/kit/Fields.h"

#include <algorithm>

#include "platform/engine/Component.h"
#include "platform/engine/JsonNumber.h"

namespace widgets::kit {
namespace {
// Null covers both a missing key and `fields` not being an object. A key that holds a JSON null
// still returns a pointer, so it is refused as a wrong kind rather than skipped. The pointer
// refers into `fields`.
const nlohmann::json* Get(const nlohmann::json& fields, std::string_view key) {
  if (!fields.is_object()) return nullptr;
  auto it = fields.find(key);
  return it == fields.end() ? nullptr : &*it;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

void Refuse(std::string_view key, const nlohmann::json& v, std::string_view want) {
  engine::RefuseField("\"" + std::string(key) + "\" (" + v.type_name() + ") is not " +
                      std::string(want));
}

// A number into `out`; refused (and `out` kept) when it is not one that fits.
template <class T>
bool ReadNumber(const nlohmann::json& v, std::string_view key, T& out) {
  // ReadJsonNumber hands back the reason for refusal; an empty one means `out` was filled.
  std::string why = engine::ReadJsonNumber(v, key, out);
  if (why.empty()) return true;
  engine::RefuseField(why);
  return false;
}

// A list of at least N numbers; anything else is refused and `out` is not written.
template <int N>
bool ReadFloats(const nlohmann::json* v, std::string_view key, float* out) {
  if (!v) return false;
  // Extra elements are ignored: [1, 2, 3] read as two numbers gives 1 and 2.
  if (!v->is_array() || v->size() < N) {
    Refuse(key, *v, "a list of " + std::to_string(N) + " numbers");
    return false;
  }
  float f[N];
  // The message names the failing element, such as key[1] for the second.
  for (int i = 0; i < N; ++i)
    if (!ReadNumber((*v)[i], std::string(key) + "[" + std::to_string(i) + "]", f[i])) return false;
  std::copy(f, f + N, out);
  return true;
}
}  // namespace

// The index in the table is the enum value ("Left" is at 3), so the order here must match Pivot.
Pivot PivotFromName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"TopLeft",    "Top",    "TopRight",
                                                "Left",       "Center", "Right",
                                                "BottomLeft", "Bottom", "BottomRight"};
  for (int i = 0; i < 9; ++i)
    if (kNames[i] == name) return static_cast<Pivot>(i);
  return Pivot::Center;
}

void ReadField(const nlohmann::json& fields, std::string_view key, bool& out) {
  auto* v = Get(fields, key);
  if (!v) return;
  if (v->is_boolean())
    out = v->get<bool>();
  else
    Refuse(key, *v, "true or false");
}

void ReadField(const nlohmann::json& fields, std::string_view key, int& out) {
  if (auto* v = Get(fields, key)) ReadNumber(*v, key, out);
}

void ReadField(const nlohmann::json& fields, std::string_view key, float& out) {
  if (auto* v = Get(fields, key)) ReadNumber(*v, key, out);
}

void ReadField(const nlohmann::json& fields, std::string_view key, std::string& out) {
  auto* v = Get(fields, key);
  if (!v) return;
  if (v->is_string())
    out = v->get<std::string>();
  else
    Refuse(key, *v, "a text");
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec2& out) {
  float f[2];
  if (ReadFloats<2>(Get(fields, key), key, f)) out = {f[0], f[1]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec3& out) {
  float f[3];
  if (ReadFloats<3>(Get(fields, key), key, f)) out = {f[0], f[1], f[2]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec4& out) {
  float f[4];
  if (ReadFloats<4>(Get(fields, key), key, f)) out = {f[0], f[1], f[2], f[3]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, Pivot& out) {
  auto* v = Get(fields, key);
  if (!v) return;
  // A text goes through PivotFromName, so an unknown name sets Center; only numbers are
  // range-checked.
  if (v->is_string()) {
    out = PivotFromName(v->get<std::string>());
    return;
  }
  int n = 0;
  if (!ReadNumber(*v, key, n)) return;
  // Checked before the cast, since only 0 to 8 are enumerators and PivotOffset computes straight
  // from the value.
  if (n >= 0 && n <= 8)
    out = static_cast<Pivot>(n);
  else
    engine::RefuseField("\"" + std::string(key) + "\" " + std::to_string(n) + " is not a pivot");
}

void ReadColor(const nlohmann::json& fields, std::string_view key, glm::vec4& out) {
  auto* v = Get(fields, key);
  if (!v) return;
  float f[4];
  // The kind of the value selects the form: text is hex, three numbers are an opaque colour, and
  // everything else goes to the four-number reader, which also does the refusing.
  if (v->is_string()) {
    if (!ParseHexColor(v->get<std::string>(), &out))
      engine::RefuseField("\"" + std::string(key) +
                          "\" is not a colour \"rrggbb\" or \"rrggbbaa\"");
  } else if (v->is_array() && v->size() == 3) {
    if (ReadFloats<3>(v, key, f)) out = {f[0], f[1], f[2], 1.0f};
  } else if (ReadFloats<4>(v, key, f)) {
    out = {f[0], f[1], f[2], f[3]};
  }
}

// Each pair of digits is one channel over 255: "ff8000" gives (1, 0.502, 0) and keeps the initial
// alpha of 1. The length check makes the size even, so text[i + 1] stays in range. `out` is
// written only after all digits have passed.
bool ParseHexColor(std::string_view text, glm::vec4* out) {
  if (text.size() != 6 && text.size() != 8) return false;
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  *out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace widgets::kit
