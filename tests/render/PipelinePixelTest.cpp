/*
 * Renders small scenes through the pipeline and checks which pass drew a named object or ran an
 * injected buffer, and what colour or depth came out. After Render, a test reads the trace, which
 * ByPass turns into a map from name to pass for PassesOf to query, and pixels read back from the
 * screen or a copy. The trace grows until it is cleared, so tests that render twice clear it in
 * between. Sample positions assume a 64 by 64 screen where one unit at distance 5 covers about 11
 * pixels.
 */
#include <algorithm>
#include <glm/gtc/matrix_transform.hpp>
#include <map>

#include "PipelineTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/KeywordIds.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;
using render::CameraCommandBufferEvent;
using render::CommandBufferEventType;
using render::KeywordIds;

// Each draw (or executed buffer) of the trace with the pass that was running it.
std::multimap<std::string, std::string> ByPass(gfx::TraceKind kind) {
  // The current pass is carried along the walk, so events must be read in recorded order. Markers
  // are not treated as nested: the first end marker returns to the outside label.
  std::multimap<std::string, std::string> out;  // object or buffer -> pass
  std::string pass = "(outside passes)";
  for (const auto& e : gfx::Trace::events()) {
    if (e.kind == gfx::TraceKind::Sample) {
      // With position 0, rfind can match only at the start, so this is a prefix test; substr(6)
      // drops "begin " itself.
      if (e.what.rfind("begin ", 0) == 0) pass = e.what.substr(6);
      if (e.what.rfind("end ", 0) == 0) pass = "(outside passes)";
    }
    // Something that ran outside a pass still gets an entry, so an empty result later means that
    // it did not run at all.
    if (e.kind == kind) out.emplace(kind == gfx::TraceKind::Draw ? e.detail : e.what, pass);
  }
  return out;
}

// A multimap keeps equal keys in insertion order, so the list follows the trace and can be
// compared with an ordered expectation. An absent key gives an empty list.
std::vector<std::string> PassesOf(const std::multimap<std::string, std::string>& m,
                                  const std::string& key) {
  std::vector<std::string> out;
  auto [lo, hi] = m.equal_range(key);
  for (auto it = lo; it != hi; ++it) out.push_back(it->second);
  return out;
}

// Registered for the life of the scope, under one stage.
class ScopedInjection {
 public:
  ScopedInjection(const std::string& name, CommandBufferEventType stage) : stage_(stage) {
    buffer_ = CameraCommandBufferEvent::AddCommandBuffer(name, stage);
  }
  // Removal takes the stage used at registration, which is why stage_ is kept. It also runs when a
  // failed ASSERT leaves the test early.
  ~ScopedInjection() { CameraCommandBufferEvent::RemoveCommandBuffer(buffer_, stage_); }
  gfx::CommandBuffer& operator*() { return *buffer_; }
  gfx::CommandBuffer* operator->() { return buffer_; }

 private:
  gfx::CommandBuffer* buffer_;
  CommandBufferEventType stage_;
};

using ScenePasses = PipelineTest;

// The passes are those expected to draw the quad, in order; an empty list means that none may draw
// it.
struct QueueCase {
  int queue;
  int layer;
  std::vector<std::string> passes;
};

// Probes both sides of each border, 2299 and 2300, then 2699 and 2700, so moving a limit by one
// breaks a row. The UI row uses queue 3000, inside the transparent range, to show that the layer
// takes precedence.
TEST_F(ScenePasses, EachQueueRangeIsDrawnByItsPass) {
  const int ui = engine::LayerNames::NameToLayer("UI");
  const std::vector<QueueCase> cases = {
      {2299, 0, {"DrawOpaquePass"}},
      {2300, 0, {"BeforeTransParentPass"}},
      {2450, 0, {"BeforeTransParentPass"}},
      {2699, 0, {"BeforeTransParentPass"}},
      {2700, 0, {"DrawTransparentPass"}},
      {5000, 0, {"DrawTransparentPass"}},
      // HUD and Particle are not defined: both are bit 31, which the cut-out pass leaves out.
      {2450, 31, {}},
      {3000, ui, {"DrawOnlyUIPass"}},
  };
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor);
  for (std::size_t i = 0; i < cases.size(); ++i)
    AddQuad("q" + std::to_string(i), Unlit({1, 1, 1, 1}, cases[i].queue), {-3.0f + i * 0.8f, 0, 5},
            0.5f, cases[i].layer);
  Render({c});
  auto draws = ByPass(gfx::TraceKind::Draw);
  for (std::size_t i = 0; i < cases.size(); ++i)
    EXPECT_EQ(PassesOf(draws, "q" + std::to_string(i)), cases[i].passes)
        << "queue " << cases[i].queue << " on layer " << cases[i].layer;
}

