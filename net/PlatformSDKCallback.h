#pragma once

#include <string_view>

#include "platform/engine/Component.h"

namespace net {

// The receiver of the channel SDK's answers, on the persistent object "PlatformSDKCallback":
// a successful login goes to QuDaoInterface's OnLoginSuc.
class PlatformSDKCallback : public engine::Component {
 public:
  static constexpr std::string_view kObjectName = "PlatformSDKCallback";
  static constexpr const char* kLoginSucceeded = "OnLoginSuc";

  void OnCreate() override;

  // The receiver object, found (inactive or not) or made, kept across scene loads.
  static engine::SceneObject* FindOrCreate();
};

}  // namespace net
