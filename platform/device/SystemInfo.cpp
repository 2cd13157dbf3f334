/*
 * Gathers facts about the machine from the kernel's text files, sysconf, uname and gethostname,
 * and gives a fallback where a fact is missing. File reads go through PathOf, which puts the test
 * root in front, mostly by way of FirstLine for one-value files and KeyedValue for "key : value"
 * files. The system calls ignore that root, so processor count, host name and kernel name are
 * those of the real machine even in tests. Nothing but the root is kept between calls.
 */
#include "platform/device/SystemInfo.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace device {
namespace {

std::string& root() {
  static std::string r;
  return r;
}

std::string Trim(std::string s) {
  const char* ws = " \t\r\n";
  // For a string of nothing but white space find_first_not_of gives npos and this erases
  // everything. The next line then gets npos + 1, which wraps to 0, and erasing from 0 in an empty
  // string is allowed.
  s.erase(0, s.find_first_not_of(ws));
  s.erase(s.find_last_not_of(ws) + 1);
  return s;
}

// First line of a file, trimmed; empty when the file cannot be read.
std::string FirstLine(std::string_view absolutePath) {
  // Callers pass the path without the root; a file that cannot be opened leaves the line empty.
  std::ifstream in(SystemInfo::PathOf(absolutePath));
  std::string line;
  std::getline(in, line);
  return Trim(line);
}

// The value of the first "key : value" line of a file whose key is `key`.
std::string KeyedValue(std::string_view absolutePath, std::string_view key) {
  std::ifstream in(SystemInfo::PathOf(absolutePath));
  std::string line;
  while (std::getline(in, line)) {
    // Only the first colon splits, so a value may itself hold colons. Lines without one, such as
    // the blank lines between processors in cpuinfo, are skipped.
    auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    if (Trim(line.substr(0, colon)) == key) return Trim(line.substr(colon + 1));
  }
  return {};
}

// The first power supply of type "Battery" ("" when there is none).
std::string BatteryFolder() {
  std::error_code ec;
  // With an error_code a missing folder, usual on machines without power supplies, ends the search
  // instead of throwing.
  std::filesystem::directory_iterator it(SystemInfo::PathOf("/sys/class/power_supply"), ec), end;
  for (; !ec && it != end; it.increment(ec)) {
    std::ifstream in(it->path() / "type");
    std::string type;
    std::getline(in, type);
    // The path is returned without the test root, because FirstLine adds the root again when the
    // caller reads a file below it.
    if (Trim(type) == "Battery") return "/sys/class/power_supply/" + it->path().filename().string();
  }
  return {};
}

std::string Hex(const unsigned char* bytes, unsigned length) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned i = 0; i < length; ++i) {
    // High four bits first: 0xAF becomes "af".
    out += digits[bytes[i] >> 4];
    out += digits[bytes[i] & 15];
  }
  return out;
}

}  // namespace

std::string_view Name(DeviceType v) {
  switch (v) {
    case DeviceType::Handheld:
      return "Handheld";
    case DeviceType::Console:
      return "Console";
    case DeviceType::Desktop:
      return "Desktop";
    default:
      return "Unknown";
  }
}

std::string_view Name(OperatingSystemFamily v) {
  switch (v) {
    case OperatingSystemFamily::MacOSX:
      return "MacOSX";
    case OperatingSystemFamily::Windows:
      return "Windows";
    case OperatingSystemFamily::Linux:
      return "Linux";
    default:
      return "Other";
  }
}

std::string_view Name(BatteryStatus v) {
  switch (v) {
    case BatteryStatus::Charging:
      return "Charging";
    case BatteryStatus::Discharging:
      return "Discharging";
    case BatteryStatus::NotCharging:
      return "NotCharging";
    case BatteryStatus::Full:
      return "Full";
    default:
      return "Unknown";
  }
}

void SystemInfo::SetRootForTests(std::string r) {
  root() = std::move(r);
}

std::string SystemInfo::PathOf(std::string_view absolutePath) {
  // Plain joining of text is needed: std::filesystem's / operator would drop the root in front of
  // an absolute path.
  return root() + std::string(absolutePath);
}

std::string SystemInfo::deviceUniqueIdentifier(std::string_view applicationIdentifier) {
  std::string machineId = FirstLine("/etc/machine-id");
  if (machineId.empty()) machineId = FirstLine("/var/lib/dbus/machine-id");
  if (machineId.empty()) return std::string(kUnsupportedIdentifier);
  unsigned char mac[EVP_MAX_MD_SIZE];
  unsigned length = 0;
  // The application identifier is the key and the machine id the message. Swapping them, or
  // changing the hash, would change every identifier already handed out. SHA-256 fills 32 bytes of
  // mac, so the result has 64 hex digits.
  if (!HMAC(EVP_sha256(), applicationIdentifier.data(),
            static_cast<int>(applicationIdentifier.size()),
            reinterpret_cast<const unsigned char*>(machineId.data()), machineId.size(), mac,
            &length))
    return std::string(kUnsupportedIdentifier);
  return Hex(mac, length);
}

