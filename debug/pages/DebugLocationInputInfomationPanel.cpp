#include "debug/pages/DebugLocationInputInfomationPanel.h"

#include "platform/device/Sensors.h"

namespace RJFramework {

using device::Sensors;

void DebugLocationInputInfomationPanel::DrawContent() {
  BeginPage("<b>Input Location Information</b>");
  SwitchButtons([](bool on) { on ? Sensors::StartLocation() : Sensors::StopLocation(); });
  Row("Is Enabled By User:", Sensors::locationEnabledByUser());
  Row("Status:", device::Name(Sensors::locationStatus()));
  if (Sensors::locationEnabledByUser()) {
    const device::LocationInfo l = Sensors::lastLocation();
    Row("Horizontal Accuracy:", l.horizontalAccuracy);
    Row("Vertical Accuracy:", l.verticalAccuracy);
    Row("Longitude:", l.longitude);
    Row("Latitude:", l.latitude);
    Row("Altitude:", l.altitude);
    Row("Timestamp:", l.timestamp);
  }
  EndBox();
}

}  // namespace RJFramework
