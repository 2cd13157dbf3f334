// Code modules for the boot tests, built in variants: the default one carries the start and the
// game module's entry types; WITHOUT_RESET leaves "Reset" out of both; PANEL carries only a
// type "CSGame" that makes a component.
#include <memory>
#include <string>

#include "net/NetInfo.h"
#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/modules/ModuleAbi.h"

namespace {
// The three string literals join at compile time, so WRENHOLD_TEST_MODULE_NAME has to expand to a
// string literal. The prefix tells which built variant wrote a log line.
void Say(const std::string& what) {
  engine::EngineLog::Info("boot module " WRENHOLD_TEST_MODULE_NAME ": " + what);
}

// Type is a pointer used as a template argument, so it needs a named array with static storage; a
// bare literal would not compile. Each array gives its own set of plain static functions, which
// can be exported without passing any state.
template <const char* Type>
struct Entry {
  static void InIt() { Say(std::string(Type) + ".InIt"); }
  static void MonitorEvent(const net::NetInfo& info) {
    Say(std::string(Type) + ".MonitorEvent " + std::to_string(info.msgId));
  }
  static void Update() { Say(std::string(Type) + ".Update"); }
  static void Reset() { Say(std::string(Type) + ".Reset"); }
  static void OnDestroy() { Say(std::string(Type) + ".OnDestroy"); }
};
constexpr char kHotStart[] = "HotStart";
constexpr char kHotMain[] = "HotMain";

#ifdef PANEL
class PanelGame : public engine::Component {
 public:
  void OnStart() override { Say("CSGame.OnStart"); }
};
std::unique_ptr<engine::Component> CreateComponent() {
  return std::make_unique<PanelGame>();
}
#endif
}  // namespace

// Ends before Reset because a preprocessor conditional cannot stand inside a macro body. The
// tables add the conditional Reset and then OnDestroy themselves, and the macro leaves the last
// comma to them.
#define ENTRY_FUNCTIONS_BEFORE_RESET(T)                         \
  modules::Export("InIt", &Entry<T>::InIt),                     \
      modules::Export("MonitorEvent", &Entry<T>::MonitorEvent), \
      modules::Export("Update", &Entry<T>::Update)

// C linkage keeps the symbol name unmangled. The tables are static because the result points into
// them after the function has returned.
extern "C" const WrenholdModuleTypes* wrenhold_module_types() {
#ifdef PANEL
  static const WrenholdModuleFunction game[] = {
      modules::Export("CreateComponent", &CreateComponent)};
  static const WrenholdModuleType types[] = {{"CSGame", game, 1}};
#else
  static const WrenholdModuleFunction hotStart[] = {
      ENTRY_FUNCTIONS_BEFORE_RESET(kHotStart),
#ifndef WITHOUT_RESET
      modules::Export("Reset", &Entry<kHotStart>::Reset),
#endif
      modules::Export("OnDestroy", &Entry<kHotStart>::OnDestroy),
  };
  static const WrenholdModuleFunction hotMain[] = {
      ENTRY_FUNCTIONS_BEFORE_RESET(kHotMain),
#ifndef WITHOUT_RESET
      modules::Export("Reset", &Entry<kHotMain>::Reset),
#endif
      modules::Export("OnDestroy", &Entry<kHotMain>::OnDestroy),
  };
  // The counts follow the arrays: five functions each, or four when WITHOUT_RESET is defined.
  static const WrenholdModuleType types[] = {
      {"HotStart", hotStart, sizeof hotStart / sizeof hotStart[0]},
      {"HotMain", hotMain, sizeof hotMain / sizeof hotMain[0]},
  };
#endif
  static const WrenholdModuleTypes table = {WRENHOLD_MODULE_ABI_VERSION, types,
                                            sizeof types / sizeof types[0]};
  return &table;
}
