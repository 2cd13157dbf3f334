/*
 * Checks the coroutines that a component runs over frames: when they step, what ends them, what
 * they can wait for, and delayed calls by name. StartRoutine runs a routine up to its first wait,
 * and the frame loop resumes it after the updates of later frames. The routines report through
 * references to locals of the test, so those locals must outlive every frame in which the routine
 * can still run. Timed cases count on the fixture's 20 ms frames.
 */
#include <stdexcept>

#include "EngineTestSupport.h"
#include "platform/engine/Routine.h"
#include "platform/engine/Time.h"
#include "support/LogCapture.h"

namespace enginetest {
namespace {
using engine::FrameLoop;
using engine::NextFrame;
using engine::Object;
using engine::Routine;
using engine::SceneObject;
using engine::Time;

// Has no behaviour of its own; it exists to own routines.
struct Host : engine::Component {};

class Routines : public EngineTest {};

// Notes the frame number at each step, then -1 once the loop is done, so a last element of -1
// means that the routine ran to its end.
Routine CountFrames(std::vector<long>& seen, int steps) {
  for (int i = 0; i < steps; ++i) {
    seen.push_back(Time::frameCount());
    co_await NextFrame();
  }
  seen.push_back(-1);
}

TEST_F(Routines, FirstStepRunsInsideStartThenOnceEachFrame) {
  auto* host = SceneObject::Create("h")->AddComponent<Host>();
  std::vector<long> seen;
  FrameLoop::RunFrame();  // frame 1
  host->StartRoutine(CountFrames(seen, 3));
  EXPECT_EQ(seen, (std::vector<long>{1})) << "first step is synchronous";
  // Frames 2 and 3 add their numbers, frame 4 leaves the loop and adds -1, and the last frame
  // finds nothing left to resume.
  FrameLoop::RunFrame();
  FrameLoop::RunFrame();
  FrameLoop::RunFrame();
  FrameLoop::RunFrame();
  EXPECT_EQ(seen, (std::vector<long>{1, 2, 3, -1}));
}

TEST_F(Routines, DiesWithItsHost) {
  auto* o = SceneObject::Create("h");
  auto* host = o->AddComponent<Host>();
  std::vector<long> seen;
  host->StartRoutine(CountFrames(seen, 100));
  FrameLoop::RunFrame();
  Object::Destroy(o);
  FrameLoop::RunFrame();
  // Counted after the frame that carries out the destruction; from here on the list must not grow.
  auto n = seen.size();
  FrameLoop::RunFrames(3);
  EXPECT_EQ(seen.size(), n);
  EXPECT_NE(seen.back(), -1);
}

TEST_F(Routines, DoesNotResumeOnceItsHostIsBeingDestroyed) {
  auto* o = SceneObject::Create("h");
  auto* host = o->AddComponent<Host>();
  std::vector<long> seen;
  host->StartRoutine(CountFrames(seen, 100));
  struct Killer : engine::Component {
    // Destroys the other object from inside the update phase, so the routine's host is already
    // marked when its turn comes in that same frame.
    SceneObject* target = nullptr;
    void OnUpdate() override { Object::Destroy(target); }
  };
  SceneObject::Create("k")->AddComponent<Killer>()->target = o;
  FrameLoop::RunFrame();  // destroyed in its update, before the routines' turn
  EXPECT_EQ(seen.size(), 1u);
}

TEST_F(Routines, StopsWhenItsObjectIsDeactivated) {
  auto* o = SceneObject::Create("h");
  auto* host = o->AddComponent<Host>();
  std::vector<long> seen;
  host->StartRoutine(CountFrames(seen, 100));
  // Deactivating ends the routine for good: activating the object again does not bring it back, so
  // only the step made inside StartRoutine is seen.
  o->SetActive(false);
  o->SetActive(true);
  FrameLoop::RunFrames(3);
  EXPECT_EQ(seen.size(), 1u);
}

// Throws only after a wait, so the exception comes up in the frame loop and not inside
// StartRoutine.
Routine Throws(int& reached) {
  reached = 1;
  co_await NextFrame();
  reached = 2;
  throw std::runtime_error("boom");
}

TEST_F(Routines, ExceptionEndsThatRoutineAloneAndIsLogged) {
  testing_support::LogCapture capture;
  auto* host = SceneObject::Create("h")->AddComponent<Host>();
  int reached = 0;
  std::vector<long> seen;
  // Started before the counting routine, so that an exception that got out of its own routine
  // would show in the other's result.
  host->StartRoutine(Throws(reached));
  host->StartRoutine(CountFrames(seen, 3));
  FrameLoop::RunFrames(5);
  const std::vector<std::string> logged = capture.Texts(engine::LogType::Exception);
  EXPECT_EQ(reached, 2);
  EXPECT_EQ(seen.back(), -1) << "the other routine ran to its end";
  ASSERT_EQ(logged.size(), 1u);
  EXPECT_NE(logged[0].find("boom"), std::string::npos);
}

Routine WaitSeconds(float s, bool realtime, double& resumedAt) {
  if (realtime)
    co_await engine::WaitForSecondsRealtime(s);
  else
    co_await engine::WaitForSeconds(s);
  // Unscaled time for both kinds of wait, so that the two results can be compared on one clock.
  resumedAt = Time::unscaledTimeAsDouble();
}

TEST_F(Routines, WaitsForScaledAndRealSeconds) {
  auto* host = SceneObject::Create("h")->AddComponent<Host>();
  Time::SetTimeScale(0.5f);
  // A routine that never resumes leaves -1, which fails the checks below.
  double scaled = -1, real = -1;
  host->StartRoutine(WaitSeconds(0.1f, false, scaled));
  host->StartRoutine(WaitSeconds(0.1f, true, real));
  FrameLoop::RunFrames(20);  // 20 ms frames
  // At 20 ms a frame the real wait takes about 5 frames. At half speed a frame adds only 10 ms of
  // scaled time, so the other takes about 10, or 0.2 s. The tolerance is one frame plus 1 ms.
  EXPECT_NEAR(real, 0.1, 0.021);
  EXPECT_NEAR(scaled, 0.2, 0.021) << "half speed doubles the wait";
}

Routine Child(std::vector<std::string>& log) {
  log.push_back("child 1");
  co_await NextFrame();
  log.push_back("child 2");
}

Routine Parent(std::vector<std::string>& log, bool& flag) {
  log.push_back("parent 1");
  co_await Child(log);
  log.push_back("parent 2");
  // The predicate reads the caller's variable by reference, so a change made between frames is
  // seen at the next check.
  co_await engine::WaitUntil([&] { return flag; });
  log.push_back("parent 3");
}

TEST_F(Routines, AwaitsAChildAndAPredicate) {
  auto* host = SceneObject::Create("h")->AddComponent<Host>();
  std::vector<std::string> log;
  bool flag = false;
  host->StartRoutine(Parent(log, flag));
  EXPECT_EQ(log, (std::vector<std::string>{"parent 1", "child 1"}));
  // The child ends in this frame and the parent goes on within it, without losing a frame to the
  // handover.
  FrameLoop::RunFrame();
  EXPECT_EQ(log.back(), "parent 2");
  FrameLoop::RunFrames(3);
  EXPECT_EQ(log.back(), "parent 2");
  flag = true;
  FrameLoop::RunFrame();
  EXPECT_EQ(log.back(), "parent 3");
}

TEST_F(Routines, DelayedCallByName) {
  struct Caller : engine::Component {
    int calls = 0;
    void OnCreate() override {
      // The name is registered at creation, so Invoke can find it as soon as AddComponent returns.
      DefineMethod("Ping", [this] { ++calls; });
    }
  };
  auto* c = SceneObject::Create("h")->AddComponent<Caller>();
  c->Invoke("Ping", 0.05f);
  EXPECT_TRUE(c->IsInvoking("Ping"));
  // Two frames make 40 ms, short of the 50 ms delay; four make 80 ms. The call comes once and does
  // not repeat.
  FrameLoop::RunFrames(2);
  EXPECT_EQ(c->calls, 0);
  FrameLoop::RunFrames(2);
  EXPECT_EQ(c->calls, 1);
  c->Invoke("Ping", 0.01f);
  // Cancelled before any frame runs; the 60 ms that follow are well past the 10 ms delay, so a
  // call still pending would have shown.
  c->CancelInvoke("Ping");
  FrameLoop::RunFrames(3);
  EXPECT_EQ(c->calls, 1);
}

}  // namespace
}  // namespace enginetest
