#include "host/FirstScene.h"

#include "core/PlayerSettings.h"
#include "host/CSStartLoadAssembly.h"
#include "host/MainStart.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/UIRoot.h"

namespace host {

void BuildFirstScene() {
  auto* gameState = engine::SceneObject::Create(kGameStateName);
  gameState->SetActive(false);
  gameState->AddComponent<CSStartLoadAssembly>()->isDebugLog = core::PlayerSettings::Get().debugLog;
  widgets::kit::UIRoot::CreateHierarchy("UI Root");
  auto* start = engine::SceneObject::Create("MainStart");
  start->AddComponent<MainStart>()->gameState = gameState;
}

void RegisterFirstScene() {
  engine::SceneManager::RegisterScene(kFirstSceneName, BuildFirstScene);
}

}  // namespace host
