/*
 * Keeps scene builders by name and swaps one scene for another. Outside a frame LoadScene swaps at
 * once; inside one it stores the name for SceneManagerRunPendingLoad. The swap destroys the roots
 * that are not kept, announces the old scene, runs the builder and announces the new one.
 */
#include "platform/engine/SceneManager.h"

#include <map>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/World.h"

namespace engine {
namespace {
struct Scenes {
  std::map<std::string, std::function<void()>> builders;
  std::string active;
  std::string pending;
  bool hasPending = false;
  bool loading = false;
  Event<const std::string&> loaded;
  Event<const std::string&> unloaded;
};
Scenes& scenes() {
  static Scenes* s = new Scenes();
  return *s;
}

void DoLoad(const std::string& name) {
  Scenes& s = scenes();
  // Looked up first, so an unknown name leaves the current scene standing.
  auto it = s.builders.find(name);
  if (it == s.builders.end()) {
    EngineLog::Error("LoadScene: no scene named '" + name + "'");
    return;
  }
  s.loading = true;
  std::string old = s.active;
  World& w = World::Get();
  // Walks a copy, so the loop does not depend on what destroying does to the world's own list.
  for (SceneObject* root : std::vector<SceneObject*>(w.roots()))
    if (!root->keptAcrossLoads()) Object::Destroy(root);
  // Handles the queued destroys now, ahead of the unloaded event and the builder.
  w.ProcessDestroys();
  // Listeners still see the old name as active; the first load has no old scene to announce.
  if (!old.empty()) s.unloaded.Invoke(old);
  s.active = name;
  try {
    it->second();
  } catch (const std::exception& e) {
    // A builder that throws a std::exception does not undo the load: whatever it built stays, the
    // name stays active and the loaded event still fires.
    EngineLog::Exception("building scene '" + name + "': " + e.what());
  }
  s.loading = false;
  s.loaded.Invoke(name);
}
}  // namespace

void SceneManagerRunPendingLoad() {
  Scenes& s = scenes();
  if (!s.hasPending) return;
  s.hasPending = false;
  DoLoad(s.pending);
}

void SceneManager::RegisterScene(std::string name, std::function<void()> builder) {
  // Registering a name again replaces its builder.
  scenes().builders[std::move(name)] = std::move(builder);
}

bool SceneManager::HasScene(const std::string& name) {
  return scenes().builders.count(name) > 0;
}

std::vector<std::string> SceneManager::SceneNames() {
  std::vector<std::string> out;
  for (auto& [name, builder] : scenes().builders) out.push_back(name);
  return out;
}

void SceneManager::LoadScene(const std::string& name) {
  Scenes& s = scenes();
  if (FrameLoop::inFrame()) {
    // There is one slot, so the last request wins: asking for "A" and then "B" in one frame builds
    // only "B".
    s.pending = name;
    s.hasPending = true;
    s.loading = true;
    return;
  }
  DoLoad(name);
}

bool SceneManager::isLoading() {
  return scenes().loading;
}
const std::string& SceneManager::activeSceneName() {
  return scenes().active;
}
Event<const std::string&>& SceneManager::sceneLoaded() {
  return scenes().loaded;
}
Event<const std::string&>& SceneManager::sceneUnloaded() {
  return scenes().unloaded;
}

std::vector<SceneObject*> SceneManager::Roots() {
  std::vector<SceneObject*> out;
  // Roots marked for destruction can still be in the world's list, so they are filtered out here.
  for (SceneObject* r : World::Get().roots())
    if (!r->keptAcrossLoads() && !r->IsDestroying()) out.push_back(r);
  return out;
}

std::vector<SceneObject*> SceneManager::KeptRoots() {
  std::vector<SceneObject*> out;
  for (SceneObject* r : World::Get().roots())
    if (r->keptAcrossLoads() && !r->IsDestroying()) out.push_back(r);
  return out;
}

}  // namespace engine
