/*
 * Answers a small set of Android system calls from the Linux process itself. A caller gets the
 * process id from the built-in class, then goes from Application to its activity manager, which
 * returns memory records read from /proc. A record gives its figures one by one as integers or
 * together as a map, whose forEach hands the entries to a proxy. Unknown methods and wrong
 * argument counts end in BridgeError.
 */
#include "platform/android/SystemServices.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

namespace android {
namespace {

// Holds the sums over all mappings of the process, such as Pss and the private, shared and swap
// sizes.
constexpr const char* kSmapsRollup = "/proc/self/smaps_rollup";
// Read for VmHWM, the peak resident size, which the rollup does not have.
constexpr const char* kStatus = "/proc/self/status";

// Map key -> line name in the files, in the order the map is filled.
constexpr std::pair<const char*, const char*> kStatsKeys[] = {
    {"summary.total-pss", "Pss"},
    {"summary.pss-anon", "Pss_Anon"},
    {"summary.pss-file", "Pss_File"},
    {"summary.pss-shmem", "Pss_Shmem"},
    {"summary.private-dirty", "Private_Dirty"},
    {"summary.private-clean", "Private_Clean"},
    {"summary.shared-dirty", "Shared_Dirty"},
    {"summary.shared-clean", "Shared_Clean"},
    {"summary.swap", "Swap"},
    {"summary.swap-pss", "SwapPss"},
    {"summary.total-rss", "Rss"},
    {"summary.peak-rss", "VmHWM"},
};

// Integer method -> line name.
constexpr std::pair<const char*, const char*> kMethods[] = {
    {"getTotalPss", "Pss"},
    {"getTotalPrivateDirty", "Private_Dirty"},
    {"getTotalPrivateClean", "Private_Clean"},
    {"getTotalSharedDirty", "Shared_Dirty"},
    {"getTotalSharedClean", "Shared_Clean"},
    {"getTotalSwappedOut", "Swap"},
    {"getTotalSwappedOutPss", "SwapPss"},
    {"getTotalRss", "Rss"},
};

// Every "Name:   123 kB" line of a /proc file; other lines are skipped.
void ReadKbLines(const char* path, MemoryInfo::Figures& out) {
  std::ifstream in(path);
  if (!in)
    throw BridgeError(std::string("memory info: cannot read ") + path + ": " +
                      std::strerror(errno));
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    // The header's first colon is in its device number, after several spaces, while a figure's
    // colon comes before any space. In "Pss:    123 kB" the colon is at 3 and the first space at
    // 4, so the line is kept.
    if (colon == std::string::npos || line.find(' ') < colon) continue;  // the range header
    std::istringstream rest(line.substr(colon + 1));
    long long kb = 0;
    std::string unit;
    // Both a number and the unit must parse, so "Threads: 12" is skipped for want of a unit. The
    // sample line above yields the pair Pss and 123.
    if (rest >> kb >> unit && unit == "kB") out.emplace_back(line.substr(0, colon), kb);
  }
}

void NeedArgs(const std::string& method, const Values& args, std::size_t count) {
  if (args.size() != count)
    throw BridgeError("bridge: " + method + " takes " + std::to_string(count) +
                      " argument(s), got " + std::to_string(args.size()));
}

}  // namespace

// A null result means that the name is not built in; PlatformClass::Open turns it into a
// BridgeError.
std::shared_ptr<const PlatformClass::Members> BuiltinClass(const std::string& name) {
  if (name == "android.os.Process") {
    static const auto process = std::make_shared<const PlatformClass::Members>(
        PlatformClass::Members{{}, {{"myPid", [](const Values& args) -> Value {
                                       NeedArgs("myPid", args, 0);
                                       return static_cast<int>(::getpid());
                                     }}}});
    return process;
  }
  return nullptr;
}

// ---- application and activity manager -------------------------------------------------------

ObjectHandle Application::Instance() {
  // One object for the whole process, so handles from separate calls compare equal.
  static const ObjectHandle app = std::make_shared<Application>();
  return app;
}