TEST_F(ScenePasses, OpaqueCutOutAndTransparentComposeInOrder) {
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  AddQuad("opaque", Unlit({1, 0, 0, 1}, 2000), {0, 0, 6}, 4.0f);
  gfx::Material* hole = Unlit({0, 1, 0, 0.2f}, 2450);
  hole->EnableKeyword("_ALPHATEST_ON");
  AddQuad("cut away", hole, {-1.2f, 0, 5}, 1.0f);
  AddQuad("cut kept", Unlit({0, 1, 0, 1}, 2450), {1.2f, 0, 5}, 1.0f);
  AddQuad("glass in front", Unlit({0, 0, 1, 0.5f}, 3000, true), {0, 1.2f, 5}, 1.0f);
  // At distance 7 this pane lies behind the red quad at 6, and it stays hidden only if transparent
  // drawing tests against the depth left by the opaque pass.
  AddQuad("glass behind", Unlit({0, 0, 1, 0.5f}, 3000, true), {0, -1.2f, 7}, 1.0f);
  Render({c});
  gfx::Image s = Screen();
  // 1.2 / 2.887 * 32 is 13.3, where 2.887 is half the height seen at distance 5 and 32 is half the
  // screen. At distance 7 the same offset shrinks to about 9.5 pixels, so the last check samples
  // 11 below the centre instead.
  const int d = 13;  // pixels per 1.2 units at a distance of 5
  EXPECT_TRUE(ColorNear(Pixel(s, 32, 32), {1, 0, 0, 1})) << "opaque";
  EXPECT_TRUE(ColorNear(Pixel(s, 32 - d, 32), {1, 0, 0, 1})) << "alpha-tested away";
  EXPECT_TRUE(ColorNear(Pixel(s, 32 + d, 32), {0, 1, 0, 1})) << "alpha-tested kept";
  EXPECT_TRUE(ColorNear(Pixel(s, 32, 32 + d), {0.5f, 0, 0.5f, 1}, 3.0f / 255)) << "blended over";
  EXPECT_TRUE(ColorNear(Pixel(s, 32, 32 - 11), {1, 0, 0, 1})) << "hidden by the opaque depth";
}

// The pipeline's own textures are temporaries released by the frame end, so an injected buffer
// copies them out during the frame. Both destinations are declared outside the inner scope because
// they must outlive the registered buffer that writes to them.
TEST_F(ScenePasses, TheCopiesHoldTheScene) {
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  AddQuad("q", Unlit({1, 0.5f, 0, 1}, 2000), {0, 0, 5}, 2.0f);
  gfx::RenderTexture colorCopy(
      gfx::RenderTextureDescriptor(32, 32, gfx::RenderTextureFormat::ARGB32), "colour copy");
  // A float format is needed for the tolerances below; an 8-bit channel has steps of about 0.004.
  gfx::RenderTexture depthCopy(
      gfx::RenderTextureDescriptor(64, 64, gfx::RenderTextureFormat::ARGBFloat), "depth copy");
  {
    ScopedInjection grab("grab copies", CommandBufferEventType::TransParent);
    grab->Blit(gfx::RenderTargetIdentifier("_CameraOpaqueTexture"), &colorCopy);
    grab->Blit(gfx::RenderTargetIdentifier("_CameraDepthTexture"), &depthCopy);
    AddQuad("glass", Unlit({0, 0, 1, 0.5f}, 3000, true), {0, 0, 4}, 1.0f);  // draws the pass
    Render({c});
  }
  gfx::Image color = gfx::Device::ReadPixels(&colorCopy);
  // With the glass blended in, the centre would read (0.5, 0.25, 0.5) instead.
  EXPECT_TRUE(ColorNear(PipelineTest::Pixel(color, 16, 16), {1, 0.5f, 0, 1}, 3.0f / 255))
      << "the half-size colour copy holds the opaque scene, without the glass";
  EXPECT_TRUE(ColorNear(PipelineTest::Pixel(color, 1, 1), {0, 0, 0, 1}));

  gfx::FloatImage depth = gfx::Device::ReadPixelsFloat(&depthCopy);
  // View space looks along negative z, hence -5 for a quad at distance 5. Dividing by w gives a
  // depth from -1 to 1, which the next line maps to the 0 to 1 range of the texture.
  glm::vec4 clip = c->projectionMatrix() * glm::vec4(0, 0, -5, 1);
  const float expected = clip.z / clip.w * 0.5f + 0.5f;
  EXPECT_NEAR(depth.At(32, 32)[0], expected, 1e-4f) << "the quad's depth";
  EXPECT_NEAR(depth.At(1, 1)[0], 1.0f, 1e-6f) << "the cleared far depth";
  EXPECT_FALSE(gfx::Shader::IsKeywordEnabled("LOW_PRECISION_RT"));
}

