#pragma once

// Facts of the running application that the engine's Application does not keep: the
// platform's own name and version, the system language, the build's identity, network
// reachability and how the application was installed. Read anew on every call.

#include <string>
#include <string_view>

namespace device {

enum class NetworkReachability {
  NotReachable = 0,
  ReachableViaCarrierDataNetwork = 1,
  ReachableViaLocalAreaNetwork = 2,
};
enum class ThreadPriority { Low = 0, BelowNormal = 1, Normal = 2, High = 4 };
enum class ApplicationInstallMode {
  Unknown = 0,
  Store = 1,
  DeveloperBuild = 2,
  Adhoc = 3,
  Enterprise = 4,
  Editor = 5,
};
enum class ApplicationSandboxType {
  Unknown = 0,
  NotSandboxed = 1,
  Sandboxed = 2,
  SandboxBroken = 3
};

std::string_view Name(NetworkReachability v);
std::string_view Name(ThreadPriority v);
std::string_view Name(ApplicationInstallMode v);
std::string_view Name(ApplicationSandboxType v);

class ApplicationInfo {
 public:
  static constexpr std::string_view kEngineName = "Wrenhold Platform";
  static constexpr std::string_view kEngineVersion = "1.0.0";

  static std::string platformName();  // engine::RuntimePlatform's name
  // The language of the user's locale (LC_ALL, LC_MESSAGES, LANG), as "English",
  // "ChineseSimplified", ...; "Unknown" for the C locale or an unlisted language.
  static std::string systemLanguage();
  // A text of no cloud project: the player belongs to none.
  static std::string cloudProjectId();
  // The GNU build id of the shell's library, in hex: it changes with every build.
  static std::string buildGUID();
  // Local-area when any interface besides loopback is up and has an address.
  static NetworkReachability internetReachability();
  // Background loads run at the engine's default priority; nothing changes it.
  static ThreadPriority backgroundLoadingPriority() { return ThreadPriority::BelowNormal; }
  static bool isPlaying();
  static bool isSplashScreenFinished();
  // The frame loop never pauses for a lost focus.
  static bool runInBackground();
  static std::string installerName();
  static ApplicationInstallMode installMode();
  static ApplicationSandboxType sandboxType();
  static bool isConsolePlatform();
  // The folder of the running executable, beside which the player's own data lies.
  static std::string dataPath();
  static bool isFocused();
};

}  // namespace device
