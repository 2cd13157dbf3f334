#pragma once

// The table a code module exports: its types, each with static functions by name. A module
// defines `wrenhold_module_types` (C linkage) returning a table that lives as long as the
// module; the loader copies the names and keeps the function pointers.

#include <cstddef>
#include <cstdint>
#include <typeinfo>

extern "C" {

#define WRENHOLD_MODULE_ABI_VERSION 1u
#define WRENHOLD_MODULE_TYPES_SYMBOL "wrenhold_module_types"

typedef void (*WrenholdFunction)(void);

struct WrenholdModuleFunction {
  const char* name;
  // The function's C++ type as the compiler spells it (typeid name), so that the host binds a
  // function only as the type it was written with.
  const char* signature;
  WrenholdFunction function;
};

struct WrenholdModuleType {
  const char* name;
  const WrenholdModuleFunction* functions;
  size_t functionCount;
};

struct WrenholdModuleTypes {
  uint32_t abiVersion;  // WRENHOLD_MODULE_ABI_VERSION
  const WrenholdModuleType* types;
  size_t typeCount;
};

const WrenholdModuleTypes* wrenhold_module_types(void);

}  // extern "C"

namespace modules {

template <class F>
const char* SignatureOf() {
  return typeid(F).name();
}

// One entry of a module's table: Export("InIt", &HotStart::InIt).
template <class R, class... Args>
WrenholdModuleFunction Export(const char* name, R (*function)(Args...)) {
  return {name, SignatureOf<R(Args...)>(), reinterpret_cast<WrenholdFunction>(function)};
}

}  // namespace modules
