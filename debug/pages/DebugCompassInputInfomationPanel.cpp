#include "debug/pages/DebugCompassInputInfomationPanel.h"

#include "platform/device/Sensors.h"

namespace RJFramework {

using device::Sensors;

void DebugCompassInputInfomationPanel::DrawContent() {
  BeginPage("<b>Input Compass Information</b>");
  SwitchButtons(Sensors::SetCompassEnabled);
  Row("Enabled:", Sensors::compassEnabled());
  Row("Heading Accuracy:", Sensors::headingAccuracy());
  Row("Magnetic Heading:", Sensors::magneticHeading());
  Row("Raw Vector:", Sensors::rawVector());
  Row("Timestamp:", Sensors::compassTimestamp());
  Row("True Heading:", Sensors::trueHeading());
  EndBox();
}

}  // namespace RJFramework
