// Steady frames allocate nothing: the player's sample scene with what a game frame adds (a
// transparent object, an outlined toon character, additional lights) through the shipped
// pipeline, with a panel of sprites and labels over it, post-processing on and off. Every
// allocation function is counted on the main thread (bench/AllocationCounter.h); a failure lists
// where each allocation came from.
#include "bench/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "SampleScene.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Stats.h"
#include "platform/gfx/Trace.h"
#include "render/InstallPipeline.h"
#include "render/SceneBuilder.h"
#include "render/TQRenderPipelineAsset.h"
#include "widgets/UIAtlas.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UIRoot.h"

namespace {

constexpr int kWidth = 320, kHeight = 180;
constexpr int kSettleFrames = 8;  // variants compiled, pools and buffers grown
constexpr int kCountedFrames = 20;
const std::string kSettings = std::string(WRENHOLD_SOURCE_DIR) + "/content/render/pipeline.json";

// The allocations of the counted frames, split into those the GL driver makes inside our GL
// calls (Mesa's software renderer mallocs as it draws; not ours to remove) and all others, of
// which the first call stacks are kept for the failure message.
struct Stacks {
  static constexpr int kKept = 12, kDepth = 24;
  void* frames[kKept][kDepth];
  int depth[kKept];
  std::size_t bytes[kKept];
  int ours = 0;
  int driver = 0;
};
Stacks stacks;

bool InDriver(void* address) {
  static const char* const kDriverObjects[] = {"_dri.so",       "libGLES",    "libEGL",
                                               "libglapi",      "libgallium", "libLLVM",
                                               "libGLdispatch", "libnvidia"};
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  for (const char* name : kDriverObjects)
    if (std::strstr(info.dli_fname, name)) return true;
  return false;
}

bool InStandardLibrary(void* address) {
  static const char* const kLibraries[] = {"/libc.so", "/libstdc++.so", "/libgcc_s.so", "/libm.so"};
  Dl_info info{};
  if (!dladdr(address, &info) || !info.dli_fname) return false;
  for (const char* name : kLibraries)
    if (std::strstr(info.dli_fname, name)) return true;
  return false;
}

void RecordStack(std::size_t bytes) {
  void* frames[Stacks::kDepth];
  const int depth = backtrace(frames, Stacks::kDepth);
  // Past the counter (in this program) and the C and C++ runtimes: who asked for the memory.
  static Dl_info self{};
  if (!self.dli_fbase) dladdr(reinterpret_cast<void*>(&RecordStack), &self);
  int f = 1;
  auto inSelf = [&](void* a) {
    Dl_info info{};
    return dladdr(a, &info) && info.dli_fbase == self.dli_fbase;
  };
  while (f < depth && inSelf(frames[f])) ++f;
  while (f < depth && InStandardLibrary(frames[f])) ++f;
  if (f < depth && InDriver(frames[f])) {
    ++stacks.driver;
    return;
  }
  if (stacks.ours < Stacks::kKept) {
    std::copy(frames, frames + depth, stacks.frames[stacks.ours]);
    stacks.depth[stacks.ours] = depth;
    stacks.bytes[stacks.ours] = bytes;
  }
  ++stacks.ours;
}

std::string FrameName(void* address) {
  Dl_info info{};
  if (!dladdr(address, &info)) return "?";
  std::string name = info.dli_sname ? info.dli_sname : "";
  int status = 0;
  if (char* plain = abi::__cxa_demangle(name.c_str(), nullptr, nullptr, &status)) {
    if (status == 0) name = plain;
    std::free(plain);
  }
  const char* object = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
  char offset[32];
  std::snprintf(
      offset, sizeof offset, "+0x%zx",
      static_cast<std::size_t>(static_cast<char*>(address) - static_cast<char*>(info.dli_fbase)));
  return (name.empty() ? std::string("(static)") : name) + " in " + (object ? object + 1 : "?") +
         offset;
}

std::string DescribeStacks() {
  std::string out;
  for (int i = 0; i < std::min(stacks.ours, Stacks::kKept); ++i) {
    out += "allocation of " + std::to_string(stacks.bytes[i]) + " bytes:\n";
    for (int f = 1; f < stacks.depth[i]; ++f) out += "    " + FrameName(stacks.frames[i][f]) + "\n";
  }
  return out;
}

// A panel like a game screen's: sliced sprites with outlined labels on them.
void BuildPanel() {
  widgets::kit::AssetSource::ClearFolders();
  widgets::kit::AssetSource::AddFolder(WRENHOLD_SOURCE_DIR "/content/ui");
  auto* root = widgets::kit::UIRoot::CreateHierarchy()->sceneObject();
  auto* panel = engine::SceneObject::Create("panel", root);
  panel->AddComponent<widgets::kit::UIPanel>();
  auto atlas = widgets::UIAtlas::Find("Atlas/zjm_skilldi");
  auto font = widgets::kit::DynamicFont::Find("Font/simhei");
  for (int i = 0; i < 12; ++i) {
    auto* slot = engine::SceneObject::Create("slot", panel);
    slot->transform().SetLocalPosition({-300.0f + (i % 6) * 100.0f, 100.0f - (i / 6) * 80.0f, 0});
    auto* sprite = slot->AddComponent<widgets::UISprite>();
    sprite->SetAtlas(atlas);
    sprite->SetSpriteName("zjm_skilldi");
    sprite->SetType(widgets::UISprite::Type::Sliced);
    sprite->SetDimensions(80, 64);
    auto* label = engine::SceneObject::Create("count", slot)->AddComponent<widgets::UILabel>();
    label->SetTrueTypeFont(font);
    label->SetOverflow(widgets::UILabel::Overflow::ResizeFreely);
    label->SetFontSize(18);
    label->effectStyle = widgets::UILabel::Effect::Outline;
    label->SetDepth(1);
    label->SetText("物品" + std::to_string(i));
  }
}

// What the sample scene lacks and a game frame has: a transparent object, a toon character with
// its outline, an alpha-tested one and additional lights (point and spot).
void AddVariety() {
  auto* cube = gfx::Assets::Adopt(gfx::primitives::Cube(1.0f));
  struct Item {
    const char* name;
    const char* shader;
    int queue;
    bool blend;
    glm::vec3 position;
  } items[] = {{"Glass", "TQ/Scene/Unlit", 3000, true, {0.0f, 0.8f, -1.5f}},
               {"Hero", "TQ/Character/Toon", 2000, false, {-0.4f, 0.5f, -2.5f}},
               {"Leaves", "TQ/Scene/Unlit", 2450, false, {1.6f, 0.5f, -2.0f}}};
  for (const Item& item : items) {
    auto* m = gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find(item.shader)));
    m->SetColor("_BaseColor", {0.3f, 0.8f, 0.5f, 0.5f});
    if (item.blend) {
      m->SetFloat("_SrcBlend", static_cast<float>(gfx::BlendMode::SrcAlpha));
      m->SetFloat("_DstBlend", static_cast<float>(gfx::BlendMode::OneMinusSrcAlpha));
      m->SetFloat("_ZWrite", 0.0f);
    }
    m->SetRenderQueue(item.queue);
    render::Shape(item.name, cube, m, item.position, glm::vec3(0.6f));
  }
  const gfx::LightType kinds[] = {gfx::LightType::Point, gfx::LightType::Spot};
  for (int i = 0; i < 2; ++i) {
    auto* light =
        render::AddLight("Lamp", kinds[i], {i ? 1.5f : -1.5f, 1.5f, -1.0f}, {0.0f, -1.0f, 0.0f});
    light->range = 6.0f;
    light->color = {1.0f, 0.6f, 0.3f, 1.0f};
  }
}

