#pragma once

namespace engine {

// What kind of build is running. A debug build is one compiled without NDEBUG; release and
// release-with-symbols builds are not.
class BuildInfo {
 public:
  static constexpr bool isDebugBuild() {
#ifdef NDEBUG
    return false;
#else
    return true;
#endif
  }
};

}  // namespace engine
