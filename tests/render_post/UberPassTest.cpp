/*
 * Checks the composite draw that applies the post effects and passes the image on: its keywords,
 * its destination, whether it is drawn at all, and what it does to pixels. A test changes the
 * asset or its effect profile, renders, and then reads the screen, the trace of blits or the
 * keywords left on the shared uber material. The image tests first keep a plain picture and
 * compare later ones with it. One test runs the material directly on a ramp instead, to check
 * every 8-bit value.
 */
#include <cmath>

#include "PostTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Shader.h"
#include "render/BlurUtils.h"
#include "render/ColorSpace.h"
#include "render/CoreUtils.h"
#include "render/KeywordStrings.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipeline.h"
#include "render/UberPass.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using K = render::KeywordStrings;

class Composite : public PostTest {
 protected:
  // A few flat colours side by side in front of the camera.
  void ColourScene() {
    // The quads touch side by side, with b over the screen centre, so pixel (32, 32) shows its
    // colour. The corners and the strips above and below stay black.
    AddCamera("cam", 0);
    AddQuad("a", {1.0f, 0.5f, 0.2f, 1}, {-1.5f, 0, 5}, 1.5f);
    AddQuad("b", {0.1f, 0.7f, 0.9f, 1}, {0, 0, 5}, 1.5f);
    AddQuad("c", {0.33f, 0.33f, 0.33f, 1}, {1.5f, 0, 5}, 1.5f);
  }
  // Composites are recognised by the shader name inside the blit's detail text.
  static int UberDraws() {
    int n = 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
      n += e.detail.find("TQ/Standard/Uber") != std::string::npos ? 1 : 0;
    return n;
  }
  // Gives "source > destination" for the first composite in the trace, or an empty string when
  // there was none, so a missing draw fails the comparison with a route.
  static std::string UberDestination() {
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
      if (e.detail.find("TQ/Standard/Uber") != std::string::npos)
        return e.what + " > " + e.detail.substr(0, e.detail.find(' '));
    return "";
  }
};

TEST_F(Composite, EveryEffectOnDrawsWithoutAnError) {
  posttest::LogCapture log;
  auto* p = Profile("everything");
  p->ssaoType = render::SSAOType::HBAO;
  p->radialBlurOn = true;
  asset().effectSetting = p;
  asset().aaSetting = render::AASetting::FXAA3_HIGH;
  // Two frames use up this count. The result is still alive after them and goes in the third,
  // which is why the live temporaries are counted twice.
  render::BlurUtils::CountDown = 2;
  ColourScene();
  Render();
  Render();
  // The missing first letter lets the search match both "Error" and "error".
  EXPECT_EQ(log.Count("rror"), 0) << log.Dump();
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 2)
      << "the grading table, and the blur result until the next check after the request";
  Render();
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 1) << "the grading table";
}

TEST_F(Composite, WithEveryEffectOffItIsAnExactCopy) {
  ColourScene();
  Render();
  const gfx::Image plain = Screen();
  // The composite converts to sRGB when this is on, and the pixels would then differ from the
  // plain picture.
  asset().gammaSpaceUI = false;
  asset().effectSetting = PlainProfile("all off");
  gfx::Trace::Clear();
  Render();
  // Makes sure that a composite really ran; without one the two pictures would be equal and prove
  // nothing.
  ASSERT_EQ(UberDestination(), "_ColorTarget0 > CameraTarget");
  const gfx::Image composed = Screen();
  EXPECT_EQ(composed.rgba, plain.rgba);
}

