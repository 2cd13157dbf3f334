/*
 * Follows the pipeline's temporary render targets through a frame: which are taken, in what order
 * and size, how full-screen blits swap them, and that none stay live once Render returns, even
 * after a pass throws. The tests read get and release events from the trace, the pool's statistics
 * and the screen. To act inside a frame, some register a lambda under a pass name with ScopedPass,
 * and they do so before ResetAsset and Render.
 */
#include <algorithm>
#include <stdexcept>

#include "PipelineTestSupport.h"
#include "TestPasses.h"
#include "platform/gfx/Pipeline.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/TQPipelineEffectProfile.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;
using render::KeywordIds;

int CountOf(const std::vector<std::string>& v, const std::string& what) {
  return static_cast<int>(std::count(v.begin(), v.end(), what));
}

using CameraTargets = PipelineTest;

// Compares the whole list, so an extra target, a missing one or a changed order fails. The render
// scale test picks targets by their index in this order.
TEST_F(CameraTargets, OneBaseCameraAllocatesItsTargetsAndTheFrameEndReleasesAll) {
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor);
  Render({c});
  auto gets = Events(gfx::TraceKind::GetTemporary);
  EXPECT_EQ(gets, (std::vector<std::string>{"_ColorTarget0", "_DepthTarget", "_CameraDepthTexture",
                                            "_CameraOpaqueTexture"}))
      << gfx::Trace::Dump();
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
  auto blits = gfx::Trace::OfKind(gfx::TraceKind::Blit);
  // Calling back() on an empty vector is undefined, so the test has to stop here instead of going
  // on.
  ASSERT_FALSE(blits.empty());
  EXPECT_EQ(blits.back().what, "_ColorTarget0");
  EXPECT_EQ(blits.back().detail.rfind("CameraTarget", 0), 0u) << "the frame end shows the image";
}

TEST_F(CameraTargets, TheTargetDescriptorFollowsTheRenderScale) {
  asset().renderScale = 0.5f;
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  Render({c});
  // Passing false yields text that starts with the size instead of the name. The 64 pixel screen
  // at scale 0.5 gives 32 for the colour target, index 0, and the opaque copy, index 3, halves
  // that to 16.
  auto sizes = Events(gfx::TraceKind::GetTemporary, false);
  ASSERT_GE(sizes.size(), 4u);
  EXPECT_EQ(sizes[0].rfind("32x32", 0), 0u) << sizes[0];
  EXPECT_EQ(sizes[3].rfind("16x16", 0), 0u) << "the opaque copy is down-sampled: " << sizes[3];
}

