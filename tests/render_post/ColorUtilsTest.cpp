/*
 * Checks the colour math, keyframe curves and baked curve textures of the render code against
 * numbers worked out by hand or recomputed inline. The grading tests call static functions and
 * need no setup, while the colour space and baking tests start a gfx device first. Curves are
 * followed from a key list, through interpolation and looping, to the flag that picks the user or
 * default set, and on to texels and JSON loading. The colour space test overrides the global
 * capabilities and has to clear them again, since other code in the process reads the same state.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Device.h"
#include "render/ColorCurves.h"
#include "render/ColorSpace.h"
#include "render/ColorUtils.h"
#include "render/TQPipelineEffectProfile.h"
#include "support/TempDir.h"

namespace {

using render::ColorCurves;
using render::ColorUtils;
using render::Keyframe;
using render::KeyframeCurve;
using render::TextureCurve;

// Compares component by component with EXPECT, so one call can report several wrong channels. A
// tolerance of 0 demands equal values.
void ExpectVec(const glm::vec4& actual, const glm::vec4& expected, float tolerance,
               const char* what) {
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

TEST(ColorUtils, IlluminantAndWhiteBalance) {
  EXPECT_FLOAT_EQ(ColorUtils::StandardIlluminantY(0.0f), -0.27509507f);
  // The quadratic term at x = 0.5 is 3 * 0.25 = 0.75, so the result is 1.435 - 0.75 - 0.27509507 =
  // 0.40990493.
  EXPECT_FLOAT_EQ(ColorUtils::StandardIlluminantY(0.5f), 2.87f * 0.5f - 0.75f - 0.27509507f);
  const glm::vec3 d65 = ColorUtils::CIExyToLMS(0.31271f, ColorUtils::StandardIlluminantY(0.31271f));
  EXPECT_NEAR(d65.x, 0.949237f, 2e-4f);
  EXPECT_NEAR(d65.y, 1.03542f, 2e-4f);
  EXPECT_NEAR(d65.z, 1.08728f, 2e-4f);
  // The neutral balance, as single-precision arithmetic gives it.
  const glm::vec3 neutral = ColorUtils::ColorBalanceToLMSCoeffs(0.0f, 0.0f);
  // The coefficients are a fixed white's LMS divided by the LMS computed for the balance, so even
  // the neutral case misses 1 by a little rounding.
  EXPECT_FLOAT_EQ(neutral.x, 1.0000004f);
  EXPECT_FLOAT_EQ(neutral.y, 0.9999993f);
  EXPECT_FLOAT_EQ(neutral.z, 1.0000035f);
  // Warmer and cooler move the x chromaticity by different slopes.
  const glm::vec3 warm = ColorUtils::ColorBalanceToLMSCoeffs(65.0f, 0.0f);
  // A temperature of 65 lowers x by 0.05, from 0.31271 to 0.26271. At -65 it rises by 0.1 to
  // 0.41271, twice the slope.
  const glm::vec3 expectedWarm =
      glm::vec3(0.949237f, 1.03542f, 1.08728f) /
      ColorUtils::CIExyToLMS(0.26271f, ColorUtils::StandardIlluminantY(0.26271f));
  EXPECT_FLOAT_EQ(warm.x, expectedWarm.x);
  EXPECT_FLOAT_EQ(warm.z, expectedWarm.z);
  const glm::vec3 cool = ColorUtils::ColorBalanceToLMSCoeffs(-65.0f, 0.0f);
  const glm::vec3 expectedCool =
      glm::vec3(0.949237f, 1.03542f, 1.08728f) /
      ColorUtils::CIExyToLMS(0.41271f, ColorUtils::StandardIlluminantY(0.41271f));
  EXPECT_FLOAT_EQ(cool.y, expectedCool.y);
}

// The w of each wheel is an offset added to its colour. Lift ends as a value around 0, gamma as a
// reciprocal and gain as a factor: offsets 0.1, 0.25 and 0.5 on white give 0.1, 1 / 1.25 = 0.8 and
// 1.5. A gamma offset of -1 brings the divisor to 0, and the result is held at 1000.
TEST(ColorUtils, PreparedGradingValues) {
  const glm::vec4 neutral(1, 1, 1, 0);
  struct Case {
    const char* name;
    glm::vec4 lift, gamma, gain;
    glm::vec4 lift2, gamma2, gain2;
  } cases[] = {
      {"neutral", neutral, neutral, neutral, {0, 0, 0, 0}, {1, 1, 1, 0}, {1, 1, 1, 0}},
      {"offsets in w",
       {1, 1, 1, 0.1f},
       {1, 1, 1, 0.25f},
       {1, 1, 1, 0.5f},
       {0.1f, 0.1f, 0.1f, 0},
       {0.8f, 0.8f, 0.8f, 0},
       {1.5f, 1.5f, 1.5f, 0}},
      {"a gamma that would divide by zero",
       neutral,
       {1, 1, 1, -1.0f},
       neutral,
       {0, 0, 0, 0},
       {1000, 1000, 1000, 0},
       {1, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const auto r = ColorUtils::PrepareLiftGammaGain(c.lift, c.gamma, c.gain);
    ExpectVec(r.lift, c.lift2, 1e-5f, c.name);
    // Gamma gets a wider tolerance because the reciprocal of a divisor near 0.001 magnifies
    // rounding.
    ExpectVec(r.gamma, c.gamma2, 2e-2f, c.name);
    ExpectVec(r.gain, c.gain2, 1e-5f, c.name);
  }
  // A red lift keeps its luminance at the offset: l - Lum(l).
  const auto red = ColorUtils::PrepareLiftGammaGain({1, 0, 0, 0}, neutral, neutral);
  // Full red is scaled to 0.15 and its luminance, about 0.0319, is taken from each channel. That
  // leaves about 0.118 in red and -0.032 in green, so a lift may be negative.
  EXPECT_NEAR(red.lift.x, 0.15f - 0.15f * ColorUtils::kLumR, 1e-6f);
  EXPECT_NEAR(red.lift.y, -0.15f * ColorUtils::kLumR, 1e-6f);

  // A positive offset counts four times: 0.25 adds 1.0 to each linear midtone channel. The offset
  // of -2 would push highlights of 1 below zero, so they end at 0.
  const auto smh = ColorUtils::PrepareShadowsMidtonesHighlights({1, 1, 1, 0}, {0.5f, 1, 1, 0.25f},
                                                                {1, 1, 1, -2.0f});
  ExpectVec(smh.shadows, {1, 1, 1, 0}, 1e-6f, "shadows");
  ExpectVec(smh.midtones, {render::GammaToLinearSpace(0.5f) + 1.0f, 2, 2, 0}, 1e-6f, "midtones");
  ExpectVec(smh.highlights, {0, 0, 0, 0}, 0.0f, "negative offsets clamp at 0");

  const auto split =
      ColorUtils::PrepareSplitToning({0.5f, 0.4f, 0.3f, 9}, {0.1f, 0.2f, 0.3f, 9}, 50.0f);
  // The w passed in (9) is dropped. The balance of 50 becomes 0.5 in the shadows' w, and the
  // highlights' w is 0.
  ExpectVec(split.shadows, {0.5f, 0.4f, 0.3f, 0.5f}, 0.0f, "split shadows");
  ExpectVec(split.highlights, {0.1f, 0.2f, 0.3f, 0.0f}, 0.0f, "split highlights");
  EXPECT_FLOAT_EQ(ColorUtils::Luminance(glm::vec4(1, 1, 1, 0)),
                  0.2126729f + 0.7151522f + 0.072175f);
}

// Exactly one of the two conversions does work in each space: linear input is encoded for a gamma
// target, and sRGB input is decoded for a linear one. Alpha stays at 0.3 through both.
TEST(ColorUtils, ActiveColorSpaceConversions) {
  std::string error;
  ASSERT_TRUE(gfx::Device::Start({64, 64, false}, &error)) << error;
  const gfx::Color c(0.5f, 0.25f, 1.0f, 0.3f);
  for (auto space : {gfx::ColorSpace::Gamma, gfx::ColorSpace::Linear}) {
    // Each round starts from the probed capabilities, not the last override, so only the colour
    // space differs between rounds.
    gfx::Capabilities caps = gfx::SystemInfo::probed();
    caps.activeColorSpace = space;
    gfx::SystemInfo::Override(caps);
    const bool linear = space == gfx::ColorSpace::Linear;
    const gfx::Color toActive = ColorUtils::ConvertLinearToActiveColorSpace(c);
    const gfx::Color fromSrgb = ColorUtils::ConvertSRGBToActiveColorSpace(c);
    EXPECT_EQ(toActive, linear ? c : render::LinearToGamma(c)) << "linear space " << linear;
    EXPECT_EQ(fromSrgb, linear ? render::GammaToLinear(c) : c) << "linear space " << linear;
    EXPECT_EQ(toActive.a, 0.3f);
    EXPECT_EQ(fromSrgb.a, 0.3f);
  }
  // The override is global and would otherwise stay in force for tests that run later in the same
  // process.
  gfx::SystemInfo::ClearOverride();
}

TEST(KeyframeCurve, HermiteSegmentsReproduceKeysAndTangents) {
  // The fields are time, value, in tangent and out tangent. The constructor has to sort them,
  // since segments are looked up in time order.
  const Keyframe keys[] = {{1.0f, 2.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f, 3.0f}};  // unsorted
  KeyframeCurve curve(keys);
  ASSERT_EQ(curve.length(), 2);
  EXPECT_EQ(curve.keys()[0].time, 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(1.0f), 2.0f);
  EXPECT_FLOAT_EQ(curve.Evaluate(-5.0f), 0.0f) << "clamped before the first key";
  EXPECT_FLOAT_EQ(curve.Evaluate(7.0f), 2.0f) << "clamped after the last key";
  // These keys make the cubic 3s - s^3. The first quotient is therefore 3 - h^2, and the second
  // about 3h = 0.003, inside the tolerance of 0.01.
  const float h = 1e-3f;
  EXPECT_NEAR((curve.Evaluate(h) - curve.Evaluate(0.0f)) / h, 3.0f, 1e-2f) << "out tangent";
  EXPECT_NEAR((curve.Evaluate(1.0f) - curve.Evaluate(1.0f - h)) / h, 0.0f, 1e-2f) << "in tangent";
  // s = 0.5: 0.5*0 + 0.125*3 + 0.5*2 - 0.125*0.
  EXPECT_FLOAT_EQ(curve.Evaluate(0.5f), 0.375f + 1.0f);
  // Putting an infinite tangent into the cubic would not give a finite value, so the segment holds
  // the left key's value, 1, up to the next key.
  const Keyframe step[] = {{0, 1, 0, INFINITY}, {1, 5, INFINITY, 0}};
  EXPECT_EQ(KeyframeCurve(step).Evaluate(0.9f), 1.0f) << "an infinite tangent is a step";
}

TEST(TextureCurve, EvaluatesDefaultsAndLoops) {
  ColorCurves curves;
  for (float t : {0.0f, 0.25f, 0.6f, 1.0f}) {
    EXPECT_NEAR(curves.Master().Evaluate(t), t, 1e-6f) << "the linear default at " << t;
    EXPECT_EQ(curves.HueVsHue().Evaluate(t), 0.5f) << "no keys: the zero value";
    EXPECT_EQ(curves.LumVsSat().Evaluate(t), 0.5f);
  }
  // A looping curve wraps: before its first key it heads for the last one moved a range back.
  const Keyframe keys[] = {{0.25f, 0.2f, 0, 0}, {0.75f, 0.8f, 0, 0}};
  TextureCurve hue(keys, 0.5f, true, glm::vec2(0.0f, 1.0f));
  EXPECT_NEAR(hue.Evaluate(0.0f), 0.5f, 1e-6f) << "half-way between 0.8 at -0.25 and 0.2 at 0.25";
  // Past the last key the curve heads for the first one moved a range forward: from 0.8 at 0.75 to
  // 0.2 at 1.25, with 1.0 half-way. The flat tangents make the midpoint the plain mean.
  EXPECT_NEAR(hue.Evaluate(1.0f), 0.5f, 1e-6f);
  TextureCurve plain(keys, 0.5f, false, glm::vec2(0.0f, 1.0f));
  EXPECT_FLOAT_EQ(plain.Evaluate(0.0f), 0.2f) << "not looping: clamped";
  const Keyframe one[] = {{0.5f, 0.7f, 0, 0}};
  TextureCurve single(one, 0.5f, true, glm::vec2(0.0f, 1.0f));
  EXPECT_FLOAT_EQ(single.Evaluate(0.1f), 0.7f) << "one key does not loop";
}

TEST(ColorCurves, ActiveFlagPicksUserOrDefaultCurves) {
  ColorCurves curves;
  // A constant 0.3 marks the user curves, so a value read through a getter tells which set it came
  // from.
  const Keyframe flat[] = {{0, 0.3f, 0, 0}};
  for (TextureCurve* c : {&curves.master, &curves.red, &curves.green, &curves.blue,
                          &curves.hueVsHue, &curves.hueVsSat, &curves.satVsSat, &curves.lumVsSat})
    c->SetKeys(flat);
  // Pairs a flag bit with the getter that tests it and the user curve that getter should return.
  struct Pick {
    int bit;
    TextureCurve& (ColorCurves::*get)();
    TextureCurve* user;
  } picks[] = {{1, &ColorCurves::Master, &curves.master},
               {2, &ColorCurves::Red, &curves.red},
               {4, &ColorCurves::Green, &curves.green},
               {8, &ColorCurves::Blue, &curves.blue},
               {16, &ColorCurves::HueVsHue, &curves.hueVsHue},
               {32, &ColorCurves::HueVsSat, &curves.hueVsSat},
               {64, &ColorCurves::SatVsSat, &curves.satVsSat},
               {128, &ColorCurves::LumVsSat, &curves.lumVsSat}};
  for (const Pick& p : picks) {
    curves.activeFlag = 0;
    EXPECT_NE(&(curves.*p.get)(), p.user) << "bit " << p.bit << " clear: the default";
    // Sampling at 0.9 keeps the sets apart: the linear default gives 0.9 there, but at 0.3 it
    // would equal the marker.
    EXPECT_NE((curves.*p.get)().Evaluate(0.9f), 0.3f) << "bit " << p.bit;
    // Only this bit is set, so a getter that looked at another curve's bit would fail.
    curves.activeFlag = p.bit;
    EXPECT_EQ(&(curves.*p.get)(), p.user) << "bit " << p.bit << " set: the user curve";
  }
}

TEST(TextureCurve, BakesOneTexelPerStepAndOnlyWhenDirty) {
  std::string error;
  ASSERT_TRUE(gfx::Device::Start({64, 64, false}, &error)) << error;
  ColorCurves curves;
  gfx::Texture2D* master = curves.Master().GetTexture();
  ASSERT_NE(master, nullptr);
  EXPECT_EQ(master->width(), TextureCurve::TextureResolution);
  EXPECT_EQ(master->height(), 1);
  EXPECT_EQ(master->name(), "CurveTexture");
  EXPECT_EQ(master->wrapMode(), gfx::TextureWrapMode::Clamp);
  EXPECT_EQ(master->filterMode(), gfx::FilterMode::Bilinear);
  for (int i : {0, 1, 64, 127}) {
    // Texel i samples the curve at i / 128, so the last one holds 127 / 128 = 0.9921875 and the
    // value at 1 is not stored. Only the red channel carries data.
    EXPECT_FLOAT_EQ(master->GetPixel(i, 0).r, i / 128.0f) << "texel " << i;
    EXPECT_EQ(master->GetPixel(i, 0).g, 0.0f);
  }
  gfx::Texture2D* sat = curves.SatVsSat().GetTexture();
  EXPECT_EQ(sat->GetPixel(5, 0).r, 0.5f) << "a curve without keys bakes its zero value";

  const Keyframe flat[] = {{0, 0.25f, 0, 0}};
  curves.master.SetKeys(flat);
  // Without this bit Master() would return the default curve, whose texture was baked above.
  curves.activeFlag = ColorCurves::kMaster;
  gfx::Texture2D* user = curves.Master().GetTexture();
  EXPECT_EQ(user->GetPixel(100, 0).r, 0.25f);
  // With no key changed in between, a second request returns the same texture object.
  EXPECT_EQ(curves.Master().GetTexture(), user) << "baked once, kept";
}

TEST(ColorCurves, ReadFromAProfileFile) {
  testing_support::TempDir dir;
  const std::string path = (dir / "profile.json").string();
  // The stream is a temporary, destroyed at the end of this statement. That flushes and closes the
  // file before LoadFromFile opens it. Keys come in two forms here: arrays of time, value and
  // tangents, and objects with named fields.
  std::ofstream(path) << R"({"$type": "TQPipelineEffectProfile", "colorCurves": {
      "activeFlag": 3,
      "master": [[0, 0, 0.5, 0.5], [1, 0.5, 0.5, 0.5]],
      "red": [{"time": 0, "value": 1}],
      "blue": "not a curve"}})";
  auto profile = render::TQPipelineEffectProfile::LoadFromFile(path);
  ASSERT_NE(profile, nullptr);
  ASSERT_NE(profile->colorCurves, nullptr);
  ColorCurves& c = *profile->colorCurves;
  // 3 is 1 | 2, so Master() and Red() return the loaded curves.
  EXPECT_EQ(c.activeFlag, 3);
  EXPECT_FLOAT_EQ(c.Master().Evaluate(1.0f), 0.5f);
  EXPECT_FLOAT_EQ(c.Red().Evaluate(0.3f), 1.0f);
  // Reads the member directly: bit 4 is clear, so Blue() would return the default set and say
  // nothing about how the bad entry was handled.
  EXPECT_FLOAT_EQ(c.blue.Evaluate(0.3f), 0.3f) << "a bad curve keeps its default";
  auto plain = std::make_unique<render::TQPipelineEffectProfile>();
  ASSERT_NE(plain->colorCurves, nullptr) << "a new profile has its own curves";
  EXPECT_EQ(plain->colorCurves->activeFlag, 0);
}

}  // namespace
