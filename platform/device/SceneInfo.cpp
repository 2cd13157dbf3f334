/*
 * Answers questions about a scene from a handle that stores nothing but its kind. The answers are
 * fetched from engine::SceneManager on each call, so a Scene of kind Current that a caller keeps
 * describes whichever scene is current when it is asked, not the one it was made for.
 */
#include "platform/device/SceneInfo.h"

#include <algorithm>

#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"

namespace device {

std::string Scene::name() const {
  switch (kind_) {
    case Kind::Current:
      return engine::SceneManager::activeSceneName();
    case Kind::KeptAcrossLoads:
      return SceneInfo::kKeptAcrossLoadsName;
    default:
      return {};
  }
}

std::string Scene::path() const {
  return kind_ == Kind::Current ? name() : std::string();
}

int Scene::buildIndex() const {
  if (kind_ != Kind::Current) return -1;
  const auto names = engine::SceneManager::SceneNames();
  auto it = std::find(names.begin(), names.end(), name());
  // The position in SceneNames(): the second registered name gives 1, and a current name that is
  // not registered gives -1.
  return it == names.end() ? -1 : static_cast<int>(it - names.begin());
}

int Scene::rootCount() const {
  return static_cast<int>(rootObjects().size());
}

std::vector<engine::SceneObject*> Scene::rootObjects() const {
  switch (kind_) {
    case Kind::Current:
      return engine::SceneManager::Roots();
    case Kind::KeptAcrossLoads:
      return engine::SceneManager::KeptRoots();
    default:
      return {};
  }
}

Scene SceneInfo::GetSceneAt(int index) {
  return index == 0 ? activeScene() : Scene();
}

int SceneInfo::sceneCountInBuildSettings() {
  return static_cast<int>(engine::SceneManager::SceneNames().size());
}

Scene SceneInfo::SceneOf(const engine::SceneObject* object) {
  if (!object) return Scene();
  // The flag is read from the topmost ancestor only, so a child counts with its root whatever its
  // own flag says.
  const engine::Transform* t = &object->transform();
  while (t->parent()) t = t->parent();
  return t->sceneObject()->keptAcrossLoads() ? Scene(Scene::Kind::KeptAcrossLoads)
                                             : Scene(Scene::Kind::Current);
}

}  // namespace device
