#pragma once

#include <functional>

namespace engine {

// One frame, in this order: frame clock, queued log messages, poll hooks (input, web requests),
// first-frame calls (OnStart), OnUpdate, delayed calls, routines, OnLateUpdate, render hook,
// the GUI pass (OnGui of every live component) and the GUI hook, end-of-frame destroys, then a
// requested scene load.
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

  // Sleeps so that frames run at Application's target frame rate (player only). The wait hook
  // gets the time left first, to wait on outside events instead (web requests whose answers
  // come before the next frame are done in it); it returns when it has nothing to wait on.
  static void WaitForNextFrame();
  static void SetWaitHook(std::function<void(double seconds)> hook);

  static int AddPollHook(std::function<void()> hook);
  static void RemovePollHook(int id);
  static void SetRenderHook(std::function<void()> hook);
  static void SetGuiHook(std::function<void()> hook);

  // The GUI pass. Without a GUI host the frame calls OnGui of every live component once. A GUI
  // host (gui::GuiHost) replaces that call by `passes`, which runs RunOnGuiOfAll once per GUI
  // event of the frame. `beforeEach` runs before every component's OnGui (the GUI state that
  // each OnGui starts from); `afterThrow` after one threw (the host closes what it left open).
  // ResetWorld keeps the host: it is installed and removed by its owner.
  struct GuiPassHost {
    std::function<void()> passes;
    void (*beforeEach)() = nullptr;
    void (*afterThrow)() = nullptr;
  };
  static void SetGuiPassHost(GuiPassHost host);  // empty `passes`: no host
  static bool hasGuiPassHost();
  // OnGui of every live component in engine order; an exception ends that component's OnGui
  // with one log line naming its type.
  static void RunOnGuiOfAll();

  static bool inFrame();

  // Named scopes around the frame's phases (start calls, updates, delayed calls, routines, late
  // updates, render, GUI, destroys), for a profiler to record. The poll hooks stand outside
  // them: a profiler closes its frame record there. Plain functions, so that a frame without a
  // profiler costs two null tests a phase. ResetWorld keeps them: the player sets them once.
  using ScopeBegin = void (*)(const char* name);
  using ScopeEnd = void (*)();
  static void SetScopeHooks(ScopeBegin begin, ScopeEnd end);

  // Destroys every object and forgets every hook: tests start from nothing.
  static void ResetWorld();
};

}  // namespace engine
