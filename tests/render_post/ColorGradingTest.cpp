/*
 * Checks colour grading by reading back the lookup table that DrawColorAdjustPass bakes from a
 * profile, and by counting in the trace how often it is baked. The table is a strip of 32 slices
 * of 32 x 32 texels, and the tests compare it with a formula applied to the colour each texel
 * stands for, within one step of the table's float format. The pass keeps the table from frame to
 * frame and bakes again for another profile, not for an edit of the same one, so a test that
 * changes settings has to assign a new profile. Others cover release, several cameras and the
 * fallback format.
 */
#include <cmath>

#include "PostTestSupport.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Shader.h"
#include "render/CameraPostProcess.h"
#include "render/ColorCurves.h"
#include "render/ColorSpace.h"
#include "render/ColorUtils.h"
#include "render/CoreUtils.h"
#include "render/DrawColorAdjustPass.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;
using render::DrawColorAdjustPass;

// One step of a float format with `mantissaBits` at the value (the 11- and 10-bit floats of the
// default table format keep 6 and 5 bits).
float FloatStep(float v, int mantissaBits) {
  // Below 2^-14 the step is given as 2^-14 itself, which also keeps zero away from log2. Above it,
  // 0.5 with 6 bits gives 2^(-1 - 6) = 1/128, and with 5 bits 1/64.
  if (v < 1.0f / 16384.0f) return 1.0f / 16384.0f;
  return std::exp2(std::floor(std::log2(v)) - static_cast<float>(mantissaBits));
}

// The input colour a texel of the strip stands for.
glm::vec3 StripValue(int x, int y) {
  // Red runs within a slice, green up the rows and blue from slice to slice; x / 32 has to stay an
  // integer division. Texel 37, 31 stands for 5/31, 1, 1/31.
  return glm::vec3(static_cast<float>(x % 32), static_cast<float>(y), static_cast<float>(x / 32)) /
         31.0f;
}

class Grading : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    asset().gammaSpaceUI = false;
    // Something of the scene in view of the cameras at the origin, of the grey that the
    // two-camera case clears to: a camera that sees nothing of the scene is not graded.
    AddQuad("wall", render::GammaToLinear({0.6f, 0.6f, 0.6f, 1}), {0, 0, 5}, 40.0f);
  }
  // A new profile each time, with grading on and nothing in it set, which the pass sees as a
  // reason to bake again.
  render::TQPipelineEffectProfile* GradingProfile(const std::string& name) {
    auto* p = PlainProfile(name);
    p->colorGradingEnable = true;
    return p;
  }
  DrawColorAdjustPass* Pass() { return FindPass<DrawColorAdjustPass>("DrawColorAdjustPass"); }
  gfx::FloatImage Table() {
    DrawColorAdjustPass* pass = Pass();
    // With no pass or no table this gives an empty image, which ExpectTable turns down at its size
    // check before it reads a texel.
    if (!pass || !pass->lutHandle.HoldsTexture()) return {};
    return gfx::Device::ReadPixelsFloat(pass->lutHandle.rt.get());
  }
  // Counts the bakes since the trace was last cleared, so a test that wants one frame's number
  // clears it before rendering.
  static int Builds() {
    int n = 0;
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::Blit))
      n += e.detail.find("TQ/Standard/LutBuilder") != std::string::npos ? 1 : 0;
    return n;
  }
  // Expects every texel of the table at `expected(strip value)` within a step of the format.
  static void ExpectTable(const gfx::FloatImage& table,
                          const std::function<glm::vec3(glm::vec3)>& expected, const char* what) {
    // ASSERT leaves only this function, so the calling test goes on after a wrong size.
    ASSERT_EQ(table.width, 1024) << what;
    ASSERT_EQ(table.height, 32) << what;
    // Goes up for each channel that is off, but only the first five are printed, so a wholly wrong
    // table does not flood the log.
    int bad = 0;
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 1024; ++x) {
        // Read-back rows are top-down.
        const float* t = table.At(x, 31 - y);
        const glm::vec3 e = expected(StripValue(x, y));
        // Mantissa bits of red, green and blue: blue is the 10-bit channel, so its tolerance is
        // twice as wide at the same value.
        const int bits[3] = {6, 6, 5};
        for (int c = 0; c < 3; ++c)
          if (std::fabs(t[c] - e[c]) > FloatStep(std::max(e[c], t[c]), bits[c]) && bad++ < 5)
            ADD_FAILURE() << what << ": texel " << x << ", " << y << " channel " << c << " is "
                          << t[c] << ", expected " << e[c];
      }
    EXPECT_EQ(bad, 0) << what;
  }
};

TEST_F(Grading, ANeutralProfileGivesTheIdentityTable) {
  asset().effectSetting = GradingProfile("neutral");
  AddCamera("cam", 0);
  Render();
  ExpectTable(
      Table(), [](glm::vec3 v) { return v; }, "neutral");
  EXPECT_EQ(Pass()->lutHandle.rt->name(), "_InternalLut");
}