// A fresh world on the headless device with the shipped pipeline installed, 30 frames a second.
class SteadyFrame : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(gfx::Device::Start({kWidth, kHeight}, &error)) << error;
    gfx::Device::SetScreenSize(kWidth, kHeight);
    engine::EngineLog::SetConsole(false);
    engine::FrameLoop::ResetWorld();
    gfx::RenderSettings::Reset();
    ASSERT_TRUE(render::InstallPipeline(kSettings, &error)) << error;
    engine::FrameLoop::UseFixedStep(1.0 / 30.0);
    engine::FrameLoop::SetRenderHook(gfx::RenderFrame);
  }
  void TearDown() override {
    bench_support::SetAllocationHook(nullptr);
    engine::FrameLoop::SetRenderHook(nullptr);
    render::UninstallPipeline();
    engine::FrameLoop::ResetWorld();
    gfx::RenderSettings::Reset();
    widgets::kit::AssetSource::ClearFolders();
    gfx::Device::SetScreenSize(64, 64);
    engine::EngineLog::SetConsole(true);
  }

  // Settles, then counts the allocations of kCountedFrames whole frames (updates, the render
  // call with the UI, the GUI pass); at least `minimumDraws` draws must have run in them.
  void ExpectNoAllocations(const std::string& what, long minimumDraws) {
    engine::FrameLoop::RunFrames(kSettleFrames);
    void* warm[4];
    backtrace(warm, 4);  // loads the unwinder now, not inside a counted frame
    stacks = Stacks();
    gfx::Stats::Reset();
    bench_support::SetAllocationHook(RecordStack);
    engine::FrameLoop::RunFrames(kCountedFrames);
    bench_support::SetAllocationHook(nullptr);
    RecordProperty("driver_allocations", stacks.driver);
    EXPECT_GE(gfx::Stats::current().draws, minimumDraws) << what << ": frames that drew little";
    EXPECT_EQ(stacks.ours, 0) << what << ": " << stacks.ours << " allocations in " << kCountedFrames
                              << " frames; the first ones:\n"
                              << DescribeStacks();
  }
};

