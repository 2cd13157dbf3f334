#pragma once

#include <cstddef>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/SceneObject.h"

namespace host {

// The first scene's start component: keeps its object across scene loads and fills the pools
// of the resource loadables; before its first frame it hands over to "GameState".
class MainStart : public engine::Component {
 public:
  static constexpr std::size_t kLocalBundlePool = 1000;
  static constexpr std::size_t kApkAssetBundlePool = 300;
  static constexpr std::size_t kDownloadBundlePool = 300;
  static constexpr std::size_t kBundledAssetPool = 300;
  static constexpr std::size_t kInstantiateObjectPool = 5;

  // The inactive "GameState" of the same scene.
  engine::ObjectRef<engine::SceneObject> gameState;

  void OnCreate() override;
  void OnStart() override;
};

}  // namespace host
