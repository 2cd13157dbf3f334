/*
 * Offers stateless colour helpers whose results come back as small vec4 groups, ready to be set as
 * shader vectors. Callers pass profile-style settings to the Prepare functions and receive the
 * converted values; nothing is kept between calls.
 */
#pragma once

#include <glm/glm.hpp>

#include "platform/gfx/Types.h"

namespace render {

// The colour arithmetic of grading and of the per-frame globals.
class ColorUtils {
 public:
  // Linear colours with their offset already added, no channel below 0; w is 0 in all three.
  struct ShadowsMidtonesHighlights {
    glm::vec4 shadows, midtones, highlights;
  };
  // gamma holds reciprocals, ready to be used as exponents, and w is 0 in all three.
  struct LiftGammaGain {
    glm::vec4 lift, gamma, gain;
  };
  // shadows.w carries the balance divided by 100; highlights.w is 0.
  struct SplitToning {
    glm::vec4 shadows, highlights;
  };

  // Rec. 709 luminance row.
  static constexpr float kLumR = 0.2126729f;
  static constexpr float kLumG = 0.7151522f;
  // The three weights add up to 1 within float rounding, so a grey of 0.5 has a luminance of 0.5.
  static constexpr float kLumB = 0.072175f;

  static float StandardIlluminantY(float x);
  static glm::vec3 CIExyToLMS(float x, float y);
  static glm::vec3 ColorBalanceToLMSCoeffs(float temperature, float tint);
  static ShadowsMidtonesHighlights PrepareShadowsMidtonesHighlights(const glm::vec4& inShadows,
                                                                    const glm::vec4& inMidtones,
                                                                    const glm::vec4& inHighlights);
  static LiftGammaGain PrepareLiftGammaGain(const glm::vec4& inLift, const glm::vec4& inGamma,
                                            const glm::vec4& inGain);
  static SplitToning PrepareSplitToning(const glm::vec4& inShadows, const glm::vec4& inHighlights,
                                        float balance);
  static float Luminance(const glm::vec4& color);
  static float Luminance(const glm::vec3& color);
  static gfx::Color ConvertLinearToActiveColorSpace(const gfx::Color& color);
  static gfx::Color ConvertSRGBToActiveColorSpace(const gfx::Color& color);
};

}  // namespace render
