// The table the shell binds the start module by: the type "HotStart" and its five functions.
#include "platform/modules/ModuleAbi.h"
#include "startup/HotStart.h"

extern "C" const WrenholdModuleTypes* wrenhold_module_types() {
  using startup::HotStart;
  static const WrenholdModuleFunction hotStart[] = {
      modules::Export("InIt", &HotStart::InIt),
      modules::Export("MonitorEvent", &HotStart::MonitorEvent),
      modules::Export("Update", &HotStart::Update),
      modules::Export("Reset", &HotStart::Reset),
      modules::Export("OnDestroy", &HotStart::OnDestroy),
  };
  static const WrenholdModuleType types[] = {
      {"HotStart", hotStart, sizeof hotStart / sizeof hotStart[0]}};
  static const WrenholdModuleTypes table = {WRENHOLD_MODULE_ABI_VERSION, types, 1};
  return &table;
}