TEST_F(ScenePasses, WithoutADepthCopyTheShadersAreToldLowPrecision) {
  asset().generateDepthTexture = false;
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  Render({c});
  EXPECT_TRUE(gfx::Shader::IsKeywordEnabled("LOW_PRECISION_RT"));
  auto gets = Events(gfx::TraceKind::GetTemporary);
  EXPECT_EQ(std::count(gets.begin(), gets.end(), "_CameraDepthTexture"), 0);
  // The keyword is still on after the render, so the test switches it off itself rather than leave
  // it for the next one.
  gfx::Shader::DisableKeyword("LOW_PRECISION_RT");
}

TEST_F(ScenePasses, InjectedBuffersRunAtTheirStages) {
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor);
  struct Stage {
    const char* name;
    CommandBufferEventType type;
    gfx::Color color;
    float x;
    std::vector<std::string> passes;  // where its buffer ran
  };
  const std::vector<Stage> stages = {
      {"after opaque",
       CommandBufferEventType::AfterOpaque,
       {1, 0, 0, 1},
       -1.5f,
       {"DrawAfterOpaquePass"}},
      {"before transparent",
       CommandBufferEventType::BeforeTransParent,
       {0, 1, 0, 1},
       -0.5f,
       {"BeforeTransParentPass"}},
      {"transparent",
       CommandBufferEventType::TransParent,
       {0, 0, 1, 1},
       0.5f,
       {"DrawTransparentPass"}},
      {"before ui", CommandBufferEventType::BeforeUI, {1, 1, 0, 1}, 1.5f, {}},
  };
  // Held through pointers because a growing vector of plain objects would copy them and destroy
  // the old ones, and that destructor unregisters the buffer.
  std::vector<std::unique_ptr<ScopedInjection>> injected;
  for (const Stage& s : stages) {
    injected.push_back(std::make_unique<ScopedInjection>(s.name, s.type));
    (*injected.back())
        ->DrawMesh(quadMesh(), glm::translate(glm::mat4(1.0f), {s.x, 0, 5}), Unlit(s.color, 2000),
                   0, 0);
  }
  // The transparent stage runs only when the pass draws; a glass pane off to the side.
  AddQuad("glass", Unlit({1, 1, 1, 0.5f}, 3000, true), {0, 2, 5}, 0.5f);
  Render({c});
  auto runs = ByPass(gfx::TraceKind::ExecuteBuffer);
  gfx::Image screen = Screen();
  for (const Stage& s : stages) {
    EXPECT_EQ(PassesOf(runs, s.name), s.passes) << s.name;
    const int x = 32 + static_cast<int>(s.x / 2.887f * 32);
    // An empty pass list means that the buffer must not run, so the clear colour has to show at
    // its place.
    const gfx::Color expected = s.passes.empty() ? gfx::Color(0, 0, 0, 1) : s.color;
    EXPECT_TRUE(ColorNear(Pixel(screen, x, 32), expected)) << s.name;
  }
  // Without this the count below would include the first frame's run and give 2.
  gfx::Trace::Clear();
  Render({c});
  EXPECT_EQ(PassesOf(ByPass(gfx::TraceKind::ExecuteBuffer), "after opaque").size(), 1u)
      << "a registered buffer runs again every frame";
}

