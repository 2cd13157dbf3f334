#pragma once

#include <string>
#include <string_view>

namespace host {

// Where the start-up is, set by the start module (and the game-module loader) as it goes: one
// value that the demo driver and tests read instead of log lines and scene paths. The start
// module is a code module of its own; the value lives in the shell so that both sides see it.
class StartupStep {
 public:
  enum class Value {
    Booting = 0,        // the boot chain, before the start module shows anything
    Chooser = 1,        // the server-entry chooser asks for the entry list or a choice
    Configuration = 2,  // the client configuration is fetched
    Check = 3,          // the server's version is loaded and the update measured
    SizeDialog = 4,     // the update-size dialog waits for the player
    Download = 5,       // the update downloads and is made local
    HandedOver = 6,     // the game module's loader has started
    Failed = 7          // the start-up stopped; FailureText says why
  };

  static Value Current();
  // The reason of the last failure; empty unless Current() is Failed.
  static const std::string& FailureText();
  static void Set(Value step);
  // Stops at Failed with the reason, which is also logged as an error.
  static void Fail(std::string text);
  // Back to Booting (a new boot, tests).
  static void Reset();
  static std::string_view Name(Value step);
};

}  // namespace host
