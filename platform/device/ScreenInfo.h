#pragma once

// The screen as the game sees it: size and density, orientation, sleep and cursor, the
// rotations allowed and the display's modes (gfx::Display).

#include <string_view>
#include <vector>

#include "platform/gfx/Display.h"

namespace device {

enum class ScreenOrientation {
  Unknown = 0,
  Portrait = 1,
  PortraitUpsideDown = 2,
  LandscapeLeft = 3,
  LandscapeRight = 4,
  AutoRotation = 5,
};
enum class CursorLockMode { None = 0, Locked = 1, Confined = 2 };

std::string_view Name(ScreenOrientation v);
std::string_view Name(CursorLockMode v);

class ScreenInfo {
 public:
  // Sleep timeouts that are no number of seconds.
  static constexpr int kNeverSleep = -1;
  static constexpr int kSystemSetting = -2;

  static gfx::Resolution currentResolution() { return gfx::Display::currentResolution(); }
  static std::vector<gfx::Resolution> resolutions() { return gfx::Display::resolutions(); }
  static int width();
  static int height();
  static float dpi() { return gfx::Display::dpi(); }
  // Landscape when the screen is at least as wide as high.
  static ScreenOrientation orientation();
  static bool fullScreen() { return gfx::Display::fullScreen(); }
  // kNeverSleep while engine::Screen keeps the screen on, else kSystemSetting.
  static int sleepTimeout();
  static bool cursorVisible() { return gfx::Display::cursorVisible(); }
  static CursorLockMode cursorLockState();

  // Which orientations automatic rotation may turn to: nothing in the shell forbids one.
  static bool autorotateToLandscapeLeft() { return true; }
  static bool autorotateToLandscapeRight() { return true; }
  static bool autorotateToPortrait() { return true; }
  static bool autorotateToPortraitUpsideDown() { return true; }
};

}  // namespace device
