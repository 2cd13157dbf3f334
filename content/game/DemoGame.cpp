// The demo game module: the type "HotMain" that the shell loads from the package
// "ScriptableObject/PreloadRefresh" once the start-up is over. Its "InIt" says so in the log,
// shows a small scene (when a graphics device runs) and a line of text from the package
// "Text/GameNotice", so the hand-over and the version it was made with can be seen.
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "DemoDebugPages.h"
#include "DemoNetwork.h"
#include "core/Singleton.h"
#include "net/NetInfo.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/modules/ModuleAbi.h"
#include "render/SceneBuilder.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "ui/UILayerMgr.h"
#include "widgets/UILabel.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UIRoot.h"

namespace demogame {
namespace {

constexpr const char* kNoticePackage = "Text/GameNotice";
constexpr const char* kHudName = "GameHud";
// CollectSceneObjects in DemoDebugPages.cpp looks this object up by the same literal name, so a
// change here has to be made there too, or the collection page lists nothing.
constexpr const char* kSceneName = "GameScene";

// Turns its object about the vertical axis.
class Spinner : public engine::Component {
 public:
  // The step is 40 degrees per second times the frame's duration, so a full turn takes 9 seconds
  // at any frame rate; at 45 frames per second one step is about 0.89 degrees. Multiplying on the
  // left turns the object about its parent's vertical axis, whatever its own tilt.
  void OnUpdate() override {
    auto& t = transform();
    t.SetLocalRotation(
        glm::angleAxis(glm::radians(40.0f * engine::Time::deltaTime()), glm::vec3(0, 1, 0)) *
        t.localRotation());
  }
};

// A ground, a turning cube and a sun, seen by a camera drawn over the start-up's black one.
void BuildScene() {
  auto* scene = engine::SceneObject::Create(kSceneName);
  if (!gfx::Device::started()) return;
  const glm::vec3 sunDir(-0.4f, -0.8f, 0.45f);  // the way its light travels
  render::SetGradientSky(sunDir);
  gfx::RenderSettings::ambientLight = {0.35f, 0.37f, 0.42f, 1.0f};

  auto* camera = render::AddCamera("Camera", {0.0f, 2.4f, -6.0f}, {0.0f, 0.6f, 0.0f}, scene);
  camera->SetMain(true);
  camera->SetFieldOfView(50.0f);
  camera->SetClearFlags(gfx::CameraClearFlags::Skybox);
  camera->SetDepth(0.0f);
  camera->SetCullingMask(~(1 << widgets::kit::UIRoot::uiLayer()));  // the interface has its camera

  auto* sun = render::AddSun(sunDir, scene);
  sun->color = {1.0f, 0.95f, 0.86f, 1.0f};
  sun->intensity = 1.1f;
  sun->shadows = gfx::LightShadows::Soft;

  render::Shape("Ground", gfx::Assets::Adopt(gfx::primitives::Plane(12.0f)),
                render::LitMaterial({0.5f, 0.55f, 0.5f, 1}, 0.4f), glm::vec3(0.0f), glm::vec3(1.0f),
                scene);
  auto* cube = render::Shape("Cube", gfx::Assets::Adopt(gfx::primitives::Cube(1.0f)),
                             render::LitMaterial({0.85f, 0.3f, 0.2f, 1}, 0.4f), {0.0f, 0.7f, 0.5f},
                             glm::vec3(1.3f), scene);
  cube->AddComponent<Spinner>();
}

// A panel with one label in the interface's Panel layer; its text comes from the notice package.
void BuildHud() {
  engine::SceneObject* layer = nullptr;
  try {
    layer = ui::UILayerMgr::Instance().GetParent(ui::UILayerType::Panel);
  } catch (const std::exception& e) {
    engine::EngineLog::Warning(std::string("HotMain: no interface layer: ") + e.what());
  }
  auto* hud = engine::SceneObject::Create(kHudName, layer);
  hud->SetLayer(layer ? layer->layer() : 0);
  hud->AddComponent<widgets::kit::UIPanel>();
  auto* labelObject = engine::SceneObject::Create("notice", hud);
  labelObject->SetLayer(hud->layer());
  labelObject->transform().SetLocalPosition({0.0f, 300.0f, 0.0f});
  auto* label = labelObject->AddComponent<widgets::UILabel>();
  label->SetTrueTypeFont(
      widgets::kit::DynamicFont::Find(widgets::kit::DynamicFont::kDefaultFontName));
  label->SetFontSize(32);
  label->SetOverflow(widgets::UILabel::Overflow::ResizeFreely);
  label->effectStyle = widgets::UILabel::Effect::Outline;
  engine::ObjectRef<widgets::UILabel> target(label);
  resources::Asset::LoadAsync(
      kNoticePackage, resources::AssetType::Text, [target](resources::Asset* asset) {
        auto* text = asset ? asset->Get<resources::TextAsset>() : nullptr;
        if (!text)
          engine::EngineLog::Error(
              std::string("HotMain: the notice ") + kNoticePackage +
              " did not load: " + (asset && !asset->error.empty() ? asset->error : "not a text"));
        if (auto* l = target.get()) l->SetText(text ? text->text() : "");
      });
}

// The functions the module exports by name through the table at the end of the file. InIt builds
// the scene before it calls AddDemoDebugPages, because that call copies the names of the scene's
// children at that moment; children added later would not be listed until it runs again.
struct HotMain {
  static void InIt() {
    engine::EngineLog::Info("HotMain.InIt: the demo game module has taken over");
    BuildScene();
    BuildHud();
    StartDemoNetwork();
    AddDemoDebugPages();
  }
  static void MonitorEvent(const net::NetInfo&) {}
  static void Update() {}
  static void Reset() {}
  static void OnDestroy() {}
};

}  // namespace
}  // namespace demogame

// C linkage keeps the symbol's name unmangled, so a loader can look it up by that name. The arrays
// and the table are static because the caller receives a pointer to them: they must outlive the
// call, and they stay valid only while the module is loaded.
extern "C" const WrenholdModuleTypes* wrenhold_module_types() {
  using demogame::HotMain;
  static const WrenholdModuleFunction hotMain[] = {
      modules::Export("InIt", &HotMain::InIt),
      modules::Export("MonitorEvent", &HotMain::MonitorEvent),
      modules::Export("Update", &HotMain::Update),
      modules::Export("Reset", &HotMain::Reset),
      modules::Export("OnDestroy", &HotMain::OnDestroy),
  };
  static const WrenholdModuleType types[] = {
      {"HotMain", hotMain, sizeof hotMain / sizeof hotMain[0]}};
  // The last value is the number of entries in types and is written by hand, unlike the function
  // count above, so a second exported type needs it raised to 2.
  static const WrenholdModuleTypes table = {WRENHOLD_MODULE_ABI_VERSION, types, 1};
  return &table;
}
