/*
 * Fills settings values from one JSON object and gathers complaints instead of stopping at the
 * first. Each Read gets its field through Take, which also notes the name as known, and a bad
 * value is recorded as a problem. Finish then compares the object's keys with the noted names, so
 * it has to come after the last read. ReadJsonFile supplies such an object from disk.
 */
#include "render/AssetJson.h"
#include "platform/engine/JsonNumber.h"

#include <fstream>
#include <sstream>

namespace render {

// Keeps a reference, so the JSON object must outlive this reader; the pointers that Raw returns
// point into it.
AssetJson::AssetJson(const nlohmann::json& object, std::string path)
    : object_(object), path_(std::move(path)) {}

const nlohmann::json* AssetJson::Take(const char* name) {
  // Noted before any check, so a field that is null or of the wrong type is not reported as
  // unknown too.
  seen_.insert(name);
  if (!object_.is_object()) return nullptr;
  auto it = object_.find(name);
  if (it == object_.end() || it->is_null()) return nullptr;
  return &*it;
}

const nlohmann::json* AssetJson::Raw(const char* name) {
  return Take(name);
}

void AssetJson::Problem(const char* name, std::string_view what) {
  problems_.push_back(path_ + ": field \"" + name + "\" " + std::string(what) +
                      "; the default is kept");
}

void AssetJson::Read(const char* name, bool& value) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (j->is_boolean())
    value = j->get<bool>();
  else
    Problem(name, "must be true or false, not " + j->dump());
}

void AssetJson::Read(const char* name, int& value) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (std::string why = engine::ReadJsonNumber(*j, name, value); !why.empty())
    Problem(name, "must be a whole number in range, not " + j->dump());
}

void AssetJson::Read(const char* name, float& value) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (std::string why = engine::ReadJsonNumber(*j, name, value); !why.empty())
    Problem(name, "must be a number in range, not " + j->dump());
}

bool AssetJson::ReadFloats(const nlohmann::json& j, float* out, int count) {
  // Gathered here first so that a bad later component leaves the output as it was; the room for 4
  // is the upper limit for count.
  float tmp[4];
  if (j.is_array()) {
    if (static_cast<int>(j.size()) != count) return false;
    for (int i = 0; i < count; ++i) {
      if (!engine::ReadJsonNumber(j[i], "", tmp[i]).empty()) return false;
    }
  } else if (j.is_object()) {
    static const char* const xyzw[] = {"x", "y", "z", "w"};
    static const char* const rgba[] = {"r", "g", "b", "a"};
    // The presence of x picks the key set, so the two cannot be mixed: {"x": 1, "g": 2} fails for
    // want of y. Extra keys are ignored here.
    const char* const* keys = j.contains("x") ? xyzw : rgba;
    for (int i = 0; i < count; ++i) {
      auto it = j.find(keys[i]);
      if (it == j.end() || !engine::ReadJsonNumber(*it, keys[i], tmp[i]).empty()) return false;
    }
  } else {
    return false;
  }
  for (int i = 0; i < count; ++i) out[i] = tmp[i];
  return true;
}

void AssetJson::Read(const char* name, glm::vec2& value) {
  const nlohmann::json* j = Take(name);
  if (j && !ReadFloats(*j, &value.x, 2)) Problem(name, "must be [x, y], not " + j->dump());
}

void AssetJson::Read(const char* name, glm::vec4& value) {
  const nlohmann::json* j = Take(name);
  if (j && !ReadFloats(*j, &value.x, 4)) Problem(name, "must be four numbers, not " + j->dump());
}

void AssetJson::Read(const char* name, gfx::RenderTextureFormat& value) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  for (gfx::RenderTextureFormat f : gfx::kAllRenderTextureFormats) {
    // An integer matches by the enum's value; 2.0 parses as a float and does not match.
    if ((j->is_string() && j->get<std::string>() == gfx::FormatName(f)) ||
        (j->is_number_integer() && j->get<long long>() == static_cast<long long>(f))) {
      value = f;
      return;
    }
  }
  Problem(name, "must name a render-texture format, not " + j->dump());
}

void AssetJson::Read(const char* name, std::string& value) {
  const nlohmann::json* j = Take(name);
  if (!j) return;
  if (j->is_string())
    value = j->get<std::string>();
  else
    Problem(name, "must be a text, not " + j->dump());
}

const std::vector<std::string>& AssetJson::Finish() {
  // Only iterators over an object have a key().
  if (object_.is_object())
    for (auto it = object_.begin(); it != object_.end(); ++it)
      if (!seen_.count(it.key()))
        problems_.push_back(path_ + ": unknown field \"" + it.key() + "\"");
  return problems_;
}

std::optional<nlohmann::json> ReadJsonFile(const std::string& path, std::string* error) {
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    if (error) *error = "cannot open " + path;
    return std::nullopt;
  }
  std::stringstream text;
  text << in.rdbuf();
  // With false the parser returns a discarded value instead of throwing; an empty file ends up
  // there too.
  nlohmann::json j = nlohmann::json::parse(text.str(), nullptr, false);
  if (j.is_discarded()) {
    if (error) *error = path + ": not valid JSON";
    return std::nullopt;
  }
  // AssetJson would treat any other kind of value as having no fields and silently keep every
  // default, so it is refused here.
  if (!j.is_object()) {
    if (error) *error = path + ": the top level must be an object";
    return std::nullopt;
  }
  return j;
}

}  // namespace render
