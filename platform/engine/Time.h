#pragma once

namespace engine {

// Frame time, read by everything; written only by the frame loop.
class Time {
 public:
  static float time() { return static_cast<float>(time_); }
  static double timeAsDouble() { return time_; }
  static float unscaledTime() { return static_cast<float>(unscaledTime_); }
  static double unscaledTimeAsDouble() { return unscaledTime_; }
  static float deltaTime() { return deltaTime_; }
  static float unscaledDeltaTime() { return unscaledDeltaTime_; }
  static float smoothDeltaTime() { return smoothDeltaTime_; }
  static float timeScale() { return timeScale_; }
  static void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  static long frameCount() { return frameCount_; }
  // Seconds of the frame clock since start-up, read now (not at the frame's start).
  static float realtimeSinceStartup();

  // Upper bound of one frame's scaled step, so a long stall does not jump the game.
  static constexpr float kMaximumDeltaTime = 1.0f / 3.0f;

 private:
  friend class FrameLoop;
  static void Advance(double unscaledStep);
  static void Reset();

  static inline double time_ = 0;
  static inline double unscaledTime_ = 0;
  static inline float deltaTime_ = 0;
  static inline float unscaledDeltaTime_ = 0;
  static inline float smoothDeltaTime_ = 0;
  static inline float timeScale_ = 1;
  static inline long frameCount_ = 0;
};

}  // namespace engine
