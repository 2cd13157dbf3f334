#pragma once

#include <functional>

namespace engine {

// One frame, in this order: frame clock, queued log messages, poll hooks (input, web requests),
// first-frame calls (OnStart), OnUpdate, delayed calls, routines, OnLateUpdate, render hook,
// OnGui and the GUI hook, end-of-frame destroys, then a requested scene load.
class FrameLoop {
 public:
  static void RunFrame();
  static void RunFrames(int count);

  // Test clock: every frame advances exactly `step` seconds. Real clock: the monotonic clock.
  static void UseFixedStep(double step);
  static void UseRealClock();
  static bool usingFixedStep();
  // Seconds since start-up on the frame clock (the fixed clock counts frames).
  static double ClockNow();

  // Sleeps so that frames run at Application's target frame rate (player only).
  static void WaitForNextFrame();

  static int AddPollHook(std::function<void()> hook);
  static void RemovePollHook(int id);
  static void SetRenderHook(std::function<void()> hook);
  static void SetGuiHook(std::function<void()> hook);

  static bool inFrame();

  // Destroys every object and forgets every hook: tests start from nothing.
  static void ResetWorld();
};

}  // namespace engine
