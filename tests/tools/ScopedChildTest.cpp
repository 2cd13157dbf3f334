// The guard that the tool tests start executables under: however a test ends, its child is gone
// and reaped.

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>

#include "support/ScopedChild.h"

namespace toolstest {
namespace {

using testing_support::ScopedChild;

enum class Child { ExitsWith3, RunsOn, IgnoresSigterm };

// A child doing `kind`, running by the time this returns.
pid_t Start(Child kind) {
  int ready[2];
  if (pipe(ready) != 0) return -1;
  const pid_t pid = fork();
  if (pid == 0) {
    // Exits without writing the ready byte, which is why the parent does not read one for this
    // kind.
    if (kind == Child::ExitsWith3) _exit(3);
    // Has to come before the ready byte: once the parent has read that, it may send SIGTERM, and
    // the default action would end the child.
    if (kind == Child::IgnoresSigterm) signal(SIGTERM, SIG_IGN);
    if (write(ready[1], "x", 1) != 1) _exit(1);
    for (;;) pause();
  }
  // With the parent's write end closed, a child that dies early makes the read return 0 instead of
  // blocking for good.
  close(ready[1]);
  char c;
  if (kind != Child::ExitsWith3 && read(ready[0], &c, 1) != 1) ADD_FAILURE() << "no child";
  close(ready[0]);
  return pid;
}

std::string Describe(std::optional<int> status) {
  if (!status) return "none";
  if (WIFEXITED(*status)) return "exit " + std::to_string(WEXITSTATUS(*status));
  if (WIFSIGNALED(*status)) return "signal " + std::to_string(WTERMSIG(*status));
  return "status " + std::to_string(*status);
}

bool Reaped(pid_t pid) {
  // A child still running would give 0 and an unreaped one its pid; ECHILD means that nothing is
  // left to collect.
  return waitpid(pid, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

TEST(ScopedChild, WaitAndStopGiveTheStatusOrKillAtTheDeadline) {
  using std::chrono::milliseconds;
  struct Case {
    const char* what;
    Child kind;
    bool stop;  // SIGTERM first
    const char* status;
  };
  const Case cases[] = {
      {"ends by itself", Child::ExitsWith3, false, "exit 3"},
      {"ends on SIGTERM", Child::RunsOn, true, "signal 15"},
      {"ignores SIGTERM: killed at the deadline", Child::IgnoresSigterm, true, "none"},
      {"never ends: killed at the deadline", Child::RunsOn, false, "none"},
  };
  for (const Case& c : cases) {
    const pid_t pid = Start(c.kind);
    ASSERT_GT(pid, 0) << c.what;
    ScopedChild child(pid);
    // The cases expected to run out their deadline get a short one; the others get the full
    // allowance, so a loaded machine does not fail them.
    const milliseconds deadline =
        std::string(c.status) == "none" ? milliseconds(100) : testing_support::kWaitDeadline;
    EXPECT_EQ(Describe(c.stop ? child.Stop(SIGTERM, deadline) : child.Wait(deadline)), c.status)
        << c.what;
    EXPECT_TRUE(Reaped(pid)) << c.what;
    EXPECT_EQ(Describe(child.Wait()), "none") << c.what << ": reaped once";
  }
}

// Outside the function because the pid is needed after its early return, and because
// EXPECT_FATAL_FAILURE cannot use the local variables of the test around it.
pid_t abandoned = -1;

void FailHalfWay() {
  abandoned = Start(Child::RunsOn);
  ScopedChild child(abandoned);
  // Returns from the function here, which runs the guard's destructor while the child is still
  // paused.
  ASSERT_TRUE(false) << "failed half-way";
}

TEST(ScopedChild, AFailedAssertLeavesNoChildBehind) {
  EXPECT_FATAL_FAILURE(FailHalfWay(), "failed half-way");
  ASSERT_GT(abandoned, 0);
  EXPECT_TRUE(Reaped(abandoned));
}

}  // namespace
}  // namespace toolstest
