#pragma once

#include <cstdint>

namespace core {

enum class PlatformType : std::int32_t { EDITOR = 0, ANDROID = 1, IOS = 2, Window = 3, WEBGL = 4 };

// Build-platform flags, fixed when the program is built. This shell is the Android build: on a
// desktop it runs against the Android bridge stand-in and keeps these flags.
class Platform {
 public:
  static constexpr bool IsEditor = false;
  static constexpr bool IsAndroid = true;
  static constexpr bool IsIOS = false;
  static constexpr bool IsWebGL = false;
  static constexpr PlatformType mPlatformType = PlatformType::ANDROID;
};

}  // namespace core
