/*
 * Turns a C++ type into the names shown by the profiler pages, demangling on first request and
 * serving later requests from a table.
 */
#include "debug/profilers/ProfilerTypeNames.h"

#include <cxxabi.h>

#include <cstdlib>
#include <unordered_map>

#include "platform/engine/Object.h"

namespace RJFramework {

std::string_view ShortTypeName(std::string_view fullName) {
  int depth = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i < fullName.size(); ++i) {
    const char c = fullName[i];
    if (c == '<' || c == '(') ++depth;
    if (c == '>' || c == ')') --depth;
    // Only a "::" outside brackets moves the start: "a::Box<b::Item>" gives "Box<b::Item>", not
    // "Item>".
    if (depth == 0 && c == ':' && i + 1 < fullName.size() && fullName[i + 1] == ':') {
      start = i + 2;
      ++i;
    }
  }
  return fullName.substr(start);
}

const ProfilerTypeName& TypeNameOf(std::type_index type) {
  // Nodes stay put, so the references handed out stay valid as the table grows.
  static auto* names = new std::unordered_map<std::type_index, ProfilerTypeName>();
  auto [it, added] = names->try_emplace(type);
  if (added) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    // A failed demangling falls back to the raw type name, so fullName is set either way.
    it->second.fullName = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    it->second.shortName = std::string(ShortTypeName(it->second.fullName));
  }
  return it->second;
}

// The object must be alive: typeid reads its dynamic type.
const ProfilerTypeName& TypeNameOf(const engine::Object& object) {
  return TypeNameOf(std::type_index(typeid(object)));
}

}  // namespace RJFramework
