#pragma once

#include <functional>

#include "platform/engine/Component.h"

namespace host {

// The shell's main component, on "GameState": before its first frame it makes the SDK receiver
// and the managers, sets the run-time constants and shows the boot panel, whose boot chain
// loads the start module. Its frame tick calls the game module's "Update" and the per-second
// callback.
class CSGame : public engine::Component {
 public:
  // Set by the loaded code: called about once a second of scaled time (at most once a frame).
  static inline std::function<void()> PerSecondCallBack;

  void OnStart() override;
  void OnUpdate() override;
  void OnDestroy() override;

 private:
  float secondAccumulator_ = 0.0f;
};

}  // namespace host
