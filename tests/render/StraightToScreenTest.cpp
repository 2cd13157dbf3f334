// A call whose image nothing reads before it is shown draws straight into the camera's target:
// no camera targets, no blit at the frame end, the same picture.
#include <algorithm>
#include <functional>

#include "PipelineTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Pipeline.h"
#include "render/CameraPostProcess.h"
#include "render/KeywordIds.h"
#include "render/TQPipelineEffectProfile.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;
using render::KeywordIds;

// Starts from an asset on which nothing asks for the image, so that a test can add a single reader
// and see the effect of that alone.
class StraightToScreen : public PipelineTest {
 protected:
  // The base goes first, so nothing it writes to the asset can undo these settings.
  void SetUp() override {
    PipelineTest::SetUp();
    NothingReadsTheImage(asset());
  }
  // Takes the asset as a parameter and is kept apart from SetUp() because the picture test applies
  // it again after a reset.
  static void NothingReadsTheImage(render::TQRenderPipelineAsset& a) {
    a.generateOpaqueTexture = false;
    a.generateDepthTexture = false;
    a.effectSetting = nullptr;
  }
  // A scene camera with an opaque and a blended square, and an interface camera over it.
  void Scene() {
    // The layer masks keep the cameras apart: the panel is on the UI layer, which this camera
    // leaves out.
    scene = AddCamera("scene", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
    scene->SetBackgroundColor({0.1f, 0.2f, 0.3f, 1});
    AddQuad("opaque", Unlit({0.8f, 0.4f, 0.1f, 1}, 2000), {0, 0, 5}, 3.0f);
    // Blended at half alpha over the opaque square, so its colour depends on what the target
    // already holds.
    AddQuad("glass", Unlit({0.2f, 0.9f, 0.4f, 0.5f}, 3000, true), {0.5f, 0.5f, 4}, 1.5f);
    // Clears depth only, so the scene's colours stay beneath the panel.
    ui = AddCamera("ui", 1, CameraClearFlags::Depth, KeywordIds::Get().uiLayer);
    AddQuad("panel", Unlit({0.9f, 0.9f, 0.2f, 1}, 3000), {-1.2f, -1.2f, 5}, 1.0f,
            engine::LayerNames::NameToLayer("UI"));
  }
  // Looks through the whole trace held at the moment, so a test that renders twice has to clear it
  // in between.
  static bool DrewIntoCameraTargets() {
    auto gets = Events(gfx::TraceKind::GetTemporary);
    return std::find(gets.begin(), gets.end(), "_ColorTarget0") != gets.end();
  }
  static int BlitsToTheScreen() {
    int n = 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
      n += e.detail.rfind("CameraTarget", 0) == 0 ? 1 : 0;
    return n;
  }

 public:
  static gfx::Color Opaque(gfx::Color c) {
    c.a = 1.0f;
    return c;
  }
  // Set by Scene() and null before it. Public because the case lambdas below, which are not
  // members, reach through the fixture to a camera.
  gfx::Camera* scene = nullptr;
  gfx::Camera* ui = nullptr;
};

// Renders one scene twice, first through the targets as the reference and then without them, and
// compares the two pictures.
TEST_F(StraightToScreen, DrawsThePictureOfTheTargetsWithoutThem) {
  for (bool noPostEffect : {false, true}) {
    asset().noPostEffect = noPostEffect;
    Scene();
    asset().generateOpaqueTexture = true;  // a copy keeps the targets
    Render();
    // Without this the test could compare two straight renders and prove nothing.
    ASSERT_TRUE(DrewIntoCameraTargets());
    // Copied now, since the next Render() draws over the screen.
    const gfx::Image throughTargets = Screen();

    asset().generateOpaqueTexture = false;
    // Drops the first render's events, whose _ColorTarget0 would otherwise be found again.
    gfx::Trace::Clear();
    Render();
    EXPECT_FALSE(DrewIntoCameraTargets()) << "noPostEffect " << noPostEffect << "\n"
                                          << gfx::Trace::Dump();
    EXPECT_EQ(BlitsToTheScreen(), 0) << "noPostEffect " << noPostEffect;
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
    const gfx::Image straight = Screen();
    // Samples every seventh pixel in both directions.
    for (int y = 0; y < kScreen; y += 7)
      for (int x = 0; x < kScreen; x += 7)
        // Alpha is left out: the intermediate has none, and the screen's is never shown.
        ASSERT_TRUE(ColorNear(Opaque(Pixel(straight, x, y)), Opaque(Pixel(throughTargets, x, y))))
            << "noPostEffect " << noPostEffect << ", pixel " << x << ", " << y;
    // The next round starts afresh: the reset asset needs its readers switched off again, and the
    // emptied world lets Scene() add its objects without doubling them.
    ResetAsset();
    NothingReadsTheImage(asset());
    engine::FrameLoop::ResetWorld();
  }
}

// The name doubles as the gtest case name, so it may hold only letters, digits and underscores and
// must be unique. The change gets the fixture too, for cases that need a camera or a profile.
struct KeepsCase {
  const char* name;
  std::function<void(StraightToScreen&, render::TQRenderPipelineAsset&)> change;
};

// WithParamInterface rather than TestWithParam, because the fixture already derives from gtest's
// Test and a second such base would be ambiguous.
class WhatKeepsTheTargets : public StraightToScreen,
                            public ::testing::WithParamInterface<KeepsCase> {};

// The scene is built before the change is applied, as a change may touch its cameras.
TEST_P(WhatKeepsTheTargets, TheSceneIsDrawnIntoTheTargets) {
  Scene();
  GetParam().change(*this, asset());
  Render();
  EXPECT_TRUE(DrewIntoCameraTargets()) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Reads, WhatKeepsTheTargets,
    ::testing::Values(
        KeepsCase{"the_depth_copy",
                  [](auto&, render::TQRenderPipelineAsset& a) { a.generateDepthTexture = true; }},
        KeepsCase{"a_profile",
                  [](StraightToScreen& t, render::TQRenderPipelineAsset& a) {
                    a.effectSetting = t.OwnProfile("p");
                  }},
        KeepsCase{"a_render_scale",
                  [](auto&, render::TQRenderPipelineAsset& a) { a.renderScale = 0.5f; }},
        KeepsCase{"multisampling",
                  [](auto&, render::TQRenderPipelineAsset& a) {
                    a.msaaQuality = render::MsaaQuality::_4x;
                  }},
        KeepsCase{"the_final_lookup_table",
                  [](auto&, render::TQRenderPipelineAsset& a) {
                    a.HasColorCorrectionForUIAndScene = true;
                  }},
        KeepsCase{
            "the_3D_scene_blur",
            [](auto&, render::TQRenderPipelineAsset& a) { a.blur3DSceneSetting.enabled = true; }},
        // A later camera that draws on the same targets post-processes what is in them.
        KeepsCase{"a_later_camera_with_a_profile_of_its_own",
                  [](StraightToScreen& t, render::TQRenderPipelineAsset&) {
                    // -1 sets all mask bits, so this camera draws the scene's layers too.
                    t.ui->SetCullingMask(-1);
                    auto* cpp = t.ui->sceneObject()->AddComponent<render::CameraPostProcess>();
                    cpp->profile = t.OwnProfile("own");
                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