TEST_F(Grading, GainScalesTheTable) {
  auto* p = GradingProfile("gain");
  p->useGain = true;
  p->gain = {1.0f, 0.5f, 0.5f, 0.5f};
  asset().effectSetting = p;
  AddCamera("cam", 0);
  Render();
  const glm::vec3 gain =
      glm::vec3(render::ColorUtils::PrepareLiftGammaGain({1, 1, 1, 0}, {1, 1, 1, 0}, p->gain).gain);
  // Makes sure that the gain really pushes red past 1 for inputs above about a half, so that the
  // clipping in the expected formula is put to use.
  ASSERT_GT(gain.r, 1.9f);
  ExpectTable(
      Table(), [gain](glm::vec3 v) { return glm::min(v * gain, glm::vec3(1.0f)); }, "gain");
}

TEST_F(Grading, ActiveCurvesShapeTheTableAndInactiveOnesDoNot) {
  auto* p = GradingProfile("curves");
  // A single key makes the curve flat at 0.5 for any input. Setting it does not switch the curve
  // on; that takes the bit in activeFlag.
  const render::Keyframe half[] = {{0, 0.5f, 0, 0}};
  p->colorCurves->master.SetKeys(half);
  asset().effectSetting = p;
  AddCamera("cam", 0);
  Render();
  ExpectTable(
      Table(), [](glm::vec3 v) { return v; }, "user curve not active");
  // A second profile rather than the flag set on the first: the table baked for the first would be
  // kept and the change would not show.
  auto* active = GradingProfile("active curves");
  active->colorCurves->master.SetKeys(half);
  active->colorCurves->activeFlag = render::ColorCurves::kMaster;
  asset().effectSetting = active;
  Render();
  ExpectTable(
      Table(), [](glm::vec3) { return glm::vec3(0.5f); }, "a flat master curve");
}

TEST_F(Grading, TheTableIsRebuiltOnlyForAnotherProfile) {
  auto* p = GradingProfile("exposed");
  p->exposure = 1.0f;
  asset().effectSetting = p;
  AddCamera("cam", 0);
  const int lutScaleOffset = gfx::PropertyToID("_LutScaleOffset");
  // The steps run in order and each starts from the state the one before it left. The vector holds
  // 1/1024, 1/32, 32 - 1 and 2 to the power of the exposure: exposure 1 gives 2, and a bake after
  // the change to 3 would have given 8. It stays at 2 until another profile, with exposure 0,
  // gives 1.
  struct Step {
    const char* name;
    std::function<void()> change;
    int builds;
    glm::vec4 scaleOffset;
  } steps[] = {
      {"first frame", [] {}, 1, {0.0009765625f, 0.03125f, 31, 2}},
      {"same profile", [] {}, 0, {0.0009765625f, 0.03125f, 31, 2}},
      {"exposure changed in place",
       [p] { p->exposure = 3.0f; },
       0,
       {0.0009765625f, 0.03125f, 31, 2}},
      {"another profile",
       [&] { asset().effectSetting = GradingProfile("other"); },
       1,
       {0.0009765625f, 0.03125f, 31, 1}},
  };
  for (const Step& s : steps) {
    s.change();
    gfx::Trace::Clear();
    Render();
    EXPECT_EQ(Builds(), s.builds) << s.name;
    EXPECT_EQ(gfx::Shader::GetGlobalVector(lutScaleOffset), s.scaleOffset) << s.name;
  }
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 1) << "the table stays between frames";
}

TEST_F(Grading, GradingOffReleasesTheTable) {
  auto* p = GradingProfile("on");
  asset().effectSetting = p;
  AddCamera("cam", 0);
  Render();
  ASSERT_TRUE(Pass()->lutHandle.HoldsTexture());
  struct Case {
    const char* name;
    std::function<void()> off;
  } cases[] = {
      {"grading switched off", [p] { p->colorGradingEnable = false; }},
      {"no profile", [this] { asset().effectSetting = nullptr; }},
      {"post-processing off", [this] { asset().noPostEffect = true; }},
  };
  for (const Case& c : cases) {
    // Undoes the previous case and renders, so that each case starts with a table in place.
    p->colorGradingEnable = true;
    asset().effectSetting = p;
    asset().noPostEffect = false;
    Render();
    ASSERT_TRUE(Pass()->lutHandle.HoldsTexture()) << c.name;
    c.off();
    // Cleared after the switch, so that the keyword count covers only the frame that turns grading
    // off.
    gfx::Trace::Clear();
    Render();
    EXPECT_FALSE(Pass()->lutHandle.HoldsTexture()) << c.name;
    // The id is dropped along with the table. The next case turns the same profile on again, and a
    // remembered id would make the table look up to date.
    EXPECT_EQ(Pass()->builtProfileId, -1) << c.name;
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 0) << c.name;
    EXPECT_EQ(Count(gfx::TraceKind::Keyword, "-COLORGRADING_ENABLE"), 1) << c.name;
  }
}

