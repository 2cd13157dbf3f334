#pragma once

// The display the screen is shown on: its modes, density, and the window's state. Headless,
// the display is the offscreen screen: one mode of the screen's size at kHeadlessRefreshRate,
// no known density, no cursor, always focused. With a window (--window) SDL answers.

#include <string>
#include <vector>

namespace gfx {

struct Resolution {
  int width = 0;
  int height = 0;
  int refreshRate = 0;  // Hz
};

class Display {
 public:
  static constexpr int kHeadlessRefreshRate = 60;

  static Resolution currentResolution();
  // Every full-screen mode of the display, largest first.
  static std::vector<Resolution> resolutions();
  // Dots per inch; 0 when the display does not say.
  static float dpi();
  static bool fullScreen();
  static bool focused();
  static bool cursorVisible();
  static bool cursorLocked();
  // Vertical blanks per shown frame (0: no wait). Only a window has blanks to wait for.
  static void SetVSyncCount(int count);
  static int vSyncCount();
};

}  // namespace gfx
