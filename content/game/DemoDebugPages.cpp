#include "DemoDebugPages.h"

#include <memory>
#include <string>
#include <vector>

#include "debug/profilers/DebugCollectionProfilerPanel.h"
#include "debug/profilers/DebugShaderVariantsProfilerPanel.h"
#include "debug/profilers/InspectableTypes.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/SceneObject.h"

namespace demogame {
namespace {

// What the collection page shows of the demo: the names of the game scene's objects.
struct DemoGame {
  std::vector<std::string> sceneObjects;
};
DemoGame g_Game;
const DemoGame* g_Instance = &g_Game;

// The fields' readers are code of this module: the registration goes when the module is
// unloaded, before the code does.
struct Registration {
  const RJFramework::InspectableType* type = nullptr;
  ~Registration() {
    if (type) RJFramework::InspectableTypes::Unregister(type);
  }
} g_Registration;

void RegisterInspectable() {
  if (g_Registration.type) return;
  auto& t = RJFramework::InspectableTypes::RegisterType<DemoGame>("Demo.DemoGame");
  t.StaticField("Instance", [] { return RJFramework::InspectValue::Of(g_Instance); });
  t.InstanceField<DemoGame>("sceneObjects", [](const DemoGame& g) {
    return RJFramework::InspectValue::Collection(g.sceneObjects.size());
  });
  g_Registration.type = &t;
}

void CollectSceneObjects() {
  g_Game.sceneObjects.clear();
  if (auto* scene = engine::SceneObject::Find("GameScene"))
    for (engine::Transform* child : scene->transform().children())
      g_Game.sceneObjects.push_back(child->sceneObject()->name());
}

}  // namespace

void AddDemoDebugPages() {
  CollectSceneObjects();
  RegisterInspectable();
  if (!RJFramework::DebugTool::hasInstance()) return;
  auto* tool = RJFramework::DebugTool::instance();
  if (tool->root() && tool->root()->GetPanel("Profiler/Collection")) return;  // a restart
  tool->AddPanel("Profiler/Collection",
                 std::make_unique<RJFramework::DebugCollectionProfilerPanel>());
  tool->AddPanel("Profiler/ShaderVariants",
                 std::make_unique<RJFramework::DebugShaderVariantsProfilerPanel>());
}

}  // namespace demogame
