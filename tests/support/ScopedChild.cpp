/*
 * Reaps a child once: Wait polls for its end, Kill forces it, and both leave pid_ at -1, so later
 * calls and the destructor do nothing.
 */
#include "support/ScopedChild.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>

namespace testing_support {

ScopedChild::~ScopedChild() {
  Kill();
}

std::optional<int> ScopedChild::Wait(std::chrono::milliseconds deadline) {
  if (pid_ <= 0) return std::nullopt;
  int status = 0;
  bool lost = false;  // not our child any more: nothing to wait for
  const bool ended = WaitUntil(
      [&] {
        const pid_t got = waitpid(pid_, &status, WNOHANG);
        // An interrupted call is polled again; another error, such as ECHILD, ends the wait at
        // once instead of at the deadline.
        lost = got < 0 && errno != EINTR;
        return got == pid_ || lost;
      },
      deadline);
  if (!ended) {
    Kill();
    return std::nullopt;
  }
  pid_ = -1;
  if (lost) return std::nullopt;
  return status;
}

std::optional<int> ScopedChild::Stop(int signal, std::chrono::milliseconds deadline) {
  if (pid_ > 0) kill(pid_, signal);
  return Wait(deadline);
}

void ScopedChild::Kill() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  while (waitpid(pid_, nullptr, 0) < 0 && errno == EINTR) {
  }
  pid_ = -1;
}

}  // namespace testing_support
