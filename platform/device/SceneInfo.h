#pragma once

// The loaded scenes as the debug pages list them. The engine holds one current scene (the
// roots not kept across loads) and the scene of the objects kept across loads, which carries
// the name kKeptAcrossLoadsName and is listed apart from the loaded ones.

#include <string>
#include <vector>

namespace engine {
class SceneObject;
}

namespace device {

class Scene {
 public:
  enum class Kind { None, Current, KeptAcrossLoads };

  Scene() = default;
  explicit Scene(Kind kind) : kind_(kind) {}
  Kind kind() const { return kind_; }

  std::string name() const;
  // Scenes are builders registered by name: the path is that name.
  std::string path() const;
  int buildIndex() const;                 // position among the registered scenes; -1 for none
  bool isDirty() const { return false; }  // the player never edits a scene
  bool isLoaded() const { return kind_ != Kind::None; }
  bool isValid() const { return kind_ != Kind::None; }
  int rootCount() const;
  std::vector<engine::SceneObject*> rootObjects() const;

  bool operator==(const Scene&) const = default;

 private:
  Kind kind_ = Kind::None;
};

class SceneInfo {
 public:
  static constexpr const char* kKeptAcrossLoadsName = "KeepAcrossLoads";

  // Loaded scenes: the current one (kept-across-loads objects are not counted).
  static int sceneCount() { return 1; }
  static Scene GetSceneAt(int index);
  static Scene activeScene() { return Scene(Scene::Kind::Current); }
  static int sceneCountInBuildSettings();
  // The scene an object belongs to (None for a null object).
  static Scene SceneOf(const engine::SceneObject* object);
};

}  // namespace device
