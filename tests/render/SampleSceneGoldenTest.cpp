#include <gtest/gtest.h>

#include "support/Golden.h"

#include <functional>
#include <memory>
#include <vector>

#include "RenderTestSupport.h"
#include "SampleScene.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Texture.h"
#include "render/InstallPipeline.h"
#include "render/SceneBuilder.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

// The golden pictures were rendered by these tests on the headless software device, through the
// player's settings. A pixel matches when every channel is within kChannelTolerance of the golden
// one; the picture matches when no more than kMismatchShare of its pixels do not. On failure the
// picture and a diff (mismatches in red) are written next to the build for a look.
// WRENHOLD_UPDATE_GOLDEN=1 rewrites the goldens.
constexpr int kWidth = 160, kHeight = 90;
constexpr int kChannelTolerance = 6;
constexpr double kMismatchShare = 0.002;

const std::string kSettings = std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json";

// `frames` frames of what `build` puts into a fresh world, through the player's settings after
// `tune`; the screen afterwards.
gfx::Image RenderScene(const std::function<void()>& build, int frames,
                       const std::function<void(render::TQRenderPipelineAsset&)>& tune = {}) {
  std::string error;
  gfx::DeviceOptions options;
  EXPECT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(kWidth, kHeight);
  engine::EngineLog::SetConsole(false);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  EXPECT_TRUE(render::InstallPipeline(kSettings, &error)) << error;
  if (tune && render::InstalledPipelineAsset()) tune(*render::InstalledPipelineAsset());

  build();
  engine::FrameLoop::UseFixedStep(1.0 / 30.0);
  engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  engine::FrameLoop::RunFrames(frames);
  engine::FrameLoop::SetRenderHook(nullptr);
  gfx::Image shot = gfx::Device::ReadScreen();
  render::UninstallPipeline();
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  gfx::Device::SetScreenSize(64, 64);
  engine::EngineLog::SetConsole(true);
  return shot;
}

void ExpectGolden(const gfx::Image& shot, const std::string& name) {
  const std::string golden = std::string(WRENHOLD_FIXTURES) + "/render/" + name + ".png";
  auto result =
      testing_support::CompareWithGolden(shot, golden, kChannelTolerance, kMismatchShare,
                                         std::string(WRENHOLD_BINARY_DIR) + "/" + name + "_");
  if (result.rewritten) GTEST_SKIP() << "golden rewritten: " << golden;
  EXPECT_TRUE(result.match);
}

TEST(SampleScene, RendersThroughThePipelineLikeTheGolden) {
  const gfx::Image shot = RenderScene(
      [] {
        ASSERT_TRUE(render::InstalledPipelineAsset()->effectSetting) << "the profile it names";
        player::BuildSampleScene();
      },
      3);
  ExpectGolden(shot, "sample_scene");
}

// A second picture for what the sample scene does not show: blended objects, an outlined toon
// character, additional lights and an interface camera over the scene camera. A pass among these
// that draws wrongly, or not at all, changes it.
// Materials and meshes of the scene, destroyed with it.
class FeatureScene {
 public:
  FeatureScene() { Build(); }
  ~FeatureScene() {
    for (engine::Object* o : assets_) engine::Object::Destroy(o);
    gfx::Assets::FreeDestroyed();
  }
  FeatureScene(const FeatureScene&) = delete;
  FeatureScene& operator=(const FeatureScene&) = delete;

 private:
  template <class T>
  T* Own(std::unique_ptr<T> object) {
    T* raw = gfx::Assets::Adopt(std::move(object));
    assets_.push_back(raw);
    return raw;
  }
  gfx::Material* Material(const char* shader, const gfx::Color& color) {
    auto* m = Own(std::make_unique<gfx::Material>(gfx::Shader::Find(shader)));
    m->SetColor("_BaseColor", color);
    return m;
  }
  gfx::Material* Glass(const gfx::Color& color) {
    gfx::Material* m = Material("TQ/Scene/Unlit", color);
    m->SetFloat("_Cull", 0.0f);
    m->SetFloat("_SrcBlend", static_cast<float>(gfx::BlendMode::SrcAlpha));
    m->SetFloat("_DstBlend", static_cast<float>(gfx::BlendMode::OneMinusSrcAlpha));
    m->SetFloat("_ZWrite", 0.0f);
    m->SetRenderQueue(3000);
    return m;
  }
  static void Place(const char* name, gfx::Mesh* mesh, gfx::Material* material, glm::vec3 position,
                    glm::vec3 scale, int layer = 0) {
    render::Shape(name, mesh, material, position, scale)->SetLayer(layer);
  }
  static void PointLight(const char* name, glm::vec3 position, const gfx::Color& color) {
    auto* o = engine::SceneObject::Create(name);
    o->transform().SetLocalPosition(position);
    auto* l = o->AddComponent<gfx::Light>();
    l->type = gfx::LightType::Point;
    l->color = color;
    l->intensity = 1.6f;
    l->range = 3.0f;
  }

