#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>

#include "support/RunUntil.h"

namespace testing_support {

// A child process of a test (a server, the player), killed and reaped when the guard goes unless
// it was reaped before: nothing a test started outlives it, however the test ends (a failed
// ASSERT returns early).
class ScopedChild {
 public:
  explicit ScopedChild(pid_t pid) : pid_(pid) {}
  ~ScopedChild();
  ScopedChild(const ScopedChild&) = delete;
  ScopedChild& operator=(const ScopedChild&) = delete;

  pid_t pid() const { return pid_; }
  // Waits for the child to end by itself; its wait status, or none when it was still running at
  // `deadline` (it is then killed and reaped) or was not this process's child to wait for.
  std::optional<int> Wait(std::chrono::milliseconds deadline = kWaitDeadline);
  // Sends `signal`, then waits as Wait does.
  std::optional<int> Stop(int signal, std::chrono::milliseconds deadline = kWaitDeadline);

 private:
  void Kill();

  pid_t pid_;  // -1 once reaped
};

}  // namespace testing_support
