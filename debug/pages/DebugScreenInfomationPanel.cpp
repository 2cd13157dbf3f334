#include "debug/pages/DebugScreenInfomationPanel.h"

#include <cstdio>

#include "platform/device/ScreenInfo.h"

namespace RJFramework {

using device::ScreenInfo;

std::string DebugScreenInfomationPanel::GetResolutionString(const gfx::Resolution& r) {
  return std::to_string(r.width) + " x " + std::to_string(r.height) + " @ " +
         std::to_string(r.refreshRate) + "Hz";
}

std::string DebugScreenInfomationPanel::GetResolutionsString(
    const std::vector<gfx::Resolution>& resolutions) {
  return Joined(resolutions, GetResolutionString);
}

std::string DebugScreenInfomationPanel::GetSleepTimeoutDescription(int sleepTimeout) {
  if (sleepTimeout == ScreenInfo::kNeverSleep) return "Never Sleep";
  if (sleepTimeout == ScreenInfo::kSystemSetting) return "System Setting";
  return std::to_string(sleepTimeout);
}

void DebugScreenInfomationPanel::DrawContent() {
  char dpi[32];
  std::snprintf(dpi, sizeof dpi, "%.2f", ScreenInfo::dpi());
  BeginPage("<b>Screen Information</b>");
  Row("Current Resolution", GetResolutionString(ScreenInfo::currentResolution()));
  Row("Screen Width", Text(ScreenInfo::width()) + " px");
  Row("Screen Height", Text(ScreenInfo::height()) + " px");
  Row("Screen DPI", dpi);
  Row("Screen Orientation", device::Name(ScreenInfo::orientation()));
  Row("Is Full Screen", ScreenInfo::fullScreen());
  Row("Sleep Timeout", GetSleepTimeoutDescription(ScreenInfo::sleepTimeout()));
  Row("Cursor Visible", ScreenInfo::cursorVisible());
  Row("Cursor Lock State", device::Name(ScreenInfo::cursorLockState()));
  Row("Auto Landscape Left", ScreenInfo::autorotateToLandscapeLeft());
  Row("Auto Landscape Right", ScreenInfo::autorotateToLandscapeRight());
  Row("Auto Portrait", ScreenInfo::autorotateToPortrait());
  Row("Auto Portrait Upside Down", ScreenInfo::autorotateToPortraitUpsideDown());
  Row("Support Resolutions", GetResolutionsString(ScreenInfo::resolutions()));
  EndBox();
}

}  // namespace RJFramework
