#include "debug/pages/DebugSummaryInputInfomationPanel.h"

#include "platform/device/InputInfo.h"
#include "platform/device/Sensors.h"

namespace RJFramework {

using device::InputInfo;

void DebugSummaryInputInfomationPanel::DrawContent() {
  BeginPage("<b>Input Summary Information</b>");
  Row("Back Button Leaves App:", InputInfo::backButtonLeavesApp());
  Row("Device Orientation:", device::Name(device::Sensors::deviceOrientation()));
  Row("Mouse Present:", InputInfo::mousePresent());
  Row("Mouse Position:", InputInfo::mousePosition());
  Row("Mouse Scroll Delta:", InputInfo::mouseScrollDelta());
  Row("Any Key:", InputInfo::anyKey());
  Row("Any Key Down:", InputInfo::anyKeyDown());
  Row("Input String:", InputInfo::inputString());
  Row("IME Is Selected:", InputInfo::imeIsSelected());
  Row("IME Composition Mode:", device::Name(InputInfo::imeCompositionMode()));
  Row("Compensate Sensors:", device::Sensors::compensateSensors());
  Row("Composition Cursor Position:", InputInfo::compositionCursorPos());
  Row("Composition String:", InputInfo::compositionString());
  EndBox();
}

}  // namespace RJFramework
