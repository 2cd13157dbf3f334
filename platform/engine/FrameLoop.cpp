#include "platform/engine/FrameLoop.h"

#include <chrono>
#include <thread>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneManager.h"
#include "platform/engine/Time.h"
#include "platform/engine/World.h"

namespace engine {
namespace {

struct Loop {
  bool fixed = false;
  double step = 1.0 / 60.0;
  double fixedNow = 0;
  double lastFrameClock = -1;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::chrono::steady_clock::time_point nextFrameAt = start;
  std::vector<std::pair<int, std::function<void()>>> pollHooks;
  int nextHookId = 1;
  std::function<void()> renderHook;
  std::function<void()> guiHook;
  std::function<void(double)> waitHook;
  FrameLoop::GuiPassHost guiPassHost;
  bool inFrame = false;
};

Loop& loop() {
  static Loop* l = new Loop();
  return *l;
}

double RealNow() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - loop().start).count();
}

template <class F>
void Hook(const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    EngineLog::Exception(std::string(what) + ": " + e.what());
  }
}

}  // namespace

void SceneManagerRunPendingLoad();  // SceneManager.cpp

float Time::realtimeSinceStartup() {
  return static_cast<float>(FrameLoop::ClockNow());
}

void Time::Advance(double unscaledStep) {
  // Keeps both time sums from running backwards.
  if (unscaledStep < 0) unscaledStep = 0;
  ++frameCount_;
  unscaledDeltaTime_ = static_cast<float>(unscaledStep);
  unscaledTime_ += unscaledStep;
  // Only scaled time is capped: after a 5 s stall unscaledTime_ grows by 5, but time_ by at most
  // kMaximumDeltaTime times timeScale_. Game logic is thus spared one huge step.
  float scaled = static_cast<float>(std::min<double>(unscaledStep, kMaximumDeltaTime)) * timeScale_;
  deltaTime_ = scaled;
  time_ += scaled;
  // Exponential smoothing, seeded by the first real step.
  smoothDeltaTime_ =
      frameCount_ <= 1 ? scaled : smoothDeltaTime_ + (scaled - smoothDeltaTime_) * 0.2f;
}

void Time::Reset() {
  time_ = unscaledTime_ = 0;
  deltaTime_ = unscaledDeltaTime_ = smoothDeltaTime_ = 0;
  timeScale_ = 1;
  frameCount_ = 0;
}

void FrameLoop::UseFixedStep(double step) {
  loop().fixed = true;
  loop().step = step;
}

void FrameLoop::UseRealClock() {
  loop().fixed = false;
}

bool FrameLoop::usingFixedStep() {
  return loop().fixed;
}

double FrameLoop::ClockNow() {
  // The two clocks run independently, so switching modes makes this value jump from one to the
  // other.
  return loop().fixed ? loop().fixedNow : RealNow();
}

namespace {
FrameLoop::ScopeBegin g_scopeBegin = nullptr;
FrameLoop::ScopeEnd g_scopeEnd = nullptr;

// One phase of the frame inside a profiler scope, when a profiler listens.
template <class F>
void Phase(const char* name, F&& f) {
  if (g_scopeBegin) g_scopeBegin(name);
  f();
  if (g_scopeEnd) g_scopeEnd();
}
}  // namespace

void FrameLoop::SetScopeHooks(ScopeBegin begin, ScopeEnd end) {
  g_scopeBegin = begin;
  // An end hook without a begin hook is dropped, so no scope is closed that was never opened.
  g_scopeEnd = begin ? end : nullptr;
}

