/*
 * Prepares grading settings and colours for the shaders. The Prepare functions take vec4 settings
 * whose xyz is a colour and whose w, for the tonal ranges and for lift, gamma and gain, is an
 * offset folded into all three channels. ColorBalanceToLMSCoeffs goes from a chromaticity through
 * CIExyToLMS to per-channel scale factors. The two Convert functions read the active colour space
 * on each call; the rest depends on its arguments alone.
 */
#include "render/ColorUtils.h"

#include "platform/gfx/Capabilities.h"
#include "render/ColorSpace.h"

namespace render {

namespace {
glm::vec3 Linear3(const glm::vec4& v) {
  return {GammaToLinearSpace(v.x), GammaToLinearSpace(v.y), GammaToLinearSpace(v.z)};
}
}  // namespace

// Gives the y that belongs to x on the daylight curve: x = 0.31271 yields about 0.3290, the D65
// white point.
float ColorUtils::StandardIlluminantY(float x) {
  return 2.87f * x - 3.0f * x * x - 0.27509507f;
}

// Y is fixed at 1, so only chromaticity counts. y must not be 0, as both X and Z divide by it.
glm::vec3 ColorUtils::CIExyToLMS(float x, float y) {
  const float Y = 1.0f;
  const float X = Y * x / y;
  const float Z = Y * (1.0f - x - y) / y;
  // CAT02 chromatic adaptation.
  const float L = 0.7328f * X + 0.4296f * Y - 0.1624f * Z;
  const float M = -0.7036f * X + 1.6975f * Y + 0.0061f * Z;
  const float S = 0.0030f * X + 0.0136f * Y + 0.9834f * Z;
  return {L, M, S};
}

// With temperature and tint at 0 the computed white is D65 itself, so all three factors come out
// close to 1. The step in x depends on the sign: temperature -65 moves x up by 0.1, +65 moves it
// down by only 0.05.
glm::vec3 ColorUtils::ColorBalanceToLMSCoeffs(float temperature, float tint) {
  const float t1 = temperature / 65.0f;
  const float t2 = tint / 65.0f;
  // The white point moved along the Planckian locus (temperature) and across it (tint).
  const float x = 0.31271f - t1 * (t1 < 0.0f ? 0.1f : 0.05f);
  const float y = StandardIlluminantY(x) + t2 * 0.05f;
  const glm::vec3 w1(0.949237f, 1.03542f, 1.08728f);  // D65 in LMS
  const glm::vec3 w2 = CIExyToLMS(x, y);
  return {w1.x / w2.x, w1.y / w2.y, w1.z / w2.z};
}

ColorUtils::ShadowsMidtonesHighlights ColorUtils::PrepareShadowsMidtonesHighlights(
    const glm::vec4& inShadows, const glm::vec4& inMidtones, const glm::vec4& inHighlights) {
  auto prepare = [](const glm::vec4& v) {
    // Positive offsets count four times as much: w = 0.5 adds 2, while w = -0.5 subtracts 0.5. The
    // clamp below keeps a negative offset from pushing a channel under zero.
    const float o = v.w * (v.w < 0.0f ? 1.0f : 4.0f);
    const glm::vec3 c = Linear3(v);
    return glm::vec4(glm::max(c.x + o, 0.0f), glm::max(c.y + o, 0.0f), glm::max(c.z + o, 0.0f),
                     0.0f);
  };
  return {prepare(inShadows), prepare(inMidtones), prepare(inHighlights)};
}

ColorUtils::LiftGammaGain ColorUtils::PrepareLiftGammaGain(const glm::vec4& inLift,
                                                           const glm::vec4& inGamma,
                                                           const glm::vec4& inGain) {
  const glm::vec3 l = Linear3(inLift) * 0.15f;
  const glm::vec3 g = Linear3(inGamma) * 0.8f;
  const glm::vec3 n = Linear3(inGain) * 0.8f;
  const float lumL = Luminance(l), lumG = Luminance(g), lumN = Luminance(n);
  LiftGammaGain out;
  // Subtracting the luminance leaves only the tint of the colour, so any grey contributes nearly
  // nothing and w alone sets the level. Grey inputs with w = 0 give lift 0, gamma 1 and gain 1.
  out.lift = glm::vec4(l - lumL + inLift.w, 0.0f);
  const glm::vec3 gamma = g - lumG + (inGamma.w + 1.0f);
  // Stored as the reciprocal; the floor of 0.001 avoids dividing by zero and caps the exponent at
  // 1000.
  out.gamma = glm::vec4(1.0f / glm::max(gamma.x, 0.001f), 1.0f / glm::max(gamma.y, 0.001f),
                        1.0f / glm::max(gamma.z, 0.001f), 0.0f);
  out.gain = glm::vec4(n - lumN + (inGain.w + 1.0f), 0.0f);
  return out;
}

ColorUtils::SplitToning ColorUtils::PrepareSplitToning(const glm::vec4& inShadows,
                                                       const glm::vec4& inHighlights,
                                                       float balance) {
  // The colours pass through without linear conversion, and the balance travels in shadows.w, so
  // 50 arrives as 0.5.
  return {glm::vec4(inShadows.x, inShadows.y, inShadows.z, balance / 100.0f),
          glm::vec4(inHighlights.x, inHighlights.y, inHighlights.z, 0.0f)};
}

float ColorUtils::Luminance(const glm::vec3& c) {
  return kLumR * c.x + kLumG * c.y + kLumB * c.z;
}

float ColorUtils::Luminance(const glm::vec4& c) {
  return Luminance(glm::vec3(c));
}

gfx::Color ColorUtils::ConvertLinearToActiveColorSpace(const gfx::Color& color) {
  if (gfx::SystemInfo::activeColorSpace() == gfx::ColorSpace::Linear) return color;
  return LinearToGamma(color);
}

gfx::Color ColorUtils::ConvertSRGBToActiveColorSpace(const gfx::Color& color) {
  if (gfx::SystemInfo::activeColorSpace() == gfx::ColorSpace::Linear) return GammaToLinear(color);
  return color;
}

}  // namespace render
