/*
 * Drives the boot from the panel's start to the start module's entry call. OnStart starts one
 * routine, BootChain, which reads the version catalogue, then the package table, then the start
 * module's bundle. A failure in one of these goes to Stop and ends the routine, while missing app
 * data or a missing metadata image costs only a warning. The slider under the panel is where the
 * progress value is kept: SetProgress writes it and progress reads it back.
 */
#include "host/BootPanel.h"

#include <exception>
#include <string>
#include <vector>

#include "host/CSConstantMain.h"
#include "host/CSGameManager.h"
#include "host/CSHotStart.h"
#include "host/InitializeDll.h"
#include "host/ModuleFromBundle.h"
#include "host/StartupStep.h"
#include "net/QuDaoInterface.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/modules/ModuleLoader.h"
#include "resources/BuiltinResources.h"
#include "resources/Bundle.h"
#include "resources/ColorTypeTableManager.h"
#include "resources/ToolkitAssets.h"
#include "resources/Versions.h"
#include "widgets/UISlider.h"

namespace host {
namespace {
using engine::EngineLog;

WRENHOLD_COMPONENT(BootPanel);

void Stop(const std::string& why) {
  StartupStep::Fail("boot stopped: " + why);
}

// A standard exception from the channel SDK ends here as an empty string, so that the boot goes on
// without app data.
std::string ReadAppData() {
  try {
    return net::QuDaoInterface::Instance().GetAppData();
  } catch (const std::exception& e) {
    EngineLog::Warning(std::string("boot: no app data from the channel SDK: ") + e.what());
    return {};
  }
}

void LoadMetadataImages() {
  for (std::string_view name : BootPanel::kMetadataModules) {
    const std::string resource = std::string(BootPanel::kMetaDataFolder) + std::string(name);
    std::vector<std::uint8_t> bytes;
    std::string error;
    if (!resources::BuiltinResources::Load(resource, &bytes, &error)) {
      EngineLog::Warning("boot: metadata image skipped: " + error);
      continue;
    }
    // The folder is part of the resource path only: for "Core" the resource read is
    // "MetaData/Core", and the loader gets the plain "Core".
    modules::ModuleLoader::LoadMetadataImage(std::string(name), std::move(bytes));
  }
}

}  // namespace

void BootPanel::OnStart() {
  StartRoutine(BootChain());
}

float BootPanel::progress() const {
  auto* bar = sceneObject()->GetComponentInChildren<widgets::UISlider>(true);
  return bar ? bar->value() : 0.0f;
}

void BootPanel::SetProgress(float value) {
  if (auto* bar = sceneObject()->GetComponentInChildren<widgets::UISlider>(true))
    bar->SetValue(value);
}

engine::Routine BootPanel::BootChain() {
  StartupStep::Reset();
  using resources::OperationStatus;
  using resources::Versions;
  // A creator that is already set is kept; InitializeDll fills only an empty slot, and must do so
  // before the catalogue step below.
  if (!Versions::FuncCreateData())
    Versions::FuncCreateData() = []() -> std::shared_ptr<resources::Operation> {
      return InitializeDll::Create();
    };
  resources::InstallToolkitAssets();
  CSConstantMain::AppData = ReadAppData();
  // Steps whose work is on the device end in the call that starts them: the chain waits a frame
  // only for what is not done.
  auto local = Versions::InitializeAsync();
  if (!local->isDone()) co_await engine::WaitDone(local);
  if (local->status != OperationStatus::Success)
    co_return Stop("version catalogue: " + local->error);

  auto packTable = Versions::LoadPackTableAsync();
  if (!packTable->isDone()) co_await engine::WaitDone(packTable);
  if (packTable->status != OperationStatus::Success)
    co_return Stop("package table: " + packTable->error);
  SetProgress(kProgressAfterTables);
  // The start module's tips colour their texts from it.
  resources::ColorTypeTableManager::Instance().LoadAsync();
  // This routine runs on the manager, not on the panel, and the chain does not wait for it.
  // Without a manager the tip template is not preloaded and the boot still goes on.
  if (CSGameManager* manager = CSGameManager::Instance())
    manager->StartRoutine(manager->LoadStaticAsync(std::string(CSGameManager::kTipsTemplate),
                                                   StaticResKey::UI_TIPS,
                                                   packages::AssetType::Template));

  LoadMetadataImages();

  auto startData = resources::Bundle::LoadAsync(kStartData);
  startData->LoadNowFromDevice();
  if (!startData->isDone()) co_await engine::WaitDone(startData);
  std::string error;
  auto module = LoadModuleFromBundle(*startData, &error);
  // Released before the result is tested, so that the failing path gives the bundle back too.
  startData->Release();
  if (!module) co_return Stop("start module: " + error);
  if (!CSHotStart::InitMain(std::move(module)))
    co_return Stop("start module: " + std::string(kStartData) + " cannot be bound");
}

}  // namespace host
