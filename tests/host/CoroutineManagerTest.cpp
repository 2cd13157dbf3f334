/*
 * Checks that coroutines run on a single host object, made on demand and kept across scene loads,
 * and that stopping a routine, destroying the host or an exception ends just the routines it
 * should. CountFrames is the gauge: it counts once inside StartRoutine and once in each later
 * frame, so its counter shows whether a routine still runs.
 */
#include <string>

#include "host/CoroutineManager.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/SceneObject.h"
#include "support/WorldTest.h"

namespace worldtest {
namespace {
using host::CoroutineManager;

int HostObjects() {
  int n = 0;
  // Both lists are searched, so a host that was not kept across loads would be counted too.
  // Objects being destroyed can still be listed and are skipped.
  for (auto* roots : {&engine::SceneManager::KeptRoots, &engine::SceneManager::Roots})
    for (engine::SceneObject* root : (*roots)())
      if (!root->IsDestroying() && root->name() == "CoroutineManager") ++n;
  return n;
}

// Never ends by itself, so the counter must outlive the last frame in which the routine runs.
engine::Routine CountFrames(int* counter) {
  for (;;) {
    ++*counter;
    co_await engine::NextFrame();
  }
}

engine::Routine Immediate(bool* done) {
  *done = true;
  // Makes this a coroutine although it never waits.
  co_return;
}

class RoutineHost : public WorldTest {};

TEST_F(RoutineHost, InitTwiceMakesOneHostObject) {
  CoroutineManager::Init();
  CoroutineManager::Init();
  engine::FrameLoop::RunFrame();
  EXPECT_EQ(HostObjects(), 1);
  ASSERT_NE(CoroutineManager::host(), nullptr);
  EXPECT_TRUE(CoroutineManager::host()->sceneObject()->keptAcrossLoads());
}

TEST_F(RoutineHost, StartBeforeInitMakesTheHostAndRunsTheFirstStepAtOnce) {
  ASSERT_EQ(CoroutineManager::host(), nullptr);
  int frames = 0;
  auto handle = CoroutineManager::StartRoutine(CountFrames(&frames));
  EXPECT_TRUE(handle);
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(HostObjects(), 1);
  engine::FrameLoop::RunFrames(3);
  // One step inside StartRoutine plus one for each of the three frames.
  EXPECT_EQ(frames, 4);
  CoroutineManager::StopRoutine(handle);
  engine::FrameLoop::RunFrames(2);
  EXPECT_EQ(frames, 4);
}

TEST_F(RoutineHost, ARoutineThatNeverWaitsCompletesInsideTheStartCall) {
  bool done = false;
  auto handle = CoroutineManager::StartRoutine(Immediate(&done));
  EXPECT_TRUE(done);
  // The routine has already finished, so there is nothing left to stop and the handle tests false.
  EXPECT_FALSE(handle);
  done = false;
  CoroutineManager::DoRoutine(Immediate(&done));
  EXPECT_TRUE(done);
}

TEST_F(RoutineHost, DestroyingTheHostStopsItsRoutinesAndTheNextStartMakesANewOne) {
  int oldFrames = 0, newFrames = 0;
  CoroutineManager::StartRoutine(CountFrames(&oldFrames));
  engine::SceneObject* first = CoroutineManager::host()->sceneObject();
  engine::FrameLoop::RunFrame();
  ASSERT_EQ(oldFrames, 2);

  engine::Object::Destroy(first);
  // A start in the same frame, before the old host is freed, gets a host of its own.
  CoroutineManager::StartRoutine(CountFrames(&newFrames));
  engine::FrameLoop::RunFrame();
  ASSERT_NE(CoroutineManager::host(), nullptr);  // the old host's end did not clear the new one
  EXPECT_EQ(HostObjects(), 1);
  // Read after the frame in which the host goes away, so the test doesn't depend on whether the
  // old routine still took a step in that frame.
  const int oldAtEnd = oldFrames;
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(oldFrames, oldAtEnd);  // the old routine does not resume
  // One step at the start, one in the frame that ended the old host and three after it.
  EXPECT_EQ(newFrames, 5);
}

TEST_F(RoutineHost, RoutinesKeepRunningAcrossASceneLoad) {
  engine::SceneManager::RegisterScene("Other", [] { engine::SceneObject::Create("scenery"); });
  int frames = 0;
  CoroutineManager::StartRoutine(CountFrames(&frames));
  engine::SceneManager::LoadScene("Other");
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(engine::SceneManager::activeSceneName(), "Other");
  // One step at the start and three frames: the load costs the routine no step.
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(HostObjects(), 1);
}

TEST_F(RoutineHost, AnExceptionEndsOnlyThatRoutine) {
  int frames = 0;
  CoroutineManager::StartRoutine(CountFrames(&frames));
  // The lambda must capture nothing: it is a temporary that is gone after this statement, while
  // the coroutine resumes a frame later. Waiting first also makes the throw happen in the frame
  // loop and not inside StartRoutine.
  CoroutineManager::StartRoutine([]() -> engine::Routine {
    co_await engine::NextFrame();
    throw std::runtime_error("step failed");
  }());
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(frames, 4);
  EXPECT_TRUE(Logged("step failed"));
}

}  // namespace
}  // namespace worldtest
