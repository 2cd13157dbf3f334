#include "debug/pages/DebugTouchInputInfomationPanel.h"

namespace RJFramework {

using device::InputInfo;

std::string DebugTouchInputInfomationPanel::GetTouchString(const device::Touch& t) {
  return Text(t.position) + ", " + Text(t.deltaPosition) + ", " + Text(t.rawPosition) + ", " +
         Text(t.pressure) + ", " + std::string(device::Name(t.phase));
}

std::string DebugTouchInputInfomationPanel::GetTouchesString(
    const std::vector<device::Touch>& touches) {
  return Joined(touches, GetTouchString);
}

void DebugTouchInputInfomationPanel::DrawContent() {
  const std::vector<device::Touch> touches = InputInfo::touches();
  BeginPage("<b>Input Touch Information</b>");
  Row("Touch Supported:", InputInfo::touchSupported());
  Row("Touch Pressure Supported:", InputInfo::touchPressureSupported());
  Row("Stylus Touch Supported:", InputInfo::stylusTouchSupported());
  Row("Simulate Mouse With Touches:", InputInfo::simulateMouseWithTouches());
  Row("Multi Touch Enabled:", InputInfo::multiTouchEnabled());
  Row("Touch Count:", static_cast<int>(touches.size()));
  Row("Touches:", GetTouchesString(touches));
  EndBox();
}

}  // namespace RJFramework
