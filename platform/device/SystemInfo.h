#pragma once

// What the machine says about itself: host, model, processor, memory, operating system,
// battery and facilities. Every call reads the system anew (files under /sys, /proc and /etc,
// sysconf, uname), so the answers follow the machine live.

#include <string>
#include <string_view>

namespace device {

enum class DeviceType { Unknown = 0, Handheld = 1, Console = 2, Desktop = 3 };
enum class OperatingSystemFamily { Other = 0, MacOSX = 1, Windows = 2, Linux = 3 };
enum class BatteryStatus { Unknown = 0, Charging = 1, Discharging = 2, NotCharging = 3, Full = 4 };

std::string_view Name(DeviceType v);
std::string_view Name(OperatingSystemFamily v);
std::string_view Name(BatteryStatus v);

class SystemInfo {
 public:
  // The text of a fact the machine does not give.
  static constexpr std::string_view kUnsupportedIdentifier = "n/a";

  // An identifier of this machine for one application: HMAC-SHA256 of the machine id
  // (/etc/machine-id) keyed with `applicationIdentifier`, in hex. The machine id itself is
  // confidential and never leaves this call; two applications get unrelated identifiers.
  // kUnsupportedIdentifier when the machine has no id.
  static std::string deviceUniqueIdentifier(std::string_view applicationIdentifier);
  static std::string deviceName();  // host name
  static DeviceType deviceType();
  // "<vendor> <product>" from the firmware tables (DMI).
  static std::string deviceModel();
  static std::string processorType();  // "model name" of /proc/cpuinfo
  static int processorCount();
  static int processorFrequency();  // MHz; 0 when unknown
  static int systemMemorySize();    // MB
  static OperatingSystemFamily operatingSystemFamily();
  static std::string operatingSystem();
  static BatteryStatus batteryStatus();
  // 0..1, or -1 without a battery.
  static float batteryLevel();
  static bool supportsAudio();

  // Tests read the machine's files from a folder of their own ("" is the real root).
  static void SetRootForTests(std::string root);
  // `absolutePath` below the current root.
  static std::string PathOf(std::string_view absolutePath);
};

}  // namespace device
