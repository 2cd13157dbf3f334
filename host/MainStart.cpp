#include "host/MainStart.h"

#include "core/PoolUtil.h"
#include "platform/engine/EngineLog.h"
#include "resources/Asset.h"
#include "resources/Bundle.h"
#include "resources/InstantiateObject.h"

namespace host {
namespace {

// Once per process: every start of the first scene (a restart too) comes here, and the pools
// filled the first time are still there.
template <class T>
void Prefill(std::size_t count) {
  if (!core::PoolUtil<T>::HasPool()) core::PoolUtil<T>::CreatePool(count);
}

}  // namespace

WRENHOLD_COMPONENT(MainStart);

void MainStart::OnCreate() {
  sceneObject()->KeepAcrossLoads();
  Prefill<resources::LocalBundle>(kLocalBundlePool);
  Prefill<resources::ApkAssetBundle>(kApkAssetBundlePool);
  Prefill<resources::DownloadBundle>(kDownloadBundlePool);
  Prefill<resources::BundledAsset>(kBundledAssetPool);
  Prefill<resources::InstantiateObject>(kInstantiateObjectPool);
}

void MainStart::OnStart() {
  if (gameState)
    gameState->SetActive(true);
  else
    engine::EngineLog::Error("MainStart: the first scene has no GameState");
  sceneObject()->SetActive(false);
}

}  // namespace host