TEST_F(Composite, ConvertsLinearToSRGBWithinOneStep) {
  Render();  // makes the pipeline
  // One texel for each 8-bit value, drawn to a target of the same size, so column i of the output
  // comes from value i alone.
  gfx::Texture2D ramp(256, 1, gfx::TextureFormat::RGBA32, "ramp");
  for (int i = 0; i < 256; ++i)
    ramp.SetPixel(i, 0, gfx::Color(i / 255.0f, i / 255.0f, i / 255.0f, 1));
  ramp.Apply(false);
  gfx::RenderTexture out(gfx::RenderTextureDescriptor(256, 1, gfx::RenderTextureFormat::ARGB32),
                         "srgb");
  // A copy, so the keyword changes below stay off the shared material.
  gfx::Material uber(*render::CoreUtils::uberMat());
  // With the effects off, the sRGB keyword is the only thing left that should change a value.
  for (const char* k : {K::BLOOM_ENABLE, K::SUNSHAFT_ENABLE, K::COLORGRADING_ENABLE,
                        K::RADIALBLUR_ENABLE, K::_FXAA, K::FXAA3_HIGH})
    uber.DisableKeyword(k);
  for (bool convert : {false, true}) {
    if (convert)
      uber.EnableKeyword(K::_LINEARTOSRGB);
    else
      uber.DisableKeyword(K::_LINEARTOSRGB);
    gfx::CommandBuffer cmd;
    cmd.SetGlobalTexture(gfx::PropertyToID(K::_BlitTex), &ramp);
    cmd.Blit(&ramp, &out, &uber, render::UberPass::kCompositePass);
    posttest::RunCommands(cmd);
    const gfx::Image image = gfx::Device::ReadPixels(&out);
    for (int i = 0; i < 256; ++i) {
      const float expected =
          convert ? render::LinearToGammaSpace(i / 255.0f) * 255.0f : static_cast<float>(i);
      // The expected value is not rounded, so the conversion may be off by one step: 128 maps to
      // about 187.9 on the sRGB curve. The plain copy has to be exact.
      ASSERT_LE(std::fabs(image.At(i, 0)[0] - expected), convert ? 1.0f : 0.0f)
          << (convert ? "sRGB" : "copy") << " of " << i;
    }
  }
}

TEST_F(Composite, AntiAliasingKeywordsFollowTheSetting) {
  asset().effectSetting = PlainProfile("aa");
  ColourScene();
  // The material persists between renders, so the order matters: SMAA after FXAA shows that the
  // old keyword is cleared, not just that a new one is set.
  struct Case {
    render::AASetting setting;
    bool fxaa, high;
  } cases[] = {{render::AASetting::Disabled, false, false},
               {render::AASetting::FXAA, true, false},
               {render::AASetting::SMAA, false, false},
               {render::AASetting::FXAA3_HIGH, false, true}};
  for (const Case& c : cases) {
    asset().aaSetting = c.setting;
    Render();
    gfx::Material* m = render::CoreUtils::uberMat();
    EXPECT_EQ(m->IsKeywordEnabled(K::_FXAA), c.fxaa) << static_cast<int>(c.setting);
    EXPECT_EQ(m->IsKeywordEnabled(K::FXAA3_HIGH), c.high) << static_cast<int>(c.setting);
  }
}

TEST_F(Composite, FxaaSoftensAnEdgeAndLeavesFlatAreas) {
  asset().gammaSpaceUI = false;
  asset().effectSetting = PlainProfile("fxaa");
  AddCamera("cam", 0);
  // Turned by 20 degrees so that the edges cross the pixel grid in steps, which gives the filter
  // something to soften.
  AddMesh("slanted", quadMesh(), Unlit({1, 1, 1, 1}), {0, 0, 5},
          glm::angleAxis(glm::radians(20.0f), glm::vec3(0, 0, 1)), glm::vec3(2.0f));
  Render();
  const gfx::Image plain = Screen();
  for (auto setting : {render::AASetting::FXAA, render::AASetting::FXAA3_HIGH}) {
    asset().aaSetting = setting;
    Render();
    const gfx::Image aa = Screen();
    int softened = 0;
    for (int y = 0; y < kScreen; ++y)
      for (int x = 0; x < kScreen; ++x) {
        const float a = Pixel(aa, x, y).r, p = Pixel(plain, x, y).r;
        softened += (a > 0.05f && a < 0.95f) ? 1 : 0;
        // These two border strips lie well away from the quad, so the filter must return them bit
        // for bit.
        if (x < 3 || y < 3) {
          ASSERT_EQ(a, p) << "flat black stays at " << x << ", " << y;
        }
      }
    EXPECT_GT(softened, 10) << "grey steps along the edge, setting " << static_cast<int>(setting);
    EXPECT_EQ(Pixel(aa, 32, 32), Pixel(plain, 32, 32)) << "the flat inside stays";
  }
}

