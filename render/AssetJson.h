#pragma once

#include <glm/glm.hpp>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gfx/Types.h"

namespace render {

// Reads the fields of one settings file by name. A field that is absent keeps its default; a
// field of the wrong type or value keeps its default and adds a problem that names the file and
// the field; keys that no field reads are reported by Finish.
class AssetJson {
 public:
  AssetJson(const nlohmann::json& object, std::string path);

  void Read(const char* name, bool& value);
  void Read(const char* name, int& value);
  void Read(const char* name, float& value);
  // [x, y] / [x, y, z, w], or an object with x, y (z, w) or r, g, b, a.
  void Read(const char* name, glm::vec2& value);
  void Read(const char* name, glm::vec4& value);
  void Read(const char* name, gfx::RenderTextureFormat& value);
  // A string field (paths of referenced files); absent leaves it empty.
  void Read(const char* name, std::string& value);
  // Enumerations by their value or by the name of the value.
  template <class E>
  void ReadEnum(const char* name, E& value, std::initializer_list<std::pair<const char*, E>> names);
  // The raw value of a nested field, or null.
  const nlohmann::json* Raw(const char* name);

  // Marks the remaining keys as unknown; returns every problem found.
  const std::vector<std::string>& Finish();
  const std::string& path() const { return path_; }

 private:
  const nlohmann::json* Take(const char* name);
  void Problem(const char* name, std::string_view what);
  bool ReadFloats(const nlohmann::json& j, float* out, int count);

  const nlohmann::json& object_;
  std::string path_;
  std::set<std::string, std::less<>> seen_;
  std::vector<std::string> problems_;
};

template <class E>
void AssetJson::ReadEnum(const char* name, E& value,
                         std::initializer_list<std::pair<const char*, E>> names) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  for (const auto& [text, e] : names) {
    if ((j->is_string() && j->get<std::string>() == text) ||
        (j->is_number_integer() && j->get<long long>() == static_cast<long long>(e))) {
      value = e;
      return;
    }
  }
  std::string allowed;
  for (const auto& [text, e] : names) {
    if (!allowed.empty()) allowed += ", ";
    allowed += text;
  }
  Problem(name, "must be one of " + allowed + " (or its number), not " + j->dump());
}

// Reads and parses a JSON file; an error names the path.
std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error);

}  // namespace render
