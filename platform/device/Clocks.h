#pragma once

// The clocks of engine::Time and those it does not keep. The engine runs no fixed-step
// updates: the fixed clocks are the frame clocks counted in whole fixed steps, and the GUI
// pass is never inside a fixed step.

namespace device {

class Clocks {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;
  static constexpr float kMaximumParticleDeltaTime = 0.03f;

  // Scaled seconds since the last scene load finished (since start-up before any load).
  static float timeSinceLevelLoad();
  static float fixedTime();
  static float fixedUnscaledTime();
  static float fixedDeltaTime() { return kFixedDeltaTime; }
  static float fixedUnscaledDeltaTime() { return kFixedDeltaTime; }
  static float maximumParticleDeltaTime() { return kMaximumParticleDeltaTime; }
  // Every frame renders once.
  static int renderedFrameCount();
  // 0: frames follow the clock, not a capture rate.
  static int captureFramerate() { return 0; }
  static bool inFixedTimeStep() { return false; }
};

}  // namespace device