TEST_F(Composite, BloomGradingAndRadialBlurShowInTheImage) {
  asset().gammaSpaceUI = false;
  ColourScene();
  asset().effectSetting = PlainProfile("effects");
  Render();
  const gfx::Image plain = Screen();
  const gfx::Color centre = Pixel(plain, 32, 32);
  // on changes a fresh plain profile and check judges the new picture against the plain one, so
  // the effects do not add up from case to case.
  struct Case {
    const char* name;
    std::function<void(render::TQPipelineEffectProfile*)> on;
    std::function<void(const gfx::Image&)> check;
  } cases[] = {
      {"gain through the table",
       [](render::TQPipelineEffectProfile* p) {
         p->colorGradingEnable = true;
         p->useGain = true;
         p->gain = {1, 1, 1, 0.25f};
       },
       [&](const gfx::Image& img) {
         // A fourth component of 0.25 brightens by a quarter. Quad b goes from (0.1, 0.7, 0.9) to
         // (0.125, 0.875, 1.125), and the blue is capped at 1.
         EXPECT_TRUE(
             ColorNear(Pixel(img, 32, 32), glm::min(centre * 1.25f, gfx::Color(1)), 4.0f / 255))
             << "gain";
       }},
      {"bloom around the bright quad",
       [](render::TQPipelineEffectProfile* p) {
         p->bloomEnable = true;
         p->bloomThreshold = 0.5f;
       },
       [&](const gfx::Image& img) {
         // The blue of quad b, 0.9, is above the threshold of 0.5, and the pixel tested is just
         // outside the quad, where only glow can add light.
         EXPECT_GT(Pixel(img, 32, 42).b, Pixel(plain, 32, 42).b + 0.02f) << "glow above quad b";
         EXPECT_EQ(Pixel(img, 1, 1), Pixel(plain, 1, 1)) << "far corners stay black";
       }},
      {"radial blur smears towards the centre",
       [](render::TQPipelineEffectProfile* p) {
         p->radialBlurOn = true;
         p->radialAmount = 0.3f;
       },
       [&](const gfx::Image& img) {
         // The pixel is left of quad a, so its red comes from samples taken nearer the centre. At
         // the centre itself the samples have no distance to spread over.
         EXPECT_GT(Pixel(img, 4, 32).r, 0.02f) << "quad a smeared outwards";
         EXPECT_TRUE(ColorNear(Pixel(img, 32, 32), centre, 1.0f / 255)) << "the centre stays";
       }},
  };
  for (const Case& c : cases) {
    auto* p = PlainProfile(c.name);
    c.on(p);
    asset().effectSetting = p;
    Render();
    c.check(Screen());
  }
}

TEST_F(Composite, WithoutPostEffectsAReducedSceneStillReachesTheUITarget) {
  asset().noPostEffect = true;
  // A half-size scene has to be enlarged into the UI target, so the composite still runs, with its
  // effects off. At full size there is nothing to enlarge, and the second half expects no
  // composite.
  asset().renderScale = 0.5f;
  auto* p = Profile("ignored");
  asset().effectSetting = p;
  ColourScene();
  Render();
  EXPECT_EQ(UberDestination(), "_ColorTarget0 > _UITarget");
  gfx::Material* m = render::CoreUtils::uberMat();
  // The profile is set but must be ignored: none of its effects may reach the material.
  for (const char* k : {K::BLOOM_ENABLE, K::SUNSHAFT_ENABLE, K::COLORGRADING_ENABLE, K::_FXAA,
                        K::FXAA3_HIGH, K::RADIALBLUR_ENABLE})
    EXPECT_FALSE(m->IsKeywordEnabled(k)) << k;
  EXPECT_TRUE(m->IsKeywordEnabled(K::_LINEARTOSRGB)) << "follows gammaSpaceUI";
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
  asset().renderScale = 1.0f;
  gfx::Trace::Clear();
  Render();
  EXPECT_EQ(UberDraws(), 0) << "post-processing off at full size: no composite";
}