  void Build() {
    auto* cube = Own(gfx::primitives::Cube(1.0f));
    auto* sphere = Own(gfx::primitives::Sphere(0.5f, 32, 20));
    auto* plane = Own(gfx::primitives::Plane(14.0f));
    auto* quad = Own(gfx::primitives::Quad());

    const glm::vec3 sunDir(0.4f, -0.8f, 0.45f);  // the way its light travels
    assets_.push_back(render::SetGradientSky(sunDir));
    gfx::RenderSettings::ambientLight = {0.25f, 0.27f, 0.32f, 1.0f};

    auto* cam = render::AddCamera("Scene Camera", {0.0f, 2.4f, -5.8f}, {0.0f, 0.8f, 0.4f});
    cam->SetMain(true);
    cam->SetFieldOfView(50.0f);
    cam->SetClearFlags(gfx::CameraClearFlags::Skybox);
    cam->SetFarClipPlane(100.0f);
    cam->SetCullingMask(~(1 << engine::LayerNames::NameToLayer("UI")));

    auto* sun = render::AddSun(sunDir);
    sun->color = {1.0f, 0.96f, 0.9f, 1.0f};
    sun->intensity = 0.7f;
    sun->shadows = gfx::LightShadows::Soft;
    sun->shadowStrength = 0.7f;
    PointLight("Red Lamp", {-2.2f, 0.5f, 0.2f}, {1.0f, 0.2f, 0.1f, 1.0f});
    PointLight("Blue Lamp", {2.2f, 0.5f, 0.6f}, {0.15f, 0.35f, 1.0f, 1.0f});

    Place("Ground", plane, Material("TQ/Scene/Lit", {0.6f, 0.6f, 0.58f, 1.0f}), {0, 0, 0},
          glm::vec3(1.0f));
    Place("Crate", cube, Material("TQ/Scene/Lit", {0.55f, 0.45f, 0.35f, 1.0f}), {2.0f, 0.5f, 1.8f},
          glm::vec3(1.0f));

    // The character: a toon body and head with a thick outline.
    gfx::Material* toon = Material("TQ/Character/Toon", {0.8f, 0.5f, 0.35f, 1.0f});
    toon->SetColor("_ShadeColor", {0.45f, 0.3f, 0.45f, 1.0f});
    toon->SetFloat("_OutlineWidth", 0.07f);
    toon->SetColor("_OutlineColor", {0.05f, 0.02f, 0.1f, 1.0f});
    Place("Body", sphere, toon, {0.0f, 0.8f, 0.6f}, {1.1f, 1.5f, 1.1f});
    Place("Head", sphere, toon, {0.0f, 1.95f, 0.6f}, glm::vec3(0.8f));

    // Two blended panes, one over the other, in front of the character and the crate.
    Place("Green Pane", quad, Glass({0.1f, 0.9f, 0.4f, 0.45f}), {-1.3f, 0.9f, -0.8f},
          glm::vec3(1.6f));
    Place("Violet Pane", quad, Glass({0.7f, 0.2f, 0.9f, 0.5f}), {-0.6f, 0.6f, -1.4f},
          glm::vec3(1.0f));

    // The interface camera over the scene: a bar and a half-transparent badge on the UI layer.
    const int ui = engine::LayerNames::NameToLayer("UI");
    auto* uiObj = engine::SceneObject::Create("Interface Camera");
    auto* uiCam = uiObj->AddComponent<gfx::Camera>();
    uiCam->SetOrthographic(true);
    uiCam->SetOrthographicSize(1.0f);
    uiCam->SetNearClipPlane(-10.0f);
    uiCam->SetFarClipPlane(10.0f);
    uiCam->SetClearFlags(gfx::CameraClearFlags::Depth);
    uiCam->SetCullingMask(1 << ui);
    uiCam->SetDepth(1.0f);
    gfx::Material* bar = Material("TQ/Scene/Unlit", {0.95f, 0.8f, 0.2f, 1.0f});
    bar->SetRenderQueue(3000);
    Place("Bar", quad, bar, {-1.25f, 0.85f, 1.0f}, {0.9f, 0.18f, 1.0f}, ui);
    Place("Badge", quad, Glass({1.0f, 1.0f, 1.0f, 0.6f}), {1.45f, -0.75f, 1.0f},
          {0.35f, 0.35f, 1.0f}, ui);
  }

  std::vector<engine::Object*> assets_;
};

TEST(FeatureScene, RendersThroughThePipelineLikeTheGolden) {
  std::unique_ptr<FeatureScene> scene;
  const gfx::Image shot = RenderScene([&scene] { scene = std::make_unique<FeatureScene>(); }, 2,
                                      [](render::TQRenderPipelineAsset& a) {
                                        // The lamps are real-time additional lights, which the
                                        // player's settings leave to the scene.
                                        a.realTimeAddtionalLightOn = true;
                                      });
  scene.reset();
  ExpectGolden(shot, "feature_scene");
}

}  // namespace
