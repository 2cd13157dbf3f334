/*
 * Empties the world first, then sets the frame step, the log and the input; the calling thread
 * becomes the log's main thread.
 */
#include "support/WorldTest.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"

namespace testing_support {

void ResetEngine() {
  engine::FrameLoop::ResetWorld();
  engine::FrameLoop::UseFixedStep(0.02);
  engine::EngineLog::SetEnabled(true);
  engine::EngineLog::SetMainThread();
  engine::Input::Reset();
}

}  // namespace testing_support