// Each base camera takes a fresh colour and depth target under the same names, hence two gets of
// each, while the opaque copy is taken once and reused.
TEST_F(CameraTargets, ASecondBaseCameraReleasesTheFirstsTargetsBeforeMakingItsOwn) {
  gfx::Camera* a = AddCamera("a", 0, CameraClearFlags::SolidColor);
  gfx::Camera* b = AddCamera("b", 1, CameraClearFlags::SolidColor);
  Render({a, b});
  auto gets = Events(gfx::TraceKind::GetTemporary);
  auto releases = Events(gfx::TraceKind::ReleaseTemporary);
  EXPECT_EQ(CountOf(gets, "_ColorTarget0"), 2);
  EXPECT_EQ(CountOf(gets, "_DepthTarget"), 2);
  EXPECT_EQ(CountOf(releases, "_ColorTarget0"), 2);
  EXPECT_EQ(CountOf(gets, "_CameraOpaqueTexture"), 1) << "later cameras copy into the same target";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(CameraTargets, TwoFullScreenBlitsAllocateTheBackupOnceAndPingPong) {
  // Declared before the pass so that it outlives the lambda, which holds a reference to it.
  std::vector<int> ids;
  ScopedPass pass("DrawBloomPass", MakeLambda([&ids](LambdaPass& p, render::ContextStatus& s) {
                    auto* r = p.owner();
                    // Records the colour target before, between and after the blits. Each blit
                    // makes the other handle current, so the ids run first handle, backup, first
                    // handle.
                    ids.push_back(r->colorTarget().id());
                    r->FullScreenBlit(s, nullptr, 0, gfx::RenderBufferLoadAction::Load,
                                      gfx::RenderBufferStoreAction::Store);
                    ids.push_back(r->colorTarget().id());
                    r->FullScreenBlit(s, nullptr, 0, gfx::RenderBufferLoadAction::Load,
                                      gfx::RenderBufferStoreAction::Store);
                    ids.push_back(r->colorTarget().id());
                  }));
  ResetAsset();
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  Render({c});
  EXPECT_EQ(CountOf(Events(gfx::TraceKind::GetTemporary), "_BackupTarget"), 1);
  // Guards the indexing below and shows that the pass ran exactly once, as a second run would
  // leave six ids.
  ASSERT_EQ(ids.size(), 3u);
  EXPECT_EQ(ids[1], KeywordIds::Get()._BackupTarget);
  EXPECT_EQ(ids[2], ids[0]) << "the second blit brings the first handle back";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(CameraTargets, RenderTextureAndScreenCamerasInOneCallLeakNothingOverManyFrames) {
  gfx::RenderTexture target(
      gfx::RenderTextureDescriptor(16, 16, gfx::RenderTextureFormat::ARGB32, 24), "rt");
  gfx::Camera* rt = AddCamera("rt", -5, CameraClearFlags::SolidColor);
  rt->SetTargetTexture(&target);
  gfx::Camera* a = AddCamera("a", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  gfx::Camera* b = AddCamera("b", 1, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  gfx::Camera* ui = AddCamera("ui", 2, CameraClearFlags::Depth, KeywordIds::Get().uiLayer);
  AddQuad("q", Unlit({1, 0, 0, 1}, 2000), {0, 0, 5});
  int created = -1;
  for (int frame = 0; frame < 100; ++frame) {
    gfx::Trace::Clear();
    Render({rt, a, b, ui});
    ASSERT_EQ(gfx::TemporaryPool::stats().live, 0) << "frame " << frame;
    // Frames 0 to 2 may still create textures, and the total after frame 2 is the baseline. From
    // frame 3 on, requests must be met by reuse, so a target lost per frame would show as a rising
    // count.
    if (frame == 2) created = gfx::TemporaryPool::stats().created;
    if (frame > 2) {
      ASSERT_EQ(gfx::TemporaryPool::stats().created, created) << "frame " << frame;
    }
  }
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 32, 32), {1, 0, 0, 1})) << "the screen cameras still show";
}

// --- Failures and the frame end ---------------------------------------------------------------

TEST_F(CameraTargets, AFailingPassCostsItsCameraNotTheFrame) {
  // Throws after the blit, when the colour target has already moved to its other handle. The frame
  // end must then show the handle that is current and release both.
  ScopedPass pass("DrawColorAdjustPass", MakeLambda([](LambdaPass& p, render::ContextStatus& s) {
                    p.owner()->FullScreenBlit(s, nullptr, 0, gfx::RenderBufferLoadAction::Load,
                                              gfx::RenderBufferStoreAction::Store);
                    throw std::runtime_error("boom");
                  }));
  ResetAsset();
  LogCapture log;
  gfx::Camera* c = AddCamera("broken", 0, CameraClearFlags::SolidColor);
  AddQuad("q", Unlit({0, 1, 0, 1}, 2000), {0, 0, 5});
  Render({c});
  EXPECT_EQ(log.Count("Rendering camera \"broken\" failed: boom"), 1) << log.Dump();
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "the frame end released the targets";
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 32, 32), {0, 1, 0, 1})) << "the frame reached the screen";
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 2, 2), {0, 0, 0, 1}));
  gfx::Trace::Clear();
  // The pass is still registered, so this frame fails in the same way and has to release its
  // targets again.
  Render({c});
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "the next frame starts clean";
}

TEST_F(CameraTargets, ABaseCameraWithoutProfileStillReachesTheScreenUnderAnOverlay) {
  ASSERT_FALSE(asset().effectSetting);
  gfx::Camera* scene =
      AddCamera("scene", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  // Clears depth only, so the scene camera's image has to survive beneath the UI.
  gfx::Camera* ui = AddCamera("ui", 1, CameraClearFlags::Depth, KeywordIds::Get().uiLayer);
  AddQuad("scene quad", Unlit({1, 0, 0, 1}, 2000), {0, 0, 5}, 2.0f);
  AddQuad("ui quad", Unlit({0, 0, 1, 1}, 3000), {1.5f, 0, 5}, 1.0f,
          engine::LayerNames::NameToLayer("UI"));
  Render({scene, ui});
  gfx::Image screen = Screen();
  EXPECT_TRUE(ColorNear(Pixel(screen, 32, 32), {1, 0, 0, 1})) << "the 3D image";
  EXPECT_TRUE(ColorNear(Pixel(screen, 2, 2), {0, 0, 0, 1}));
  // 1.5 / 2.887 * 32 is 16.6, which puts the middle of the UI quad near column 49.
  EXPECT_TRUE(ColorNear(Pixel(screen, 49, 32), {0, 0, 1, 1})) << "the UI on top";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST_F(CameraTargets, AnImageTheCompositePutOnTheScreenIsNotOverwrittenByTheFrameEnd) {
  gfx::Material* tint = Unlit({1, 0, 1, 1}, 2000);
  // Draws magenta straight to the screen and leaves the pipeline's colour target as it was, with
  // the green quad on black. If the frame end copied that target over, the centre would turn green
  // and the corner black, so both are sampled.
  ScopedPass pass("UberPass", MakeLambda([tint](LambdaPass& p, render::ContextStatus&) {
                    p.Blit(p.owner()->colorTarget().Identifier(),
                           gfx::BuiltinRenderTextureType::CameraTarget, tint, 0);
                  }));
  ResetAsset();
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  AddQuad("q", Unlit({0, 1, 0, 1}, 2000), {0, 0, 5});
  Render({c});
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 32, 32), {1, 0, 1, 1})) << gfx::Trace::Dump();
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 2, 2), {1, 0, 1, 1}));
}

}  // namespace
