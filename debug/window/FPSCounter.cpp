#include "debug/window/FPSCounter.h"

#include "platform/engine/Time.h"

namespace RJFramework {

void FPSCounter::Update() {
  ++m_Count;
  float dt = engine::Time::unscaledDeltaTime();
  if (m_MaxTime < dt) m_MaxTime = dt;
  m_Time += dt;
  if (m_Time > m_Interval) {
    m_MinFPS = 1 / m_MaxTime;
    m_FPS = static_cast<float>(m_Count) / m_Time;
    m_Time = 0;
    m_Count = 0;
    m_MaxTime = 0;
  }
}

}  // namespace RJFramework
