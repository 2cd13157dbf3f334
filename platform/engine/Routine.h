#pragma once

#include <coroutine>
#include <functional>
#include <memory>
#include <utility>

namespace engine {

// A routine that resumes at most once per frame: a C++20 coroutine returning Routine.
//   engine::Routine Blink() { for (;;) { Toggle(); co_await engine::WaitForSeconds(0.5f); } }
// Start it with Component::StartRoutine; its first step runs inside that call.
class Routine {
 public:
  enum class Wait { None, NextFrame, ScaledTime, RealTime, Predicate, Child };

  struct promise_type {
    Wait wait = Wait::None;
    double until = 0;     // for the two time waits
    long waitFrame = -1;  // frame in which the wait began: resume no earlier than the next
    std::function<bool()> predicate;
    std::coroutine_handle<promise_type> childHandle;
    bool done = false;
    bool failed = false;

    Routine get_return_object() {
      return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
    }
    std::suspend_always initial_suspend() noexcept { return {}; }
    std::suspend_always final_suspend() noexcept {
      done = true;
      return {};
    }
    void return_void() {}
    void unhandled_exception();
  };
  using Handle = std::coroutine_handle<promise_type>;

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      handle_ = std::exchange(o.handle_, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(handle_); }
  bool done() const { return !handle_ || handle_.promise().done; }
  Handle release() { return std::exchange(handle_, {}); }

  // Awaiting a routine runs it as a child: its first step at once, the parent waits for its end.
  bool await_ready();
  void await_suspend(Handle parent);
  void await_resume() {}

  // Runs one step when the routine's wait is over; returns true once it has finished.
  static bool Tick(Handle h);
  // Runs the first step (as a start call does).
  static void Begin(Handle h);

 private:
  void Reset() {
    if (handle_) handle_.destroy();
    handle_ = {};
  }
  Handle handle_;
};

struct NextFrame {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSeconds {
  explicit WaitForSeconds(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
  explicit WaitForSecondsRealtime(float s) : seconds(s) {}
  float seconds;
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Resumes in the first frame in which the predicate holds (checked once per frame).
struct WaitUntil {
  explicit WaitUntil(std::function<bool()> p) : predicate(std::move(p)) {}
  std::function<bool()> predicate;
  bool await_ready() const { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Waits for anything with `bool IsDone() const` (operations, web requests). Holding a shared_ptr
// keeps the work alive while it is awaited.
template <class T>
WaitUntil WaitDone(std::shared_ptr<T> work) {
  return WaitUntil([w = std::move(work)] { return !w || w->IsDone(); });
}
template <class T>
WaitUntil WaitDone(T* work) {
  return WaitUntil([work] { return !work || work->IsDone(); });
}

}  // namespace engine