// The composite of each camera, copied out of its colour target after its main list: with
// colour correction for UI and scene the composite stays in the colour target.
TEST_F(Grading, TwoCamerasWithTheirOwnProfilesShowTheirOwnGrading) {
  // Declared before the probe, whose callback holds a reference to it, so that the probe is
  // destroyed first.
  std::vector<std::unique_ptr<gfx::RenderTexture>> shots;
  posttest::ScopedPass probe(
      "DrawOnlyUIPass", posttest::Probe([&shots](posttest::ProbePass& p, render::ContextStatus&) {
        shots.push_back(std::make_unique<gfx::RenderTexture>(
            gfx::RenderTextureDescriptor(kScreen, kScreen, gfx::RenderTextureFormat::ARGBFloat)));
        p.buffer().Blit(p.owner()->colorTarget().Identifier(), shots.back().get());
      }));
  ResetAsset();
  asset().gammaSpaceUI = false;
  asset().HasColorCorrectionForUIAndScene = true;
  auto* neutral = GradingProfile("first camera");
  auto* bright = GradingProfile("second camera");
  bright->useGain = true;
  bright->gain = {1, 1, 1, 0.5f};
  const gfx::Color grey(0.6f, 0.6f, 0.6f, 1.0f);
  gfx::Camera* first = AddCamera("first", 0);
  first->SetBackgroundColor(grey);
  // Each camera carries its profile in a component, as the asset has none after ResetAsset.
  first->sceneObject()->AddComponent<render::CameraPostProcess>()->profile = neutral;
  gfx::Camera* second = AddCamera("second", 1);
  second->SetBackgroundColor(grey);
  second->sceneObject()->AddComponent<render::CameraPostProcess>()->profile = bright;
  const float linear = render::GammaToLinearSpace(0.6f);
  // The second frame shows that nothing the second camera left behind reaches the first. The pass
  // remembers one profile at a time, so two that alternate bake twice in each frame.
  for (int frame = 0; frame < 2; ++frame) {
    shots.clear();
    gfx::Trace::Clear();
    Render({first, second});
    EXPECT_EQ(Builds(), 2) << "each camera builds its table, every frame";
    ASSERT_EQ(shots.size(), 2u);
    // Grey 0.6 is about 0.319 in linear light, and the gain of 1.5 makes it 0.478. The tolerance
    // is 3/128, about 0.023, far less than the gap between the two, so swapped grading would fail.
    const float expected[] = {linear, linear * 1.5f};
    for (int c = 0; c < 2; ++c) {
      const gfx::FloatImage image = gfx::Device::ReadPixelsFloat(shots[c].get());
      const float* px = image.At(32, 32);
      // The scene, the table and the composite each keep 5 bits of mantissa in blue.
      EXPECT_TRUE(ColorNear({px[0], px[1], px[2], 1}, {expected[c], expected[c], expected[c], 1},
                            3.0f * FloatStep(expected[c], 5)))
          << "camera " << c << ", frame " << frame;
    }
  }
}

TEST_F(Grading, TwoCamerasWithOneProfileBuildOnce) {
  asset().effectSetting = GradingProfile("shared");
  gfx::Camera* a = AddCamera("a", 0);
  a->SetRect({0, 0, 0.5f, 1});
  gfx::Camera* b = AddCamera("b", 1);
  b->SetRect({0.5f, 0, 0.5f, 1});
  Render({a, b});
  // The second camera finds the table of its own profile already there and uses it again.
  EXPECT_EQ(Builds(), 1);
}

TEST_F(Grading, TheTableIsMadeInAFormatTheDeviceRendersTo) {
  posttest::LogCapture log;
  gfx::Capabilities caps = gfx::SystemInfo::probed();
  caps.SetRenderTextureFormat(gfx::RenderTextureFormat::RGB111110Float, false);
  gfx::SystemInfo::Override(caps);
  // Answers about formats are remembered, so they are cleared once the override is in place;
  // otherwise one from before it could still say that the format works.
  render::CoreUtils::ClearFormatAnswers();
  ResetAsset();
  // The asset still asks for the format the device lacks, so the change to ARGB32 has to happen
  // where the table is made.
  ASSERT_EQ(asset().renderTargetFormat, gfx::RenderTextureFormat::RGB111110Float);
  asset().effectSetting = GradingProfile("probed format");
  AddCamera("cam", 0);
  Render();
  ASSERT_TRUE(Pass()->lutHandle.HoldsTexture());
  EXPECT_EQ(Pass()->lutHandle.rt->format(), gfx::RenderTextureFormat::ARGB32);
  EXPECT_EQ(log.Count("DO NOT support RenderTextureFormat: RGB111110Float"), 1) << log.Dump();
}

TEST_F(Grading, TheToneCurveFollowsTheSettings) {
  asset().effectSetting = GradingProfile("tone");
  AddCamera("cam", 0);
  for (auto mode : {render::TonemapMode::ACES, render::TonemapMode::None}) {
    asset().tonemapMode = mode;
    // A new profile for each mode makes the pass bake again, which is when the keyword is set on
    // the shared material. ACES comes first, so None also has to switch it off.
    asset().effectSetting = GradingProfile(mode == render::TonemapMode::ACES ? "aces" : "none");
    Render();
    EXPECT_EQ(render::CoreUtils::lutBuilderMat()->IsKeywordEnabled("_TONEMAP_ACES"),
              mode == render::TonemapMode::ACES);
  }
}

}  // namespace
