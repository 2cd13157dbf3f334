#pragma once

// The platform's own side of the bridge stand-in on Linux: the classes and services that the
// shell asks the device for, answered with this process's real figures. Only this process's own
// files are read (/proc/self/...), and nothing of them is logged.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/android/Bridge.h"

namespace android {

// The built-in platform classes, found by PlatformClass::Open when no registered class has the
// name; nullptr for any other name.
//   "android.os.Process"   static int myPid(): this process's id
std::shared_ptr<const PlatformClass::Members> BuiltinClass(const std::string& name);

// The app behind the player's activity. "getSystemService" with "activity" gives the activity
// manager; any other service name fails.
class Application : public PlatformObject {
 public:
  static constexpr const char* kActivityService = "activity";
  // The one application of this process.
  static ObjectHandle Instance();
  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) override;
};

// The activity-manager service. "getProcessMemoryInfo" with an int array of process ids gives an
// object array with one MemoryInfo per id. Only this process's own id is answered: another
// process's figures are not ours to read, so any other id fails the call.
class ActivityManager : public PlatformObject {
 public:
  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) override;
};

// This process's memory figures, read once when the record is made, all in kB.
//
// "getMemoryStats" gives a map of texts (whole numbers of kB), in this order; a key whose line
// the kernel does not give is left out:
//   key                     source
//   summary.total-pss       /proc/self/smaps_rollup  Pss
//   summary.pss-anon        /proc/self/smaps_rollup  Pss_Anon
//   summary.pss-file        /proc/self/smaps_rollup  Pss_File
//   summary.pss-shmem       /proc/self/smaps_rollup  Pss_Shmem
//   summary.private-dirty   /proc/self/smaps_rollup  Private_Dirty
//   summary.private-clean   /proc/self/smaps_rollup  Private_Clean
//   summary.shared-dirty    /proc/self/smaps_rollup  Shared_Dirty
//   summary.shared-clean    /proc/self/smaps_rollup  Shared_Clean
//   summary.swap            /proc/self/smaps_rollup  Swap
//   summary.swap-pss        /proc/self/smaps_rollup  SwapPss
//   summary.total-rss       /proc/self/smaps_rollup  Rss
//   summary.peak-rss        /proc/self/status        VmHWM
//
// Integer methods without arguments (kB):
//   getTotalPss             Pss
//   getTotalPrivateDirty    Private_Dirty
//   getTotalPrivateClean    Private_Clean
//   getTotalSharedDirty     Shared_Dirty
//   getTotalSharedClean     Shared_Clean
//   getTotalSwappedOut      Swap
//   getTotalSwappedOutPss   SwapPss
//   getTotalRss             Rss
//
// Fields: none. The device's per-heap splits ("dalvikPss", "nativePss", "otherPss" and their
// dirty and clean twins) have no honest source on Linux, so reading any field fails.
class MemoryInfo : public PlatformObject {
 public:
  using Figures = std::vector<std::pair<std::string, long long>>;  // name in the file, kB

  // Reads this process's files now; throws BridgeError naming the file that cannot be read.
  static std::shared_ptr<MemoryInfo> ReadSelf();
  explicit MemoryInfo(Figures figures) : figures_(std::move(figures)) {}

  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) override;
  Value Get(const std::string& field) override;

 private:
  const long long* Figure(const std::string& name) const;
  Figures figures_;
};

// A map of texts in the order it was filled. "forEach" takes a proxy of
// "java.util.function.BiConsumer" and calls its "accept" with each key and value, one entry
// after another, on the calling thread.
class StringMap : public PlatformObject {
 public:
  static constexpr const char* kBiConsumer = "java.util.function.BiConsumer";
  using Entries = std::vector<std::pair<std::string, std::string>>;
  explicit StringMap(Entries entries) : entries_(std::move(entries)) {}

  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) override;

 private:
  Entries entries_;
};

}  // namespace android
