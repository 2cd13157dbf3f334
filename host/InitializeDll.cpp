/*
 * Loads the game module as a polled operation. Start requests the package, and Update returns
 * early until the package is done, then takes the module out, releases the package and hands the
 * module to CSHotMain::InitMain. Each path after the wait ends in one Finish call.
 */
#include "host/InitializeDll.h"

#include <string>

#include "host/CSHotMain.h"
#include "host/ModuleFromBundle.h"
#include "host/StartupStep.h"
#include "platform/engine/EngineLog.h"

namespace host {

std::shared_ptr<InitializeDll> InitializeDll::Create() {
  return std::make_shared<InitializeDll>();
}

InitializeDll::~InitializeDll() {
  ReleaseBundle();
}

void InitializeDll::Start() {
  // Set before loading, not after success; a later StartupStep::Fail replaces it with Failed.
  StartupStep::Set(StartupStep::Value::HandedOver);
  Operation::Start();
  if (!bundle) bundle = resources::Bundle::LoadAsync(kPackage);
  progress = 0.5f;
}

void InitializeDll::Update() {
  if (!bundle) {
    Finish("no package handle for " + std::string(kPackage));
    return;
  }
  if (!bundle->isDone()) return;
  // Read now, since ReleaseBundle empties the pointer before the result is judged.
  const bool packageLoaded = bundle->status == resources::LoadableStatus::Success;
  std::string error;
  std::shared_ptr<modules::Module> module = LoadModuleFromBundle(*bundle, &error);
  // The package goes now; the module stays mapped.
  ReleaseBundle();
  if (!packageLoaded) {
    StartupStep::Fail("game module: " + error);
    Finish(error);
    return;
  }
  if (!module) {
    StartupStep::Fail("game module: " + error);
    // The operation reports the fixed text, while StartupStep carries the detailed reason.
    Finish(kNoModule);
    return;
  }
  if (!CSHotMain::InitMain(std::move(module))) {
    const std::string why = "game module: cannot bind " + std::string(CSHotMain::kTypeName) +
                            " from " + std::string(kPackage);
    StartupStep::Fail(why);
    Finish(why);
    return;
  }
  Finish();
}

void InitializeDll::ReleaseBundle() {
  if (!bundle) return;
  bundle->Release();
  // Clearing the pointer makes a second call do nothing, so the destructor does not release again
  // what Update already released.
  bundle.reset();
}

}  // namespace host
