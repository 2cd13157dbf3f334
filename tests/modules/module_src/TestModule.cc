// A small code module for the loader's tests. Built in variants: WITHOUT_RESET leaves "Reset"
// out, WITHOUT_TABLE exports no type table at all.
#include <string>

#include "net/NetInfo.h"
#include "platform/engine/EngineLog.h"
#include "platform/modules/ModuleAbi.h"

// A static inside an inline function is a unique symbol, as the shell's pools and singletons
// are in real modules: such a library stays mapped after it is closed.
inline int& CallCount() {
  static int count = 0;
  return count;
}

namespace {
void Say(const std::string& what) {
  ++CallCount();
  engine::EngineLog::Info("test module " WRENHOLD_TEST_MODULE_NAME ": " + what);
}

struct HotStart {
  static void InIt() { Say("InIt"); }
  static void MonitorEvent(const net::NetInfo& info) {
    Say("MonitorEvent " + std::to_string(info.msgId));
  }
  static void Update() { Say("Update"); }
  static void Reset() { Say("Reset"); }
  static void OnDestroy() { Say("OnDestroy"); }
  static int Add(int a, int b) { return a + b; }
  static void Throw() { throw std::runtime_error("module failure"); }
};
}  // namespace

#ifndef WITHOUT_TABLE
extern "C" const WrenholdModuleTypes* wrenhold_module_types() {
  static const WrenholdModuleFunction hotStart[] = {
      modules::Export("InIt", &HotStart::InIt),
      modules::Export("MonitorEvent", &HotStart::MonitorEvent),
      modules::Export("Update", &HotStart::Update),
#ifndef WITHOUT_RESET
      modules::Export("Reset", &HotStart::Reset),
#endif
      modules::Export("OnDestroy", &HotStart::OnDestroy),
      modules::Export("Add", &HotStart::Add),
  };
  // The same functions under the game module's type, with one that throws in "InIt".
  static const WrenholdModuleFunction hotMain[] = {
      modules::Export("InIt", &HotStart::Throw),
      modules::Export("MonitorEvent", &HotStart::MonitorEvent),
      modules::Export("Update", &HotStart::Update),
      modules::Export("Reset", &HotStart::Reset),
      modules::Export("OnDestroy", &HotStart::OnDestroy),
  };
  static const WrenholdModuleType types[] = {
      {"HotStart", hotStart, sizeof hotStart / sizeof hotStart[0]},
      {"HotMain", hotMain, sizeof hotMain / sizeof hotMain[0]},
  };
  static const WrenholdModuleTypes table = {WRENHOLD_MODULE_ABI_VERSION, types, 2};
  return &table;
}
#endif
