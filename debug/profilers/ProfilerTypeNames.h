#pragma once

// Names of the concrete C++ types of engine objects, as the profiler pages show them: the full
// name with its namespaces ("gfx::Texture2D") and the short name after the last "::"
// ("Texture2D"). Demangled once per type; main thread only.

#include <string>
#include <string_view>
#include <typeindex>

namespace engine {
class Object;
}

namespace RJFramework {

struct ProfilerTypeName {
  std::string fullName;
  std::string shortName;
};

const ProfilerTypeName& TypeNameOf(std::type_index type);
const ProfilerTypeName& TypeNameOf(const engine::Object& object);
// The part after the last "::" outside template arguments.
std::string_view ShortTypeName(std::string_view fullName);

}  // namespace RJFramework
