#pragma once

#include <vector>

#include "platform/gfx/Material.h"

namespace gfx::detail {

// Global shader values and keywords, indexed by property id.
struct Globals {
  std::vector<PropertyValue> values;
  std::vector<unsigned char> keywords;
  unsigned version = 0;  // bumped on every keyword change

  static Globals& Get();
  const PropertyValue* Find(int id) const {
    return id > 0 && id < static_cast<int>(values.size()) &&
                   values[id].kind != PropertyValue::Kind::None
               ? &values[id]
               : nullptr;
  }
  PropertyValue& Slot(int id) {
    if (id >= static_cast<int>(values.size())) values.resize(id + 64);
    return values[id];
  }
  bool KeywordOn(int id) const {
    return id > 0 && id < static_cast<int>(keywords.size()) && keywords[id];
  }
  void SetKeyword(int id, bool on) {
    if (id >= static_cast<int>(keywords.size())) keywords.resize(id + 64, 0);
    keywords[id] = on;
    ++version;
  }
};

// Writes values into a property slot (shared by materials, globals and commands).
void StoreFloat(PropertyValue& slot, float v);
void StoreVector(PropertyValue& slot, const glm::vec4& v);
void StoreMatrix(PropertyValue& slot, const glm::mat4& v);
void StoreArray(PropertyValue& slot, PropertyValue::Kind kind, const float* data, std::size_t n);

}  // namespace gfx::detail