Value Application::Call(const std::string& method, const Values& args) {
  if (method != "getSystemService")
    throw BridgeError("bridge: Application has no method " + method);
  NeedArgs(method, args, 1);
  const auto name = ValueAs<std::string>(args[0]);
  if (name != kActivityService)
    throw BridgeError("bridge: no system service '" + name + "' on this platform");
  static const ObjectHandle manager = std::make_shared<ActivityManager>();
  return manager;
}

Value ActivityManager::Call(const std::string& method, const Values& args) {
  if (method != "getProcessMemoryInfo")
    throw BridgeError("bridge: ActivityManager has no method " + method);
  NeedArgs(method, args, 1);
  const IntArray pids = ValueAs<IntArray>(args[0]);
  ObjectArray records;
  // Gives one record per requested id, in order. An empty array gives an empty result, an id
  // listed twice is read twice, and a single foreign id fails the whole call.
  for (int pid : pids) {
    if (pid != static_cast<int>(::getpid()))
      throw BridgeError("bridge: getProcessMemoryInfo answers only for this process (" +
                        std::to_string(::getpid()) + "), not for " + std::to_string(pid));
    records.push_back(MemoryInfo::ReadSelf());
  }
  return records;
}

// ---- memory record --------------------------------------------------------------------------

std::shared_ptr<MemoryInfo> MemoryInfo::ReadSelf() {
  Figures figures;
  // Both reads append to the same list, and a file that cannot be opened fails the whole record.
  ReadKbLines(kSmapsRollup, figures);
  ReadKbLines(kStatus, figures);
  return std::make_shared<MemoryInfo>(std::move(figures));
}

// Returns null for a line the kernel did not give, which keeps a missing figure apart from a real
// 0. The pointer refers into this record and is valid only as long as it lives.
const long long* MemoryInfo::Figure(const std::string& name) const {
  for (const auto& [n, kb] : figures_)
    if (n == name) return &kb;
  return nullptr;
}

Value MemoryInfo::Call(const std::string& method, const Values& args) {
  if (method == "getMemoryStats") {
    NeedArgs(method, args, 0);
    StringMap::Entries entries;
    // Missing figures are left out of the map instead of failing the call. Values are plain kB
    // numbers as text, so a Swap line of 0 kB becomes "summary.swap" with "0".
    for (const auto& [key, line] : kStatsKeys)
      if (const long long* kb = Figure(line)) entries.emplace_back(key, std::to_string(*kb));
    return ObjectHandle(std::make_shared<StringMap>(std::move(entries)));
  }
  for (const auto& [name, line] : kMethods) {
    if (method != name) continue;
    NeedArgs(method, args, 0);
    const long long* kb = Figure(line);
    // A single figure has no way to be left out, so here a missing line is an error, unlike in
    // getMemoryStats.
    if (!kb) throw BridgeError("memory info: the kernel gives no " + std::string(line));
    return static_cast<int>(*kb);
  }
  throw BridgeError("bridge: MemoryInfo has no method " + method);
}

Value MemoryInfo::Get(const std::string& field) {
  throw BridgeError("memory info: no source for field " + field + " on this platform");
}

// ---- map ------------------------------------------------------------------------------------

Value StringMap::Call(const std::string& method, const Values& args) {
  if (method != "forEach") throw BridgeError("bridge: Map has no method " + method);
  NeedArgs(method, args, 1);
  // The cast gives null both for a null handle and for an object that is not a proxy, so the check
  // below covers these along with a wrong interface.
  auto proxy = std::dynamic_pointer_cast<PlatformProxy>(ValueAs<ObjectHandle>(args[0]));
  if (!proxy || proxy->interfaceName() != kBiConsumer)
    throw BridgeError(std::string("bridge: forEach needs a ") + kBiConsumer);
  // Calls the proxy on the caller's thread, in the order of the entries, and ignores its results.
  // An exception from accept ends the walk and reaches the caller.
  for (const auto& [key, value] : entries_) proxy->Call("accept", {key, value});
  return {};
}

}  // namespace android
