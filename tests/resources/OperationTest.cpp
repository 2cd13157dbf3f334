/*
 * Checks the life of an Operation on its own, without packages or a server: idle, processing, then
 * success or failure. Start puts an operation on a list that the Updater's ticker works through
 * once a frame, calling Update until Finish is reached or a step throws. Countdown is a step
 * counter with a chosen result, so the tests can say exactly how many frames the work takes.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/engine/Component.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Routine.h"
#include "platform/engine/SceneObject.h"
#include "platform/engine/Time.h"
#include "resources/Loadable.h"
#include "resources/Operation.h"
#include "resources/Updater.h"
#include "resources/Versions.h"

namespace resourcestest {
namespace {

using resources::Operation;
using resources::OperationStatus;

// Finishes after `frames` updates with `result`; throws instead when `fault` is set.
class Countdown : public Operation {
 public:
  Countdown(int frames, std::string result, bool fault = false)
      : frames_(frames), result_(std::move(result)), fault_(fault) {}
  int updates = 0;

 protected:
  // With 3 frames the count goes 2, 1, 0 and the third call finishes; a count of 0 or less
  // finishes on the first call. An empty result means success.
  void Update() override {
    ++updates;
    if (fault_) throw std::runtime_error("broken step");
    if (--frames_ <= 0) Finish(result_);
  }

 private:
  int frames_;
  std::string result_;
  bool fault_;
};

// Adds nothing of its own; a routine needs some component to run on.
struct Host : engine::Component {};

class Operations : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FrameLoop::ResetWorld();
    engine::FrameLoop::UseFixedStep(0.02);
    engine::EngineLog::SetConsole(false);
    resources::Versions::Reset();
    // The ticker lives in the world, so it is created after the world reset. Without it no started
    // operation would move.
    resources::Updater::Create();
  }
  void TearDown() override {
    resources::Versions::Reset();
    engine::FrameLoop::ResetWorld();
    engine::EngineLog::SetConsole(true);
  }
};

TEST_F(Operations, FinishSetsStatusFromTheErrorText) {
  const struct {
    std::string error;
    OperationStatus status;
  } cases[] = {{"", OperationStatus::Success}, {"lost", OperationStatus::Failed}};
  for (const auto& c : cases) {
    auto op = std::make_shared<Countdown>(1, c.error);
    // Called directly, with no Start and no frames, so only Finish itself can have set the fields
    // checked below.
    op->Finish(c.error);
    EXPECT_EQ(op->status, c.status) << c.error;
    EXPECT_EQ(op->error, c.error);
    EXPECT_FLOAT_EQ(op->progress, 1.0f);
  }
}

TEST_F(Operations, TickerUpdatesUntilDoneThenCompletesOnce) {
  auto op = std::make_shared<Countdown>(3, "");
  int completions = 0;
  // Captures the shared pointer by reference. A copy stored inside the operation's own callback
  // would make the operation own itself.
  op->completed = [&](Operation* o) {
    ++completions;
    EXPECT_EQ(o, op.get());
  };
  EXPECT_EQ(op->status, OperationStatus::Idle);
  op->Start();
  op->Start();  // joins the list once
  EXPECT_EQ(op->status, OperationStatus::Processing);
  // Two frames more than needed, in which an extra update or a second completion would show.
  engine::FrameLoop::RunFrames(5);
  EXPECT_EQ(op->updates, 3);
  EXPECT_EQ(op->status, OperationStatus::Success);
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(op->completed) << "the callback is forgotten";
  EXPECT_EQ(Operation::ProcessingCount(), 0u);
}

TEST_F(Operations, ThrowingStepFailsTheOperationOnce) {
  auto op = std::make_shared<Countdown>(3, "", true);
  op->Start();
  // The count of 3 is never reached: the first update throws, and the exception's text becomes the
  // error. The other two frames show that it is not updated again.
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(op->status, OperationStatus::Failed);
  EXPECT_EQ(op->error, "broken step");
  EXPECT_EQ(op->updates, 1);
}

engine::Routine WaitFor(std::shared_ptr<Operation> op, long* resumedAt) {
  // The operation is a by-value parameter, so the suspended routine keeps it alive; resumedAt
  // points at the caller's variable, which must outlive the routine.
  co_await engine::WaitDone(op);
  *resumedAt = engine::Time::frameCount();
}

TEST_F(Operations, RoutineWaitsWhileIdleOrProcessing) {
  auto* host = engine::SceneObject::Create("host")->AddComponent<Host>();
  auto op = std::make_shared<Countdown>(2, "");
  // No frame count is negative, so this stands for a routine that has not resumed.
  long resumedAt = -1;
  engine::FrameLoop::RunFrame();
  host->StartRoutine(WaitFor(op, &resumedAt));
  engine::FrameLoop::RunFrames(3);
  EXPECT_EQ(resumedAt, -1) << "an idle operation keeps its caller waiting";
  op->Start();
  // The operation needs two updates; the third frame leaves the routine time to resume.
  engine::FrameLoop::RunFrames(3);
  EXPECT_GT(resumedAt, 0);
  EXPECT_EQ(op->status, OperationStatus::Success);
}

}  // namespace
}  // namespace resourcestest
