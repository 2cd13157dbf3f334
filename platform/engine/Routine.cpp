/*
 * Drives coroutines step by step. Each await_suspend records a wait kind and its condition in the
 * promise, and Tick later tests that record and resumes the coroutine once it holds. Awaited
 * routines form a chain of child handles, so ticking the outermost one reaches the innermost
 * first.
 */
#include "platform/engine/Routine.h"

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"

namespace engine {

void Routine::promise_type::unhandled_exception() {
  failed = true;
  try {
    // Rethrown only to find its type for the log. The coroutine then goes on to final_suspend, so
    // a failed routine counts as done and a waiting parent continues.
    throw;
  } catch (const std::exception& e) {
    EngineLog::Exception(std::string("routine ended by an exception: ") + e.what());
  } catch (...) {
    EngineLog::Exception("routine ended by an unknown exception");
  }
}

void Routine::Begin(Handle h) {
  if (h && !h.promise().done) h.resume();
}

bool Routine::Tick(Handle h) {
  promise_type& p = h.promise();
  if (p.done) return true;
  long frame = Time::frameCount();
  switch (p.wait) {
    case Wait::None:
      break;
    case Wait::NextFrame:
      if (frame <= p.waitFrame) return false;
      break;
    case Wait::ScaledTime:
      // Both tests must pass: 0.5 s begun in frame 10 at time 2.0 ends in the first tick from
      // frame 11 on with time at least 2.5, and a zero wait still skips to the next frame.
      if (frame <= p.waitFrame || Time::timeAsDouble() < p.until) return false;
      break;
    case Wait::RealTime:
      if (frame <= p.waitFrame || FrameLoop::ClockNow() < p.until) return false;
      break;
    case Wait::Predicate:
      if (frame <= p.waitFrame) return false;
      try {
        if (!p.predicate()) return false;
      } catch (const std::exception& e) {
        EngineLog::Exception(std::string("routine ended by an exception in its wait: ") + e.what());
        // The body is not resumed here, so final_suspend never runs and done must be set by hand.
        p.done = p.failed = true;
        return true;
      }
      break;
    case Wait::Child:
      // When the child ends, its parent resumes within the same tick.
      if (!Tick(p.childHandle)) return false;
      break;
  }
  // Cleared before resuming, because the body may record its next wait during resume.
  p.wait = Wait::None;
  p.predicate = nullptr;
  p.childHandle = {};
  h.resume();
  return p.done;
}

bool Routine::await_ready() {
  // A child that finishes in its first step never suspends the parent.
  Begin(handle_);
  return done();
}

void Routine::await_suspend(Handle parent) {
  auto& p = parent.promise();
  p.wait = Wait::Child;
  p.childHandle = handle_;
}

void NextFrame::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::NextFrame;
  p.waitFrame = Time::frameCount();
}

void WaitForSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::ScaledTime;
  p.waitFrame = Time::frameCount();
  p.until = Time::timeAsDouble() + seconds;
}

void WaitForSecondsRealtime::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::RealTime;
  p.waitFrame = Time::frameCount();
  p.until = FrameLoop::ClockNow() + seconds;
}

void WaitUntil::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Routine::Wait::Predicate;
  p.waitFrame = Time::frameCount();
  p.predicate = std::move(predicate);
}

}  // namespace engine