std::string SystemInfo::deviceName() {
  char name[256] = {};
  // One byte is held back so that the zeroed buffer stays terminated even when a long host name is
  // cut.
  if (gethostname(name, sizeof name - 1) != 0) return std::string(kUnsupportedIdentifier);
  return name;
}

DeviceType SystemInfo::deviceType() {
  return DeviceType::Desktop;
}

std::string SystemInfo::deviceModel() {
  std::string vendor = FirstLine("/sys/class/dmi/id/sys_vendor");
  std::string product = FirstLine("/sys/class/dmi/id/product_name");
  // Trim removes the joining space when either part is missing, and leaves an empty string when
  // both are.
  std::string model = Trim(vendor + " " + product);
  return model.empty() ? std::string(kUnsupportedIdentifier) : model;
}

std::string SystemInfo::processorType() {
  std::string model = KeyedValue("/proc/cpuinfo", "model name");
  if (model.empty()) model = KeyedValue("/proc/cpuinfo", "Hardware");  // ARM kernels
  return model.empty() ? std::string(kUnsupportedIdentifier) : model;
}

int SystemInfo::processorCount() {
  // Counts the processors online now, not those installed; sysconf gives -1 on failure, which
  // becomes 1.
  long n = sysconf(_SC_NPROCESSORS_ONLN);
  return n > 0 ? static_cast<int>(n) : 1;
}

int SystemInfo::processorFrequency() {
  std::string mhz = KeyedValue("/proc/cpuinfo", "cpu MHz");
  // The first processor's current speed, rounded: "2399.998" gives 2400.
  if (!mhz.empty()) return static_cast<int>(std::lround(std::atof(mhz.c_str())));
  // Kernels without "cpu MHz" (ARM) tell the highest frequency in kHz.
  std::string khz = FirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq");
  return khz.empty() ? 0 : static_cast<int>(std::atol(khz.c_str()) / 1000);
}

int SystemInfo::systemMemorySize() {
  std::string total = KeyedValue("/proc/meminfo", "MemTotal");  // "16318420 kB"
  // kB to MB, rounded down: 16318420 / 1024 gives 15935.
  if (!total.empty()) return static_cast<int>(std::atoll(total.c_str()) / 1024);
  long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGE_SIZE);
  // Widened before multiplying so that the byte count fits where long has 32 bits. The shift by 20
  // turns bytes into MB: 4194304 pages of 4096 bytes give 16384.
  return pages > 0 && page > 0 ? static_cast<int>(static_cast<long long>(pages) * page >> 20) : 0;
}

OperatingSystemFamily SystemInfo::operatingSystemFamily() {
  utsname u{};
  if (uname(&u) != 0) return OperatingSystemFamily::Other;
  std::string_view sys = u.sysname;
  if (sys == "Linux") return OperatingSystemFamily::Linux;
  // Darwin is the name the macOS kernel reports.
  if (sys == "Darwin") return OperatingSystemFamily::MacOSX;
  return OperatingSystemFamily::Other;
}

std::string SystemInfo::operatingSystem() {
  utsname u{};
  if (uname(&u) != 0) return std::string(kUnsupportedIdentifier);
  std::string text = std::string(u.sysname) + " " + u.release + " " + u.machine;
  std::string pretty;
  std::ifstream in(PathOf("/etc/os-release"));  // KEY=value lines, values maybe quoted
  std::string line;
  // The loop does not stop at a match, so the last PRETTY_NAME line wins; 12 is the length of
  // "PRETTY_NAME=".
  while (std::getline(in, line))
    if (line.rfind("PRETTY_NAME=", 0) == 0) pretty = Trim(line.substr(12));
  // The size check keeps a lone quote, which is both front and back, from being taken for a pair.
  if (pretty.size() >= 2 && pretty.front() == '"' && pretty.back() == '"')
    pretty = pretty.substr(1, pretty.size() - 2);
  return pretty.empty() ? text : text + " (" + pretty + ")";
}

BatteryStatus SystemInfo::batteryStatus() {
  std::string folder = BatteryFolder();
  if (folder.empty()) return BatteryStatus::Unknown;
  std::string status = FirstLine(folder + "/status");
  if (status == "Charging") return BatteryStatus::Charging;
  if (status == "Discharging") return BatteryStatus::Discharging;
  // The kernel writes this state as two words, unlike Name(), which gives "NotCharging".
  if (status == "Not charging") return BatteryStatus::NotCharging;
  if (status == "Full") return BatteryStatus::Full;
  return BatteryStatus::Unknown;
}

float SystemInfo::batteryLevel() {
  std::string folder = BatteryFolder();
  if (folder.empty()) return -1.0f;
  std::string capacity = FirstLine(folder + "/capacity");
  if (capacity.empty()) return -1.0f;
  // The file holds a percentage: "87" gives 0.87.
  return static_cast<float>(std::atoi(capacity.c_str())) / 100.0f;
}

bool SystemInfo::supportsAudio() {
  std::ifstream in(PathOf("/proc/asound/cards"));
  std::string line;
  std::getline(in, line);
  // The stream test fails for a missing or empty file. With no card the kernel still writes a
  // line, which says "no soundcards".
  return in && line.find("no soundcards") == std::string::npos && !Trim(line).empty();
}

}  // namespace device
