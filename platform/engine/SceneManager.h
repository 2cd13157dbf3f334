#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/engine/Event.h"

namespace engine {

class SceneObject;

// Scenes are builders registered by name. Loading destroys every root not kept across loads,
// then runs the builder. A load asked for during a frame happens at that frame's end.
class SceneManager {
 public:
  static void RegisterScene(std::string name, std::function<void()> builder);
  static bool HasScene(const std::string& name);
  // The registered names, in name order (the scenes of the build).
  static std::vector<std::string> SceneNames();
  static void LoadScene(const std::string& name);
  static bool isLoading();
  static const std::string& activeSceneName();

  static Event<const std::string&>& sceneLoaded();
  static Event<const std::string&>& sceneUnloaded();

  static std::vector<SceneObject*> Roots();      // roots of the current scene
  static std::vector<SceneObject*> KeptRoots();  // roots kept across loads
};

}  // namespace engine
