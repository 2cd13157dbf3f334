// The embedded script interpreter's entry points. This shell carries no interpreter; the debug
// hook goes to one that a loaded library brings.
#include <dlfcn.h>

#include <cstddef>
#include <stdexcept>

#include "debug/window/DebugToolUtil.h"
#include "debug/window/NativeLuaDebug.h"

namespace RJFramework {
namespace {

#define SAME_FIELD(f) \
  static_assert(offsetof(lua_Debug, f) == offsetof(NativeLuaDebug, f), "lua_Debug." #f)
SAME_FIELD(event);
SAME_FIELD(name);
SAME_FIELD(namewhat);
SAME_FIELD(what);
SAME_FIELD(source);
SAME_FIELD(currentline);
SAME_FIELD(linedefined);
SAME_FIELD(lastlinedefined);
SAME_FIELD(nups);
SAME_FIELD(nparams);
SAME_FIELD(isvararg);
SAME_FIELD(istailcall);
SAME_FIELD(short_src);
SAME_FIELD(i_ci);
#undef SAME_FIELD
static_assert(sizeof(lua_Debug) == sizeof(NativeLuaDebug));
static_assert(sizeof(lua_Debug::short_src) == sizeof(NativeLuaDebug::short_src));

constexpr const char* kSetHookSymbol = "lua_sethook";

}  // namespace

// ---- lua_Debug --------------------------------------------------------------------------------

std::string lua_Debug::ToString() const {
  std::string out = std::to_string(event) + '|' + std::to_string(currentline) + '|' +
                    std::to_string(linedefined) + '|' + std::to_string(lastlinedefined) + '|' +
                    std::to_string(nups) + '|' + std::to_string(nparams) + '|';
  out += isvararg;
  out += '|';
  out += istailcall;
  return out;
}

// ---- script interpreter -----------------------------------------------------------------------

std::vector<std::any> DebugToolUtil::LuaDoString(const std::string&) {
  return {};
}

int DebugToolUtil::lua_sethook(void* L, HookFunc hook, int mask, int count) {
  if (!m_SetHook) {
    dlerror();
    void* symbol = dlsym(RTLD_DEFAULT, kSetHookSymbol);
    if (!symbol)
      throw std::runtime_error(std::string("DebugToolUtil: no loaded library exports the "
                                           "interpreter entry point \"") +
                               kSetHookSymbol + "\"");
    m_SetHook = reinterpret_cast<NativeSetHook>(symbol);
  }
  return m_SetHook(L, hook, mask, count);
}

}  // namespace RJFramework
