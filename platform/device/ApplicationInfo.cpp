/*
 * Answers questions about the running process from environment variables, the dynamic loader, the
 * network interfaces and /proc, beside a few fixed answers. Nothing is kept between calls, so the
 * methods need no order, and a lookup that fails gives an empty text or NotReachable instead of
 * throwing. The build id takes two steps: buildGUID asks which loaded object holds its own code,
 * then FindBuildId picks that object out of the loader's walk and writes its note as hex.
 */
#include "platform/device/ApplicationInfo.h"

#include <dlfcn.h>
#include <elf.h>
#include <ifaddrs.h>
#include <link.h>
#include <net/if.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "platform/device/SystemInfo.h"
#include "platform/engine/Application.h"
#include "platform/gfx/Display.h"

namespace device {
namespace {

struct BuildIdSearch {
  const void* base = nullptr;
  std::string id;
};

// Callback for dl_iterate_phdr, where returning 0 goes on to the next loaded object and any other
// value ends the walk. The id is appended to the search that data points to.
int FindBuildId(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<BuildIdSearch*>(data);
  // dlpi_addr is the load bias. It equals the base address from dladdr when the object is linked
  // from address 0, as shared libraries normally are.
  if (reinterpret_cast<const void*>(info->dlpi_addr) != search->base) return 0;
  for (int i = 0; i < info->dlpi_phnum; ++i) {
    const ElfW(Phdr)& ph = info->dlpi_phdr[i];
    if (ph.p_type != PT_NOTE) continue;
    auto* p = reinterpret_cast<const unsigned char*>(info->dlpi_addr + ph.p_vaddr);
    const unsigned char* end = p + ph.p_memsz;
    while (p + sizeof(ElfW(Nhdr)) <= end) {
      auto* note = reinterpret_cast<const ElfW(Nhdr)*>(p);
      const unsigned char* name = p + sizeof(ElfW(Nhdr));
      // Name and descriptor are each padded to a multiple of 4 bytes: a size of 4 stays 4, a size
      // of 5 takes 8.
      const unsigned char* desc = name + ((note->n_namesz + 3) & ~3u);
      // n_namesz counts the closing zero, so "GNU" has size 4 and memcmp compares that zero too.
      // Other owners may use the same type number, hence the check of the name.
      if (note->n_type == NT_GNU_BUILD_ID && note->n_namesz == 4 &&
          std::memcmp(name, "GNU", 4) == 0) {
        static const char* digits = "0123456789abcdef";
        // High half first, so the byte 0xa7 becomes "a7" and a 20-byte id gives 40 characters.
        for (unsigned k = 0; k < note->n_descsz; ++k) {
          search->id += digits[desc[k] >> 4];
          search->id += digits[desc[k] & 15];
        }
        return 1;
      }
      p = desc + ((note->n_descsz + 3) & ~3u);
    }
  }
  // The right object was searched and has no build id, so going on is useless; the id stays empty.
  return 1;
}

}  // namespace

std::string_view Name(NetworkReachability v) {
  switch (v) {
    case NetworkReachability::ReachableViaCarrierDataNetwork:
      return "ReachableViaCarrierDataNetwork";
    case NetworkReachability::ReachableViaLocalAreaNetwork:
      return "ReachableViaLocalAreaNetwork";
    default:
      return "NotReachable";
  }
}

// BelowNormal has no case of its own and shares the default with values outside the enum.
std::string_view Name(ThreadPriority v) {
  switch (v) {
    case ThreadPriority::Low:
      return "Low";
    case ThreadPriority::Normal:
      return "Normal";
    case ThreadPriority::High:
      return "High";
    default:
      return "BelowNormal";
  }
}

std::string_view Name(ApplicationInstallMode v) {
  switch (v) {
    case ApplicationInstallMode::Store:
      return "Store";
    case ApplicationInstallMode::DeveloperBuild:
      return "DeveloperBuild";
    case ApplicationInstallMode::Adhoc:
      return "Adhoc";
    case ApplicationInstallMode::Enterprise:
      return "Enterprise";
    case ApplicationInstallMode::Editor:
      return "Editor";
    default:
      return "Unknown";
  }
}

std::string_view Name(ApplicationSandboxType v) {
  switch (v) {
    case ApplicationSandboxType::NotSandboxed:
      return "NotSandboxed";
    case ApplicationSandboxType::Sandboxed:
      return "Sandboxed";
    case ApplicationSandboxType::SandboxBroken:
      return "SandboxBroken";
    default:
      return "Unknown";
  }
}

std::string ApplicationInfo::platformName() {
  switch (engine::Application::platform()) {
    case engine::RuntimePlatform::Android:
      return "Android";
    case engine::RuntimePlatform::IPhone:
      return "IPhone";
    case engine::RuntimePlatform::WebPlayer:
      return "WebPlayer";
    case engine::RuntimePlatform::Editor:
      return "Editor";
    default:
      return "LinuxPlayer";
  }
}

std::string ApplicationInfo::systemLanguage() {
  std::string locale;
  // The first variable that is set and not empty decides, even if its language turns out to be
  // unlisted.
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
    if (const char* v = std::getenv(var); v && *v) {
      locale = v;
      break;
    }
  // Prefixes are tried from the top, so zh_TW and zh_HK must stand before zh: "zh_TW.UTF-8" gives
  // ChineseTraditional, while "zh_CN.UTF-8" falls through to zh and gives ChineseSimplified.
  static constexpr std::pair<const char*, const char*> languages[] = {
      {"zh_TW", "ChineseTraditional"},
      {"zh_HK", "ChineseTraditional"},
      {"zh", "ChineseSimplified"},
      {"en", "English"},
      {"ja", "Japanese"},
      {"ko", "Korean"},
      {"fr", "French"},
      {"de", "German"},
      {"es", "Spanish"},
      {"pt", "Portuguese"},
      {"ru", "Russian"},
      {"it", "Italian"},
      {"th", "Thai"},
      {"vi", "Vietnamese"},
      {"id", "Indonesian"}};
  for (auto& [prefix, language] : languages)
    if (locale.rfind(prefix, 0) == 0) return language;
  return "Unknown";
}

std::string ApplicationInfo::cloudProjectId() {
  return {};
}

std::string ApplicationInfo::buildGUID() {
  Dl_info self{};
  // dladdr returns 0 on failure, unlike most C calls. This method's own address serves as the
  // marker for the library it was linked into.
  if (!dladdr(reinterpret_cast<const void*>(&ApplicationInfo::buildGUID), &self)) return {};
  BuildIdSearch search;
  search.base = self.dli_fbase;
  dl_iterate_phdr(FindBuildId, &search);
  return search.id;
}

NetworkReachability ApplicationInfo::internetReachability() {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
  bool up = false;
  // An interface can be listed without an address, so ifa_addr is tested before its family is
  // read. The loop ends at the first match, and carrier data is never told apart from a local
  // network.
  for (ifaddrs* a = list; a && !up; a = a->ifa_next)
    up = a->ifa_addr && (a->ifa_flags & IFF_UP) && (a->ifa_flags & IFF_RUNNING) &&
         !(a->ifa_flags & IFF_LOOPBACK) &&
         (a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6);
  freeifaddrs(list);
  return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

bool ApplicationInfo::isPlaying() {
  return true;
}
bool ApplicationInfo::isSplashScreenFinished() {
  return true;  // the player shows no splash screen of its own
}
bool ApplicationInfo::runInBackground() {
  return true;
}
std::string ApplicationInfo::installerName() {
  return {};  // a player unpacked or built in place has no installer
}
ApplicationInstallMode ApplicationInfo::installMode() {
  return engine::Application::isEditor() ? ApplicationInstallMode::Editor
                                         : ApplicationInstallMode::Unknown;
}
ApplicationSandboxType ApplicationInfo::sandboxType() {
  std::error_code ec;
  // With the error code, a path that cannot be checked counts as absent instead of throwing. SNAP
  // counts as soon as it is set, even to an empty text.
  if (std::filesystem::exists(SystemInfo::PathOf("/.flatpak-info"), ec) || std::getenv("SNAP"))
    return ApplicationSandboxType::Sandboxed;
  return ApplicationSandboxType::NotSandboxed;
}
bool ApplicationInfo::isConsolePlatform() {
  return false;
}
std::string ApplicationInfo::dataPath() {
  std::error_code ec;
  auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

bool ApplicationInfo::isFocused() {
  return gfx::Display::focused();
}

}  // namespace device
