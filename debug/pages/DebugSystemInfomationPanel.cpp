#include "debug/pages/DebugSystemInfomationPanel.h"

#include <cmath>

#include "core/PlayerSettings.h"
#include "platform/device/Sensors.h"

namespace RJFramework {

using device::SystemInfo;

std::string DebugSystemInfomationPanel::GetBatteryLevelString(float batteryLevel) {
  if (batteryLevel < 0) return "Unavailable";
  return std::to_string(std::lround(batteryLevel * 100.0)) + "%";
}

void DebugSystemInfomationPanel::DrawContent() {
  BeginPage("<b>System Information</b>");
  Row("Device Unique ID:",
      SystemInfo::deviceUniqueIdentifier(core::PlayerSettings::Get().applicationIdentifier));
  Row("Device Name:", SystemInfo::deviceName());
  Row("Device Type:", device::Name(SystemInfo::deviceType()));
  Row("Device Model:", SystemInfo::deviceModel());
  Row("Processor Type:", SystemInfo::processorType());
  Row("Processor Count:", SystemInfo::processorCount());
  Row("Processor Frequency:", Text(SystemInfo::processorFrequency()) + " MHz");
  Row("Memory Size:", Text(SystemInfo::systemMemorySize()) + " MB");
  Row("Operating System Family:", device::Name(SystemInfo::operatingSystemFamily()));
  Row("Operating System:", SystemInfo::operatingSystem());
  Row("Battery Status:", device::Name(SystemInfo::batteryStatus()));
  Row("Battery Level:", GetBatteryLevelString(SystemInfo::batteryLevel()));
  Row("Supports Audio:", SystemInfo::supportsAudio());
  Row("Supports Location Service:", device::Sensors::supportsLocationService());
  Row("Supports Accelerometer:", device::Sensors::supportsAccelerometer());
  Row("Supports Gyroscope:", device::Sensors::supportsGyroscope());
  Row("Supports Vibration:", device::Sensors::supportsVibration());
  EndBox();
}

}  // namespace RJFramework
