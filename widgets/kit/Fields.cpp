/*
 * Copies values out of a JSON object into typed variables, checking their kind before writing.
 * Each reader finds its value through Get, which yields null for a missing key, so a caller sets
 * its defaults first and reads over them. The vector and colour readers share ReadFloats, and
 * colour text goes through ParseHexColor.
 */
#include "widgets/kit/Fields.h"

namespace widgetkit {
namespace {
// The pointer refers into `fields`, so it is good only while that JSON lives unchanged.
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

// Checks the first N elements before copying any, so a failed read leaves `out` untouched; further
// elements are ignored.
template <int N>
bool ReadFloats(const nlohmann::json* v, float* out) {
  if (!v || !v->is_array() || v->size() < N) return false;
  for (int i = 0; i < N; ++i)
    if (!(*v)[i].is_number()) return false;
  for (int i = 0; i < N; ++i) out[i] = (*v)[i].get<float>();
  return true;
}
}  // namespace

Pivot PivotFromName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"TopLeft",    "Top",    "TopRight",
                                                "Left",       "Center", "Right",
                                                "BottomLeft", "Bottom", "BottomRight"};
  for (int i = 0; i < 9; ++i)
    if (kNames[i] == name) return static_cast<Pivot>(i);
  return Pivot::Center;
}

void ReadField(const nlohmann::json& fields, std::string_view key, bool& out) {
  if (auto* v = Get(fields, key); v && v->is_boolean()) out = v->get<bool>();
}

void ReadField(const nlohmann::json& fields, std::string_view key, int& out) {
  // A fractional number passes the check too and is truncated: 2.7 reads as 2.
  if (auto* v = Get(fields, key); v && v->is_number()) out = v->get<int>();
}

void ReadField(const nlohmann::json& fields, std::string_view key, float& out) {
  if (auto* v = Get(fields, key); v && v->is_number()) out = v->get<float>();
}

void ReadField(const nlohmann::json& fields, std::string_view key, std::string& out) {
  if (auto* v = Get(fields, key); v && v->is_string()) out = v->get<std::string>();
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec2& out) {
  float f[2];
  if (ReadFloats<2>(Get(fields, key), f)) out = {f[0], f[1]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec3& out) {
  float f[3];
  if (ReadFloats<3>(Get(fields, key), f)) out = {f[0], f[1], f[2]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, glm::vec4& out) {
  float f[4];
  if (ReadFloats<4>(Get(fields, key), f)) out = {f[0], f[1], f[2], f[3]};
}

void ReadField(const nlohmann::json& fields, std::string_view key, Pivot& out) {
  auto* v = Get(fields, key);
  if (!v) return;
  // An unknown name still writes: it becomes Center, while a number outside 0 to 8 leaves `out`
  // alone.
  if (v->is_string()) out = PivotFromName(v->get<std::string>());
  if (v->is_number_integer() && v->get<int>() >= 0 && v->get<int>() <= 8)
    out = static_cast<Pivot>(v->get<int>());
}

void ReadColor(const nlohmann::json& fields, std::string_view key, glm::vec4& out) {
  // Four numbers are tried before three because ReadFloats<3> also accepts longer arrays and would
  // drop the alpha.
  auto* v = Get(fields, key);
  float f[4];
  if (v && v->is_string()) {
    ParseHexColor(v->get<std::string>(), &out);
  } else if (ReadFloats<4>(v, f)) {
    out = {f[0], f[1], f[2], f[3]};
  } else if (ReadFloats<3>(v, f)) {
    out = {f[0], f[1], f[2], 1.0f};
  }
}

bool ParseHexColor(std::string_view text, glm::vec4* out) {
  if (text.size() != 6 && text.size() != 8) return false;
  float c[4] = {0, 0, 0, 1};
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    // Each pair fills one channel: in "ff8000", i = 2 reads "80" as 8 * 16 + 0 = 128, so c[1] is
    // about 0.502. Six digits leave c[3] at its initial 1.
    c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  *out = {c[0], c[1], c[2], c[3]};
  return true;
}

}  // namespace widgetkit
