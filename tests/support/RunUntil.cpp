/*
 * Polls a condition against a steady-clock deadline. Both public waits share one loop and differ
 * in the step they hand it: an engine frame with an optional hook, or nothing.
 */
#include "support/RunUntil.h"

#include <thread>

#include "platform/engine/FrameLoop.h"

namespace testing_support {
namespace {

// Short enough that a frame-driven wait stays quick, long enough that other threads run.
constexpr std::chrono::microseconds kPause{300};

bool Wait(const std::function<bool()>& done, std::chrono::milliseconds deadline,
          const std::function<void()>& step) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    // Asks once more at the deadline, so a condition that came true since the loop's own check
    // still counts.
    if (std::chrono::steady_clock::now() >= end) return done();
    if (step) step();
    std::this_thread::sleep_for(kPause);
  }
  return true;
}

}  // namespace

bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline,
              const std::function<void()>& afterFrame) {
  return Wait(done, deadline, [&] {
    engine::FrameLoop::RunFrame();
    if (afterFrame) afterFrame();
  });
}

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  return Wait(done, deadline, {});
}

}  // namespace testing_support
