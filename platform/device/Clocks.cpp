#include "platform/device/Clocks.h"

#include <cmath>

#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"

namespace device {
namespace {

double loadedAt = 0;
// Listens from start-up on, so that loads before the first question count.
const int listener = engine::SceneManager::sceneLoaded().Add(
    [](const std::string&) { loadedAt = engine::Time::timeAsDouble(); });

float Steps(double seconds) {
  return static_cast<float>(std::floor(seconds / Clocks::kFixedDeltaTime) *
                            Clocks::kFixedDeltaTime);
}

}  // namespace

float Clocks::timeSinceLevelLoad() {
  (void)listener;
  const double now = engine::Time::timeAsDouble();
  // A reset clock (a new world in tests) starts before the last load it remembers.
  return static_cast<float>(now >= loadedAt ? now - loadedAt : now);
}

float Clocks::fixedTime() {
  return Steps(engine::Time::timeAsDouble());
}

float Clocks::fixedUnscaledTime() {
  return Steps(engine::Time::unscaledTimeAsDouble());
}

int Clocks::renderedFrameCount() {
  return static_cast<int>(engine::Time::frameCount());
}

}  // namespace device
