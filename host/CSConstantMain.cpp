/*
 * Works out the UI area that fills the screen, keeping one design side and stretching the other,
 * and stores it in ContentSize. The platform id is passed on from CSConstantPlatformID.
 */
#include "host/CSConstantMain.h"

#include "host/CSConstantPlatformID.h"
#include "platform/engine/Application.h"

namespace host {
namespace {
// Drops the fraction, then the odd unit: 1625.0 gives 1624.
float EvenWhole(float side) {
  auto whole = static_cast<std::int32_t>(side);
  return static_cast<float>(whole - whole % 2);
}
}  // namespace

glm::vec2 CSConstantMain::ComputeContentSize(int screenWidth, int screenHeight) {
  constexpr float kDesignWidth = DESIGN_WIDTH, kDesignHeight = DESIGN_HEIGHT;
  // Also keeps a zero height out of the division below.
  if (screenWidth <= 0 || screenHeight <= 0) return {kDesignWidth, kDesignHeight};
  // The comparisons are in 32-bit floats, as the screens are measured.
  const float ratio = static_cast<float>(screenWidth) / static_cast<float>(screenHeight);
  const float design = kDesignWidth / kDesignHeight;
  if (ratio == design) return {kDesignWidth, kDesignHeight};
  // A 2340 by 1080 screen has a ratio of about 2.167, so the width is about 1625, cut to 1624.
  if (ratio > design) return {EvenWhole(ratio * kDesignHeight), kDesignHeight};
  // A 1024 by 768 screen gives 1334 / 1.333, about 1000.5, so the height is 1000.
  return {kDesignWidth, EvenWhole(kDesignWidth / ratio)};
}

void CSConstantMain::UpdateContentSize() {
  ContentSize = ComputeContentSize(engine::Screen::width(), engine::Screen::height());
}

std::int32_t CSConstantMain::platformid() {
  return CSConstantPlatformID::GetVersionPlatformID();
}

}  // namespace host
