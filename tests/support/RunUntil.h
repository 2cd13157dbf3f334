#pragma once

#include <chrono>
#include <functional>

namespace testing_support {

// How long a wait may last before the test calls it failed. It bounds only what never comes,
// so it is generous: a loaded machine gets the real time it needs.
inline constexpr std::chrono::milliseconds kWaitDeadline = std::chrono::seconds(30);

// Runs frames until `done` holds or `deadline` of wall-clock time has passed; true when it held.
// `afterFrame`, when given, runs after each frame, before `done` is asked again. Each frame is
// followed by a short sleep, so that loopback servers and download workers on threads of their
// own get the processor; the deadline alone bounds the wait, never a count of frames.
bool RunUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline = kWaitDeadline,
              const std::function<void()>& afterFrame = {});

// The same wait without frames, for work that moves on threads of its own.
bool WaitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds deadline = kWaitDeadline);

}  // namespace testing_support
