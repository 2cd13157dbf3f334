#pragma once

namespace RJFramework {

// Frame rate over intervals of unscaled time. An interval closes on the first frame that
// carries the accumulated time above its length (that frame counts in it); the figures change
// only then.
class FPSCounter {
 public:
  explicit FPSCounter(float interval) : m_Interval(interval) {}

  // Once a frame.
  void Update();

  float FPS() const { return m_FPS; }
  // 1 / the longest frame of the last closed interval.
  float minFPS() const { return m_MinFPS; }

 private:
  float m_Interval;
  float m_Time = 0;
  int m_Count = 0;
  float m_FPS = 0;
  float m_MaxTime = 0;
  float m_MinFPS = 0;
};

}  // namespace RJFramework
