#include "host/CSRestartGameManager.h"

#include <string>

#include "core/UtilityObj.h"
#include "host/FirstScene.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace host {
namespace {

void DestroyRoots(std::string_view name) {
  for (engine::SceneObject* root : core::UtilityObj::FindRoots(name)) engine::Object::Destroy(root);
}

// True when the restart itself would destroy `object`.
bool DestroyedByRestart(engine::SceneObject* object) {
  engine::SceneObject* root = object;
  while (root->parent()) root = root->parent();
  if (root->name() == CSRestartGameManager::kGameState) return true;
  for (std::string_view name : CSRestartGameManager::kDestroyedFirst)
    if (root->name() == name) return true;
  return false;
}

}  // namespace

WRENHOLD_COMPONENT(CSRestartGameManager);

CSRestartGameManager* CSRestartGameManager::Restart() {
  auto* object = engine::SceneObject::Create(std::string(kObjectName));
  object->KeepAcrossLoads();
  auto* restart = object->AddComponent<CSRestartGameManager>();
  return restart;
}

void CSRestartGameManager::OnCreate() {
  if (sceneObject()->name() == kObjectName && sceneObject()->keptAcrossLoads()) {
    ownsObject_ = true;
  } else if (DestroyedByRestart(sceneObject())) {
    // Added where the restart would cut its own work short: carry on from an object of its own.
    Restart();
    engine::Object::Destroy(this);
    return;
  }
  StartRoutine(Run());
}

engine::Routine CSRestartGameManager::Run() {
  co_await engine::NextFrame();
  for (std::string_view name : kDestroyedFirst) DestroyRoots(name);
  co_await engine::NextFrame();
  DestroyRoots(kGameState);
  // The destroyed objects are freed at the end of that frame.
  co_await engine::NextFrame();
  engine::SceneManager::LoadScene(std::string(kFirstSceneName));
  engine::Object::Destroy(ownsObject_ ? static_cast<engine::Object*>(sceneObject()) : this);
}

}  // namespace host
