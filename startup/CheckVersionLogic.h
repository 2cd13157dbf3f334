#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/engine/Routine.h"

namespace startup {

// Fetches the client configuration, hands its resource URLs to the version facade and starts
// the update check with its resource version. Asks twice at most, the second time at the same
// address.
class CheckVersionLogic {
 public:
  static CheckVersionLogic& Instance();

  // Set when the first request has failed; never cleared, so every later check is a last try.
  bool m_IsStandByDomain = false;
  // The resource version for this platform; empty until a configuration names one.
  std::string ResVersion;
  // The configuration asks for the update-size dialog.
  bool showUpdateTip = false;

  void Check();
  engine::Routine StartCheck();

  // Colour type of the centre tip shown when the configuration cannot be fetched.
  static constexpr int kFailureTipColorType = 1;
  static constexpr float kFailureTipSeconds = 1.5f;

 private:
  // The configuration read (ReadClientConfiguration) and acted on: the update check with its
  // resource version, or the failure box with why.
  void Take(std::string_view text);
  // Every road that ends the check without an update check ends on the failure box with why.
  static void Fail(const std::string& reason);

  static std::unique_ptr<CheckVersionLogic> m_Instance;
};

}  // namespace startup
