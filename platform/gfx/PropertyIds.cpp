/*
 * Interns names as small integers, so that the rest of the renderer can compare and store ids in
 * place of strings. An id is the index of its name in the vector, and the map gives the way back;
 * both grow together and nothing is removed.
 */
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/gfx/Shader.h"

namespace gfx {
namespace {

// Looked up by string_view without building a string (no allocation per look-up).
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
struct Names {
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> ids;
  // Slot 0 is taken from the start, so the first interned name gets id 1.
  std::vector<std::string> names{""};
};
Names& names() {
  static Names* n = new Names();  // ids stay valid through static teardown
  return *n;
}

}  // namespace

int PropertyToID(std::string_view name) {
  auto& n = names();
  auto it = n.ids.find(name);
  if (it != n.ids.end()) return it->second;
  int id = static_cast<int>(n.names.size());
  n.names.emplace_back(name);
  n.ids.emplace(std::string(name), id);
  return id;
}

// Unknown ids fall back to slot 0. Do not keep the reference across a PropertyToID call, which may
// grow the vector and move the strings.
const std::string& PropertyName(int id) {
  auto& n = names();
  return id > 0 && id < static_cast<int>(n.names.size()) ? n.names[id] : n.names[0];
}

ShaderTagId::ShaderTagId(std::string_view name) : id(name.empty() ? 0 : PropertyToID(name)) {}
std::string_view ShaderTagId::name() const {
  return PropertyName(id);
}
const ShaderTagId ShaderTagId::none{};

}  // namespace gfx
