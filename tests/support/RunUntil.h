#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// Runs frames until `done` holds, at most `maxFrames`; true when it held. With a `pause`, waits
// that long after each frame that left it false, so that loopback servers and download workers
// on threads of their own get the processor.
bool RunUntil(const std::function<bool()>& done, int maxFrames,
              std::chrono::microseconds pause = std::chrono::microseconds(0));

}  // namespace testing_support
