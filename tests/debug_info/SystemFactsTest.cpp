/*
 * Checks the facts about the machine that SystemInfo reads from system files. Most tests write
 * small copies of those files below a temporary root, and SystemInfo then reads them from there
 * instead of from the real /etc, /proc and /sys. NewMachine starts with an empty root, which is
 * how a missing file is tested. A few facts come from system calls and are compared with the real
 * machine's answer.
 */
#include <unistd.h>

#include "InfoTestSupport.h"
#include "platform/device/SystemInfo.h"

namespace {

using device::BatteryStatus;
using device::SystemInfo;
using infotest::InfoTest;

using SystemFacts = InfoTest;

constexpr const char* kMachineId = "4f1c2a7be0d94c1e8f3a5b6c7d8e9f01";

TEST_F(SystemFacts, TheDeviceIdIsAKeyedHashOfTheMachineIdNeverTheIdItself) {
  // The line break stands at the end as in a real machine-id file.
  WriteMachineFile("/etc/machine-id", std::string(kMachineId) + "\n");
  const std::string id = SystemInfo::deviceUniqueIdentifier("org.wrenhold.player");
  EXPECT_EQ(id.size(), 64u) << id;
  EXPECT_EQ(id.find(kMachineId), std::string::npos);
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier("org.wrenhold.player"), id) << "stable";
  // The application's name takes part in the hash, so the same machine gives two applications
  // different identifiers.
  EXPECT_NE(SystemInfo::deviceUniqueIdentifier("org.other.game"), id)
      << "another application gets an unrelated identifier";

  WriteMachineFile("/etc/machine-id", "0123456789abcdef0123456789abcdef\n");
  EXPECT_NE(SystemInfo::deviceUniqueIdentifier("org.wrenhold.player"), id)
      << "another machine, another identifier";
}

TEST_F(SystemFacts, WithoutAMachineIdTheDeviceIdIsUnsupported) {
  // The empty root matters here: without it the real machine's own id could be found.
  NewMachine();
  EXPECT_EQ(SystemInfo::deviceUniqueIdentifier("org.wrenhold.player"),
            SystemInfo::kUnsupportedIdentifier);
  WriteMachineFile("/var/lib/dbus/machine-id", std::string(kMachineId) + "\n");
  EXPECT_NE(SystemInfo::deviceUniqueIdentifier("org.wrenhold.player"),
            SystemInfo::kUnsupportedIdentifier)
      << "the older place of the id counts too";
}

// Supplies of another type are passed over, so AC does not hide BAT0. Without a battery the status
// is Unknown and the level -1, which cannot be mistaken for an empty battery at 0.
TEST_F(SystemFacts, BatteryFromTheFirstPowerSupplyOfTypeBattery) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    BatteryStatus status;
    float level;
  } cases[] = {
      {"no power supply", {}, BatteryStatus::Unknown, -1},
      {"mains only", {{"/sys/class/power_supply/AC/type", "Mains\n"}}, BatteryStatus::Unknown, -1},
      {"charging",
       {{"/sys/class/power_supply/AC/type", "Mains\n"},
        {"/sys/class/power_supply/BAT0/type", "Battery\n"},
        {"/sys/class/power_supply/BAT0/status", "Charging\n"},
        {"/sys/class/power_supply/BAT0/capacity", "57\n"}},
       BatteryStatus::Charging,
       0.57f},
      {"not charging",
       {{"/sys/class/power_supply/BAT1/type", "Battery\n"},
        {"/sys/class/power_supply/BAT1/status", "Not charging\n"},
        {"/sys/class/power_supply/BAT1/capacity", "100\n"}},
       BatteryStatus::NotCharging,
       1.0f},
  };
  for (const Case& c : cases) {
    // Each case needs its own root, or the BAT0 files of "charging" would still be there for the
    // case with BAT1.
    NewMachine();
    for (auto& [path, text] : c.files) WriteMachineFile(path, text);
    EXPECT_EQ(SystemInfo::batteryStatus(), c.status) << c.name;
    // The capacity file holds percent and the level is a fraction: 57 becomes 0.57.
    EXPECT_FLOAT_EQ(SystemInfo::batteryLevel(), c.level) << c.name;
  }
}

TEST_F(SystemFacts, ProcessorMemoryAndModelFromTheMachinesFiles) {
  WriteMachineFile("/proc/cpuinfo",
                   "processor\t: 0\nvendor_id\t: GenuineIntel\nmodel name\t: Test CPU @ 2.40GHz\n"
                   "cpu MHz\t\t: 2399.6\n\nprocessor\t: 1\ncpu MHz\t\t: 800.0\n");
  WriteMachineFile("/proc/meminfo", "MemTotal:       16318420 kB\nMemFree:  1 kB\n");
  WriteMachineFile("/sys/class/dmi/id/sys_vendor", "Acme\n");
  WriteMachineFile("/sys/class/dmi/id/product_name", "Box 9\n");
  EXPECT_EQ(SystemInfo::processorType(), "Test CPU @ 2.40GHz");
  EXPECT_EQ(SystemInfo::processorFrequency(), 2400) << "the first processor's, rounded";
  // Whole megabytes, rounded down: 16318420 kB / 1024 is about 15935.96.
  EXPECT_EQ(SystemInfo::systemMemorySize(), 15935);
  EXPECT_EQ(SystemInfo::deviceModel(), "Acme Box 9");
  // The count is asked of the running system, so the two processors in the written cpuinfo have no
  // part in it.
  EXPECT_EQ(SystemInfo::processorCount(), static_cast<int>(sysconf(_SC_NPROCESSORS_ONLN)));
}

TEST_F(SystemFacts, AnEmptyMachineSaysWhatItDoesNotKnow) {
  NewMachine();
  EXPECT_EQ(SystemInfo::processorType(), SystemInfo::kUnsupportedIdentifier);
  EXPECT_EQ(SystemInfo::deviceModel(), SystemInfo::kUnsupportedIdentifier);
  EXPECT_EQ(SystemInfo::processorFrequency(), 0);
  EXPECT_GT(SystemInfo::systemMemorySize(), 0) << "memory falls back to sysconf";
  EXPECT_FALSE(SystemInfo::supportsAudio());
  WriteMachineFile("/proc/asound/cards", " 0 [PCH            ]: HDA-Intel - HDA Intel PCH\n");
  EXPECT_TRUE(SystemInfo::supportsAudio());
  // The file exists in this case too, so its mere presence must not count as a sound card.
  WriteMachineFile("/proc/asound/cards", "--- no soundcards ---\n");
  EXPECT_FALSE(SystemInfo::supportsAudio());
}

// Nothing is written here, so the facts come from the real machine.
TEST_F(SystemFacts, TheRealMachineAnswers) {
  char host[256] = {};
  // The zeroed buffer and the length of one less keep the last byte zero, so a name that is cut
  // short is still terminated.
  gethostname(host, sizeof host - 1);
  EXPECT_EQ(SystemInfo::deviceName(), host);
  EXPECT_EQ(SystemInfo::operatingSystemFamily(), device::OperatingSystemFamily::Linux);
  // A search that may start only at position 0 is a prefix test: the text has to begin with "Linux
  // ".
  EXPECT_EQ(SystemInfo::operatingSystem().rfind("Linux ", 0), 0u) << SystemInfo::operatingSystem();
}

}  // namespace