void FrameLoop::RunFrame() {
  Loop& l = loop();
  World& w = World::Get();
  EngineLog::SetMainThread();

  double step;
  if (l.fixed) {
    // With a step of 0.25, three frames bring the clock to 0.75, however long they really took.
    l.fixedNow += l.step;
    step = l.step;
  } else {
    double now = RealNow();
    step = l.lastFrameClock < 0 ? 0.0 : now - l.lastFrameClock;
    l.lastFrameClock = now;
  }
  // Comes before hooks and callbacks so that all of them see this frame's time and frame count.
  Time::Advance(step);
  l.inFrame = true;

  EngineLog::DeliverQueued();
  // Runs before the poll hooks, so input that a hook queues becomes visible in the next frame.
  Input::BeginFrame();
  for (std::size_t i = 0; i < l.pollHooks.size(); ++i) Hook("poll hook", l.pollHooks[i].second);

  // Ahead of the update phase, so that OnStart comes before a component's first OnUpdate.
  Phase("Frame.Start", [&w] { w.RunStarts(); });
  Phase("Frame.Update", [&w] {
    w.ForEachLive([](Component* c) {
      // The try block sits inside the loop: one component that throws does not cost the others
      // their update.
      try {
        c->OnUpdate();
      } catch (const std::exception& e) {
        EngineLog::Exception("OnUpdate of " + std::string(c->TypeName()) + ": " + e.what());
      }
    });
  });
  Phase("Frame.Invokes", [&w] { w.RunInvokes(); });
  Phase("Frame.Routines", [&w] { w.TickRoutines(); });
  Phase("Frame.LateUpdate", [&w] {
    w.ForEachLive([](Component* c) {
      try {
        c->OnLateUpdate();
      } catch (const std::exception& e) {
        EngineLog::Exception("OnLateUpdate of " + std::string(c->TypeName()) + ": " + e.what());
      }
    });
  });
  Phase("Frame.Render", [&l] {
    if (l.renderHook) Hook("render", l.renderHook);
  });
  Phase("Frame.Gui", [&l] {
    // The host's `passes` calls RunOnGuiOfAll itself, so calling it here too would draw the
    // components once more. The GUI hook follows in both cases.
    if (l.guiPassHost.passes)
      Hook("gui pass", l.guiPassHost.passes);
    else
      RunOnGuiOfAll();
    if (l.guiHook) Hook("gui", l.guiHook);
  });
  // Destroys requested earlier in the frame are carried out after the last phase that visits
  // components.
  Phase("Frame.Destroy", [&w] { w.ProcessDestroys(); });
  l.inFrame = false;
  // Outside the frame proper: inFrame is already false and no walk over components is under way
  // when a scene is replaced.
  SceneManagerRunPendingLoad();
}

void FrameLoop::RunOnGuiOfAll() {
  const GuiPassHost& host = loop().guiPassHost;
  World::Get().ForEachLive([&host](Component* c) {
    if (host.beforeEach) host.beforeEach();
    // Catches everything, unlike the update phases, so that afterThrow runs whatever was thrown.
    try {
      c->OnGui();
    } catch (const std::exception& e) {
      EngineLog::Exception("OnGui of " + std::string(c->TypeName()) + ": " + e.what());
      if (host.afterThrow) host.afterThrow();
    } catch (...) {
      EngineLog::Exception("OnGui of " + std::string(c->TypeName()) + ": unknown exception");
      if (host.afterThrow) host.afterThrow();
    }
  });
}

void FrameLoop::SetGuiPassHost(GuiPassHost host) {
  loop().guiPassHost = std::move(host);
}
bool FrameLoop::hasGuiPassHost() {
  return static_cast<bool>(loop().guiPassHost.passes);
}

void FrameLoop::RunFrames(int count) {
  for (int i = 0; i < count; ++i) RunFrame();
}

void FrameLoop::WaitForNextFrame() {
  Loop& l = loop();
  int fps = Application::targetFrameRate();
  if (l.fixed || fps <= 0) return;
  auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
      std::chrono::duration<double>(1.0 / fps));
  l.nextFrameAt += period;
  auto now = std::chrono::steady_clock::now();
  if (l.nextFrameAt < now) l.nextFrameAt = now;  // fell behind: do not try to catch up
  if (l.waitHook && l.nextFrameAt > now)
    Hook("wait hook",
         [&] { l.waitHook(std::chrono::duration<double>(l.nextFrameAt - now).count()); });
  std::this_thread::sleep_until(l.nextFrameAt);
}

void FrameLoop::SetWaitHook(std::function<void(double seconds)> hook) {
  loop().waitHook = std::move(hook);
}

int FrameLoop::AddPollHook(std::function<void()> hook) {
  int id = loop().nextHookId++;
  loop().pollHooks.emplace_back(id, std::move(hook));
  return id;
}

void FrameLoop::RemovePollHook(int id) {
  auto& v = loop().pollHooks;
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->first == id) {
      v.erase(it);
      return;
    }
}

void FrameLoop::SetRenderHook(std::function<void()> hook) {
  loop().renderHook = std::move(hook);
}
void FrameLoop::SetGuiHook(std::function<void()> hook) {
  loop().guiHook = std::move(hook);
}
bool FrameLoop::inFrame() {
  return loop().inFrame;
}

void FrameLoop::ResetWorld() {
  World::Get().DestroyEverything();
  Loop& l = loop();
  l.pollHooks.clear();
  l.waitHook = nullptr;
  l.renderHook = nullptr;
  l.guiHook = nullptr;
  l.fixedNow = 0;
  l.lastFrameClock = -1;
  Time::Reset();
  Application::ClearQuit();
}

}  // namespace engine