class SteadySampleFrame : public SteadyFrame, public ::testing::WithParamInterface<bool> {};

TEST_P(SteadySampleFrame, GameSceneWithUiAllocatesNothing) {
  const bool post = GetParam();
  render::InstalledPipelineAsset()->noPostEffect = !post;
  player::BuildSampleScene();
  AddVariety();
  BuildPanel();
  // The scene's meshes, its shadows and the panel's batches in every frame.
  ExpectNoAllocations(post ? "post-processing on" : "post-processing off", kCountedFrames * 8);

  // Those frames drew what a game frame draws (the outline with post-processing on only).
  gfx::Trace::Enable(true);
  gfx::Trace::Clear();
  engine::FrameLoop::RunFrame();
  std::set<std::string> drawn;
  for (const gfx::TraceEvent& e : gfx::Trace::OfKind(gfx::TraceKind::Draw))
    drawn.insert(e.detail + ": " + e.what);
  gfx::Trace::Enable(false);
  gfx::Trace::Clear();
  std::vector<std::string> expected = {
      "Glass: TQ/Scene/Unlit/DefaultUnlit", "Hero: TQ/Character/Toon/ForwardLit",
      "Leaves: TQ/Scene/Unlit/DefaultUnlit", "Hero: TQ/Character/Toon/ShadowCaster",
      "_UIDrawCall: Unlit/Transparent Colored/UI"};
  if (post) expected.push_back("Hero: TQ/Character/Toon/ToonOutline");
  for (const std::string& draw : expected) EXPECT_TRUE(drawn.count(draw)) << "not drawn: " << draw;
}

INSTANTIATE_TEST_SUITE_P(PostProcessing, SteadySampleFrame, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "On" : "Off"; });

// A render call with the cameras given (offscreen shots, tools) takes them as they stand.
TEST_F(SteadyFrame, RenderCamerasWithOneCameraAllocatesNothing) {
  player::BuildSampleScene();
  gfx::Camera* camera = gfx::Camera::main();
  ASSERT_NE(camera, nullptr);
  engine::FrameLoop::SetRenderHook([camera] { gfx::RenderCameras({&camera, 1}); });
  ExpectNoAllocations("RenderCameras", kCountedFrames * 4);
}

// The interface alone, drawn by the engine's own renderer when no pipeline is installed.
TEST_F(SteadyFrame, PanelThroughTheBuiltInRendererAllocatesNothing) {
  render::UninstallPipeline();
  BuildPanel();
  ExpectNoAllocations("built-in renderer", kCountedFrames);
}

}  // namespace
