/*
 * Checks the condition before each frame and once after the last, so one that already holds costs
 * no frame.
 */
#include "support/RunUntil.h"

#include <thread>

#include "platform/engine/FrameLoop.h"

namespace testing_support {

bool RunUntil(const std::function<bool()>& done, int maxFrames, std::chrono::microseconds pause) {
  for (int i = 0; i < maxFrames; ++i) {
    if (done()) return true;
    engine::FrameLoop::RunFrame();
    // `done` may be called twice around one frame, so it should not change what it tests.
    if (pause.count() > 0 && !done()) std::this_thread::sleep_for(pause);
  }
  return done();
}

}  // namespace testing_support
