#pragma once

#include <cmath>

#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Types.h"

namespace render {

// The sRGB transfer curve of one channel.
inline float GammaToLinearSpace(float c) {
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}
inline float LinearToGammaSpace(float c) {
  if (c <= 0.0f) return 0.0f;
  return c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
}
// Red, green and blue converted; alpha never is.
inline gfx::Color GammaToLinear(const gfx::Color& c) {
  return {GammaToLinearSpace(c.r), GammaToLinearSpace(c.g), GammaToLinearSpace(c.b), c.a};
}
inline gfx::Color LinearToGamma(const gfx::Color& c) {
  return {LinearToGammaSpace(c.r), LinearToGammaSpace(c.g), LinearToGammaSpace(c.b), c.a};
}

}  // namespace render
