#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace render {

class ScriptablePass;

// Pass factories by pass name. The renderer builds its lists from names, so a pass defined in
// any source file takes its place by registering under its name.
class PassRegistry {
 public:
  using Factory = std::function<std::unique_ptr<ScriptablePass>()>;

  // Replaces a factory of the same name; returns the one replaced (tests put it back).
  static Factory Register(std::string name, Factory factory);
  static void Unregister(std::string_view name);
  // A new pass, or null when no factory has that name.
  static std::unique_ptr<ScriptablePass> Create(std::string_view name);
  static bool Has(std::string_view name);
};

namespace detail {
template <class T>
struct PassRegistrar {
  explicit PassRegistrar(const char* name) {
    PassRegistry::Register(name, [] { return std::make_unique<T>(); });
  }
};
}  // namespace detail

// In the pass's source file: RENDER_REGISTER_PASS(DrawOpaquePass);
#define RENDER_REGISTER_PASS(T) \
  static ::render::detail::PassRegistrar<T> render_pass_registrar_##T(#T)

}  // namespace render
