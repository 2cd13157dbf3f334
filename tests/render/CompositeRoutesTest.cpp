// The frame end against the final composite's three outputs: the camera's own target, the colour
// target, the full-size UI target; and a camera without a profile, which has no composite.
// The composite here is the real one, with only its linear-to-sRGB step on, so a pixel tells
// whether the screen holds the composed image (0.5 becomes about 0.735) or the raw one.
#include <algorithm>
#include <functional>

#include "PipelineTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "render/ColorSpace.h"
#include "render/KeywordIds.h"
#include "render/PassRegistry.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;
using render::KeywordIds;

struct RouteCase {
  const char* name;
  std::function<void(render::TQRenderPipelineAsset&, render::TQPipelineEffectProfile*)> setup;
  bool composed;            // the screen shows the composite, not the raw scene
  bool fullSizeUI = false;  // the composite went through the full-size UI target
};

class CompositeRoutes : public PipelineTest {
 protected:
  // An identity lookup strip of 4 slices of 4 x 4 for the frame end's colour correction.
  gfx::Texture2D* IdentityLut() {
    auto lut = std::make_unique<gfx::Texture2D>(16, 4, gfx::TextureFormat::RGBA32, "identity");
    for (int s = 0; s < 4; ++s)
      for (int r = 0; r < 4; ++r)
        for (int g = 0; g < 4; ++g) lut->SetPixel(s * 4 + r, g, gfx::Color(r, g, s, 3) / 3.0f);
    lut->Apply();
    return Own(std::move(lut));
  }
};

TEST_F(CompositeRoutes, EachRouteReachesTheScreenOnceWithTheUIOnTop) {
  ASSERT_TRUE(render::PassRegistry::Has("UberPass"));
  gfx::Texture2D* lut = IdentityLut();
  const std::vector<RouteCase> cases = {
      {"no profile: no composite, the frame end shows the scene", [](auto&, auto*) {}, false},
      {"composite into the camera's own target", [](auto& a, auto* p) { a.effectSetting = p; },
       true},
      {"composite back into the colour target (colour correction at the frame end)",
       [lut](auto& a, auto* p) {
         a.effectSetting = p;
         a.HasColorCorrectionForUIAndScene = true;
         a.UiAndSceneLUT = lut;
       },
       true},
      {"reduced scale, composite still straight into the camera's own target",
       [](auto& a, auto* p) {
         a.effectSetting = p;
         a.renderScale = 0.5f;
       },
       true},
      {"reduced scale without post-processing: composite into the full-size UI target",
       [](auto& a, auto* p) {
         a.effectSetting = p;
         a.renderScale = 0.5f;
         a.noPostEffect = true;
       },
       true, true},
  };
  render::TQPipelineEffectProfile* profile = OwnProfile("only sRGB");
  profile->bloomEnable = false;
  profile->colorGradingEnable = false;
  const float red = render::LinearToGammaSpace(0.5f);
  for (const RouteCase& c : cases) {
    engine::FrameLoop::ResetWorld();
    render::TQRenderPipelineAsset& a = ResetAsset();
    c.setup(a, profile);
    AddQuad("scene quad", Unlit({0.5f, 0, 0, 1}, 2000), {0, 0, 5}, 4.0f);
    AddQuad("ui quad", Unlit({0, 0, 1, 1}, 3000), {1.5f, 0, 5}, 1.0f,
            engine::LayerNames::NameToLayer("UI"));
    gfx::Camera* scene =
        AddCamera("scene", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
    gfx::Camera* ui = AddCamera("ui", 1, CameraClearFlags::Depth, KeywordIds::Get().uiLayer);
    gfx::Trace::Clear();
    Render({scene, ui});

    gfx::Image screen = Screen();
    EXPECT_TRUE(ColorNear(Pixel(screen, 20, 32), {c.composed ? red : 0.5f, 0, 0, 1}, 4 / 255.0f))
        << c.name;
    EXPECT_TRUE(ColorNear(Pixel(screen, 49, 32), {0, 0, 1, 1})) << c.name << ": the UI on top";
    int toScreen = 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
      toScreen += e.detail.rfind("CameraTarget", 0) == 0 ? 1 : 0;
    EXPECT_EQ(toScreen, 1) << c.name << ": one image reaches the screen\n" << gfx::Trace::Dump();
    const auto gets = Events(gfx::TraceKind::GetTemporary);
    EXPECT_EQ(std::count(gets.begin(), gets.end(), "_UITarget"), c.fullSizeUI ? 1 : 0) << c.name;
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << c.name;
  }
}

}  // namespace