TEST_F(Composite, RoutesTheImageByTheCameraStatus) {
  ColourScene();
  asset().effectSetting = PlainProfile("routes");
  struct Case {
    const char* name;
    std::function<void(render::TQRenderPipelineAsset&)> setup;
    const char* route;
  } cases[] = {
      {"the camera's own target", [](auto&) {}, "_ColorTarget0 > CameraTarget"},
      {"back into the colour target for the corrected frame end",
       [](auto& a) { a.HasColorCorrectionForUIAndScene = true; }, "_ColorTarget0 > _BackupTarget"},
      {"the full-size UI target",
       [](auto& a) {
         a.HasColorCorrectionForUIAndScene = true;
         a.renderScale = 0.5f;
       },
       "_ColorTarget0 > _UITarget"},
  };
  for (const Case& c : cases) {
    // Each setup only switches things on, so the defaults are restored first. In the last case
    // both changes apply, and the reduced scale decides the destination.
    asset().HasColorCorrectionForUIAndScene = false;
    asset().renderScale = 1.0f;
    c.setup(asset());
    gfx::Trace::Clear();
    Render();
    EXPECT_EQ(UberDestination(), c.route) << c.name;
    EXPECT_EQ(UberDraws(), 1) << c.name;
  }
  // The colour correction of the last case is still on here, so this also shows that it alone does
  // not bring about a composite.
  asset().effectSetting = nullptr;
  asset().renderScale = 1.0f;
  gfx::Trace::Clear();
  Render();
  EXPECT_EQ(UberDraws(), 0) << "no profile, no request: no composite";
}

TEST_F(Composite, AOnlySixteenBitDepthCopyTurnsPostProcessingOff) {
  posttest::LogCapture log;
  gfx::Capabilities caps = gfx::SystemInfo::probed();
  caps.SetRenderTextureFormat(gfx::RenderTextureFormat::RFloat, false);
  caps.SetRenderTextureFormat(gfx::RenderTextureFormat::RHalf, false);
  // The order counts: the new capabilities first, then the remembered format answers are dropped,
  // then the asset is made anew. An answer kept from before would still report the formats as
  // supported.
  gfx::SystemInfo::Override(caps);
  render::CoreUtils::ClearFormatAnswers();
  ResetAsset();
  auto* p = Profile("wanted");
  // Ambient occlusion is asked for so that the missing _AOTex below means it was turned off, not
  // that nobody wanted it.
  p->ssaoType = render::SSAOType::HBAO;
  asset().effectSetting = p;
  ColourScene();
  Render();
  // The flag was not set by the test; rendering turned it on in the asset.
  EXPECT_TRUE(asset().noPostEffect);
  EXPECT_EQ(log.Count(render::TQRenderPipeline::kLowPrecisionError), 1) << log.Dump();
  EXPECT_EQ(UberDraws(), 0);
  for (const char* t : {"bloomPyramid_0", "_AOTex"})
    EXPECT_EQ(Count(gfx::TraceKind::GetTemporary, t), 0) << t;
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << "no grading table either";
  EXPECT_TRUE(ColorNear(Pixel(Screen(), 32, 32), {0.1f, 0.7f, 0.9f, 1}, 3.0f / 255))
      << "the scene goes to the screen as drawn";
}

}  // namespace
