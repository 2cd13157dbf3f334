#include <cstdio>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"

int main() {
  engine::EngineLog::Info("wrenhold: starting");
  engine::FrameLoop::UseFixedStep(1.0 / 45.0);
  engine::FrameLoop::RunFrames(3);
  return 0;
}
