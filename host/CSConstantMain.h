#pragma once

#include <cstdint>
#include <glm/vec2.hpp>
#include <string>

namespace host {

// Global constants and run-time values of the shell.
class CSConstantMain {
 public:
  // The interface's design size and the frame-rate cap.
  static constexpr int DESIGN_WIDTH = 1334;
  static constexpr int DESIGN_HEIGHT = 750;
  static constexpr int FRAME_RATE = 45;

  // Size in UI units of the area that fills the screen; set at boot by the screen adaptation.
  static inline glm::vec2 ContentSize{DESIGN_WIDTH, DESIGN_HEIGHT};
  // 2 / DESIGN_HEIGHT once the boot has set it.
  static inline float PixelRatio = 0.0f;
  // The app identity as the channel SDK gave it at boot ("getAppData"; empty when it could not).
  static inline std::string AppData;

  // The content size for a screen: the design size when the screen has the design's aspect;
  // else the design height (wider screens) or width (narrower ones) is kept and the other side
  // follows the screen's aspect, truncated to an even whole number.
  static glm::vec2 ComputeContentSize(int screenWidth, int screenHeight);
  // Sets ContentSize from the current screen.
  static void UpdateContentSize();

  // The server-entry id (CSConstantPlatformID::GetVersionPlatformID).
  static std::int32_t platformid();
};

}  // namespace host
