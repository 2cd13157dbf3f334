/*
 * Derives the screen's orientation, sleep timeout and cursor lock from the live state of
 * engine::Screen and gfx::Display, and names the enumeration values; nothing is stored here.
 */
#include "platform/device/ScreenInfo.h"

#include "platform/engine/Application.h"

namespace device {
std::string_view Name(ScreenOrientation v) {
  switch (v) {
    case ScreenOrientation::Portrait:
      return "Portrait";
    case ScreenOrientation::PortraitUpsideDown:
      return "PortraitUpsideDown";
    case ScreenOrientation::LandscapeLeft:
      return "LandscapeLeft";
    case ScreenOrientation::LandscapeRight:
      return "LandscapeRight";
    case ScreenOrientation::AutoRotation:
      return "AutoRotation";
    default:
      return "Unknown";
  }
}

std::string_view Name(CursorLockMode v) {
  switch (v) {
    case CursorLockMode::Locked:
      return "Locked";
    case CursorLockMode::Confined:
      return "Confined";
    default:
      return "None";
  }
}

int ScreenInfo::width() {
  return engine::Screen::width();
}
int ScreenInfo::height() {
  return engine::Screen::height();
}

ScreenOrientation ScreenInfo::orientation() {
  // Told from the shape alone: 1334 x 750 gives LandscapeLeft, 750 x 1334 Portrait, and a square
  // counts as landscape. The two upside-down variants are never returned.
  return width() >= height() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

int ScreenInfo::sleepTimeout() {
  return engine::Screen::neverSleep() ? kNeverSleep : kSystemSetting;
}

CursorLockMode ScreenInfo::cursorLockState() {
  // Display tells only locked or not, so Confined is never reported.
  return gfx::Display::cursorLocked() ? CursorLockMode::Locked : CursorLockMode::None;
}

}  // namespace device