// The scene quad shares queue 3000 with one of the UI quads, so only the layer can separate them.
// Each camera must draw its own side and leave out the other.
TEST_F(ScenePasses, TheUILayerIsDrawnOnlyByTheUIPass) {
  const int ui = engine::LayerNames::NameToLayer("UI");
  AddQuad("ui opaque", Unlit({0, 1, 0, 1}, 1000), {-1, 0, 5}, 1.0f, ui);
  AddQuad("ui", Unlit({0, 0, 1, 1}, 3000), {1, 0, 5}, 1.0f, ui);
  AddQuad("scene", Unlit({1, 0, 0, 1}, 3000), {0, 1.5f, 5}, 1.0f);
  gfx::Camera* uiCamera =
      AddCamera("ui camera", 0, CameraClearFlags::SolidColor, KeywordIds::Get().uiLayer);
  Render({uiCamera});
  auto draws = ByPass(gfx::TraceKind::Draw);
  EXPECT_EQ(PassesOf(draws, "ui"), std::vector<std::string>{"DrawOnlyUIPass"});
  EXPECT_EQ(PassesOf(draws, "ui opaque"), std::vector<std::string>{"DrawOnlyUIPass"})
      << "any queue of the UI layer";
  EXPECT_TRUE(PassesOf(draws, "scene").empty());
  gfx::Image s = Screen();
  EXPECT_TRUE(ColorNear(Pixel(s, 32 + 11, 32), {0, 0, 1, 1}));
  // 1.5 units up is 16.6 pixels, so this samples the middle of the scene quad, where black shows
  // that it was not drawn.
  EXPECT_TRUE(ColorNear(Pixel(s, 32, 32 + 17), {0, 0, 0, 1}));

  gfx::Trace::Clear();
  gfx::Camera* sceneCamera =
      AddCamera("scene camera", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  uiCamera->SetEnabled(false);
  Render({sceneCamera});
  draws = ByPass(gfx::TraceKind::Draw);
  EXPECT_TRUE(PassesOf(draws, "ui").empty());
  EXPECT_EQ(PassesOf(draws, "scene"), std::vector<std::string>{"DrawTransparentPass"});
}

// The second render flips both switches, from a sky-box clear without dynamic sky to a plain clear
// with it. The clouds must then appear without the sky box, so they depend on the asset setting
// and not on the clear flags.
TEST_F(ScenePasses, SkyOutlineAndClouds) {
  auto sky = std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Sky/Procedural"), "sky");
  gfx::RenderSettings::SetSkybox(Own(std::move(sky)));
  auto toon = std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Character/Toon"), "toon");
  AddQuad("character", Own(std::move(toon)), {0, 0, 5}, 1.0f);
  auto clouds = std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Sky/DiyCloud"), "clouds");
  AddQuad("cloud layer", Own(std::move(clouds)), {0, 0, 50}, 40.0f);
  gfx::Camera* sky1 =
      AddCamera("sky camera", 0, CameraClearFlags::Skybox, KeywordIds::Get().exceptUILayer);
  // Gives the later checks a known value and keeps the cloud layer, at distance 50, within range.
  sky1->SetFarClipPlane(100.0f);

  Render({sky1});
  auto draws = ByPass(gfx::TraceKind::Draw);
  EXPECT_EQ(Events(gfx::TraceKind::Skybox).size(), 1u);
  EXPECT_EQ(PassesOf(draws, "character"),
            (std::vector<std::string>{"DrawOpaquePass", "DrawOutlinePass"}));
  EXPECT_TRUE(PassesOf(draws, "cloud layer").empty()) << "dynamic sky off";
  EXPECT_FLOAT_EQ(sky1->farClipPlane(), 100.0f);
  gfx::Image s = Screen();
  EXPECT_GT(Pixel(s, 32, 60).b, Pixel(s, 32, 60).r) << "sky above";

  asset().dynamicSkyEnabled = true;
  sky1->SetClearFlags(CameraClearFlags::SolidColor);
  gfx::Trace::Clear();
  Render({sky1});
  draws = ByPass(gfx::TraceKind::Draw);
  EXPECT_TRUE(Events(gfx::TraceKind::Skybox).empty()) << "no sky without the sky-box clear";
  EXPECT_EQ(PassesOf(draws, "cloud layer"), std::vector<std::string>{"DrawDiyCloudPass"});
  EXPECT_FLOAT_EQ(sky1->farClipPlane(), 100.0f) << "the far plane comes back";
}

}  // namespace
