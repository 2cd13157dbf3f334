/*
 * Resolves platform classes, fields and methods by name, runs posted calls on a UI thread and
 * carries answers back to a scene object. A command goes from Activity::Call through
 * UiThread::Post into a queue that UiLoop empties. An answer goes from Bridge::SendToReceiver into
 * the registry's list and stays there until DeliverAnswers takes it, which AttachToFrameLoop ties
 * to the frames. Two process-wide states, each with its own mutex, hold the thread's queue and the
 * classes with the answers. Neither mutex is held while a runnable, a static method or a receiver
 * runs, so these may call back into the bridge.
 */
#include "platform/android/Bridge.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

#include "platform/android/SystemServices.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"

namespace android {
namespace {
using engine::EngineLog;

template <class... Kinds>
bool Holds(const Value& v) {
  return (std::holds_alternative<Kinds>(v) || ...);
}

// Being noreturn, it lets the ValueAs functions end in this call without a return statement.
[[noreturn]] void WrongKind(const char* wanted) {
  throw BridgeError(std::string("bridge: the result is not ") + wanted);
}

// ---- UI thread ------------------------------------------------------------------------------

struct UiThreadState {
  std::mutex mutex;
  std::condition_variable wake;  // work queued or stop asked
  std::condition_variable idle;  // a runnable finished
  std::deque<Runnable> queue;
  // Running totals that go on counting when the thread is started again. With posted at 5 and
  // finished at 3, two runnables are still queued or running.
  unsigned long long posted = 0, finished = 0;
  bool stop = false;
  std::thread thread;
  std::thread::id id;
};

// Never freed: the thread may still wait on it while the process exits.
UiThreadState& Ui() {
  static auto* state = new UiThreadState();
  return *state;
}

// An exception that left the thread's function would end the process through std::terminate, so
// everything thrown is caught and logged here.
void RunOne(Runnable& runnable) {
  try {
    runnable();
  } catch (const std::exception& e) {
    EngineLog::Error(std::string("UI thread: a posted call failed: ") + e.what());
  } catch (...) {
    EngineLog::Error("UI thread: a posted call failed");
  }
}

void UiLoop() {
  UiThreadState& ui = Ui();
  std::unique_lock lock(ui.mutex);
  for (;;) {
    // The predicate covers spurious wake-ups and work that was queued before the wait began. It
    // also holds on a stop request, but the loop ends only once the queue is empty, so queued
    // runnables still run.
    ui.wake.wait(lock, [&] { return ui.stop || !ui.queue.empty(); });
    if (ui.queue.empty()) return;  // stop asked and nothing left
    Runnable next = std::move(ui.queue.front());
    ui.queue.pop_front();
    // The runnable runs unlocked because it may itself call Post, which takes the same
    // non-recursive mutex.
    lock.unlock();
    RunOne(next);
    lock.lock();
    // Counted after the run, also when the runnable threw, so WaitIdle neither returns too early
    // nor hangs on a failed call.
    ++ui.finished;
    ui.idle.notify_all();
  }
}

// ---- classes and answers --------------------------------------------------------------------

using Members = PlatformClass::Members;

struct Registry {
  std::mutex mutex;
  std::unordered_map<std::string, std::shared_ptr<const Members>> classes;
  std::vector<std::pair<std::string, std::string>> answers;
  // 0 means that no frame hook is held.
  int pollHook = 0;
};

Registry& Reg() {
  static auto* registry = new Registry();
  return *registry;
}

void DeliverOne(const std::string& method, const std::string& message) {
  // Looked up anew for each answer, since handling an earlier one may have created or removed the
  // object.
  engine::SceneObject* receiver = engine::SceneObject::Find(Bridge::kReceiver);
  if (!receiver) {
    EngineLog::Warning(std::string("bridge: no ") + Bridge::kReceiver + " object; answer '" +
                       method + "' dropped");
    return;
  }
  // A failing handler costs only its own answer; DeliverAnswers goes on with the next one.
  try {
    if (!receiver->SendMessage(method, message))
      EngineLog::Warning(std::string("bridge: ") + Bridge::kReceiver + " handles no '" + method +
                         "'; answer dropped");
  } catch (const std::exception& e) {
    EngineLog::Exception(std::string("bridge: answer '") + method + "' failed: " + e.what());
  }
}
}  // namespace

// ---- values ---------------------------------------------------------------------------------

template <>
int ValueAs<int>(const Value& v) {
  // The two integer kinds are accepted. A bool, a floating value or an empty value ends in
  // WrongKind.
  if (auto* i = std::get_if<int>(&v)) return *i;
  if (auto* l = std::get_if<long long>(&v)) return static_cast<int>(*l);
  WrongKind("an integer");
}

template <>
float ValueAs<float>(const Value& v) {
  if (auto* f = std::get_if<float>(&v)) return *f;
  if (auto* d = std::get_if<double>(&v)) return static_cast<float>(*d);
  WrongKind("a float");
}

template <>
std::string ValueAs<std::string>(const Value& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  if (Holds<std::monostate>(v)) return {};  // a null text
  WrongKind("a text");
}

template <>
ObjectHandle ValueAs<ObjectHandle>(const Value& v) {
  if (auto* o = std::get_if<ObjectHandle>(&v)) return *o;
  // An empty value stands for a null reference, as when no activity is set; callers must check the
  // handle. The number and array conversions reject an empty value instead.
  if (Holds<std::monostate>(v)) return nullptr;
  WrongKind("an object");
}

template <>
long long ValueAs<long long>(const Value& v) {
  if (auto* l = std::get_if<long long>(&v)) return *l;
  if (auto* i = std::get_if<int>(&v)) return *i;
  WrongKind("an integer");
}

template <>
IntArray ValueAs<IntArray>(const Value& v) {
  if (auto* a = std::get_if<IntArray>(&v)) return *a;
  WrongKind("an int array");
}

template <>
ObjectArray ValueAs<ObjectArray>(const Value& v) {
  if (auto* a = std::get_if<ObjectArray>(&v)) return *a;
  WrongKind("an object array");
}

Value PlatformObject::Get(const std::string& field) {
  throw BridgeError("bridge: the object has no field " + field);
}

// ---- classes --------------------------------------------------------------------------------

PlatformClass PlatformClass::Open(const std::string& name) {
  {
    Registry& reg = Reg();
    std::lock_guard lock(reg.mutex);
    auto it = reg.classes.find(name);
    // Registered classes are searched first, which is how they hide built-in ones. The returned
    // object shares the members, so it keeps working after the class is unregistered or replaced.
    if (it != reg.classes.end()) return PlatformClass(name, it->second);
  }
  if (auto builtin = BuiltinClass(name)) return PlatformClass(name, std::move(builtin));
  throw BridgeError("bridge: no class " + name);
}

Value PlatformClass::GetStatic(const std::string& field) const {
  auto it = members_->statics.find(field);
  if (it == members_->statics.end())
    throw BridgeError("bridge: " + name_ + " has no field " + field);
  return it->second;
}

Value PlatformClass::CallStatic(const std::string& method, const Values& args) const {
  auto it = members_->methods.find(method);
  if (it == members_->methods.end())
    throw BridgeError("bridge: " + name_ + " has no static method " + method);
  return it->second(args);
}

// ---- UI thread ------------------------------------------------------------------------------

void UiThread::Post(Runnable runnable) {
  UiThreadState& ui = Ui();
  std::lock_guard lock(ui.mutex);
  // The first Post, or the first after Stop, starts the thread. The new thread blocks on the mutex
  // held here, so id is set before any runnable can ask OnUiThread.
  if (!ui.thread.joinable()) {
    ui.stop = false;
    ui.thread = std::thread(UiLoop);
    ui.id = ui.thread.get_id();
  }
  ui.queue.push_back(std::move(runnable));
  ++ui.posted;
  ui.wake.notify_one();
}

void UiThread::WaitIdle() {
  if (OnUiThread()) return;  // would wait for itself
  UiThreadState& ui = Ui();
  std::unique_lock lock(ui.mutex);
  // Fixes the goal at the time of the call: with 5 posted it waits for finished to reach 5, and a
  // sixth runnable posted meanwhile does not prolong the wait.
  const auto target = ui.posted;
  ui.idle.wait(lock, [&] { return ui.finished >= target || !ui.thread.joinable(); });
}

bool UiThread::OnUiThread() {
  UiThreadState& ui = Ui();
  std::lock_guard lock(ui.mutex);
  return ui.thread.joinable() && std::this_thread::get_id() == ui.id;
}

void UiThread::Stop() {
  // A thread cannot join itself.
  if (OnUiThread()) return;
  UiThreadState& ui = Ui();
  std::thread thread;
  {
    std::lock_guard lock(ui.mutex);
    ui.stop = true;
    ui.wake.notify_all();
    // Taking the thread out leaves ui.thread not joinable, which makes the next Post start a new
    // one. The join comes after the lock is released, because UiLoop needs the mutex to empty the
    // queue.
    thread = std::move(ui.thread);
  }
  if (thread.joinable()) thread.join();
  std::lock_guard lock(ui.mutex);
  ui.finished = ui.posted;
  ui.idle.notify_all();
}

// ---- activity -------------------------------------------------------------------------------

Value Activity::Call(const std::string& method, const Values& args) {
  if (method != kRunOnUiThread) return OnCall(method, args);
  // An empty runnable is refused here, where the caller gets the error; on the UI thread its call
  // would throw and merely be logged.
  if (args.size() != 1 || !std::holds_alternative<Runnable>(args[0]) ||
      !std::get<Runnable>(args[0]))
    throw BridgeError("bridge: runOnUiThread needs one runnable");
  UiThread::Post(std::get<Runnable>(args[0]));
  return {};
}

// ---- bridge ---------------------------------------------------------------------------------

void Bridge::RegisterClass(std::string name, std::unordered_map<std::string, Value> statics) {
  RegisterClass(std::move(name), std::move(statics), {});
}

void Bridge::RegisterClass(std::string name, std::unordered_map<std::string, Value> statics,
                           std::unordered_map<std::string, StaticMethod> methods) {
  // The members are built as a new constant block and swapped in whole, so a PlatformClass opened
  // earlier keeps the old set and never sees a half-changed one.
  auto members = std::make_shared<const Members>(Members{std::move(statics), std::move(methods)});
  Registry& reg = Reg();
  std::lock_guard lock(reg.mutex);
  reg.classes[std::move(name)] = std::move(members);
}

void Bridge::UnregisterClass(const std::string& name) {
  Registry& reg = Reg();
  std::lock_guard lock(reg.mutex);
  reg.classes.erase(name);
}

void Bridge::SetCurrentActivity(std::shared_ptr<Activity> activity) {
  // No activity is stored as an empty value, so the field still exists and reads as a null handle
  // instead of throwing.
  Value current = activity ? Value(ObjectHandle(std::move(activity))) : Value();
  RegisterClass(kPlayerClass, {{kCurrentActivity, std::move(current)}});
}

void Bridge::SendToReceiver(std::string method, std::string message) {
  Registry& reg = Reg();
  std::lock_guard lock(reg.mutex);
  reg.answers.emplace_back(std::move(method), std::move(message));
}

void Bridge::DeliverAnswers() {
  Registry& reg = Reg();
  std::vector<std::pair<std::string, std::string>> answers;
  {
    std::lock_guard lock(reg.mutex);
    // Swapping empties the list under the lock and delivers outside it. An answer sent by a
    // handler during delivery therefore waits for the next call.
    answers.swap(reg.answers);
  }
  for (const auto& [method, message] : answers) DeliverOne(method, message);
}

void Bridge::AttachToFrameLoop() {
  Registry& reg = Reg();
  // Removing the earlier hook first keeps repeated calls from adding up hooks.
  if (reg.pollHook) engine::FrameLoop::RemovePollHook(reg.pollHook);
  reg.pollHook = engine::FrameLoop::AddPollHook([] { DeliverAnswers(); });
}

void Bridge::Reset() {
  // Comes before the lock and the clearing: runnables still queued may open classes or send
  // answers, which needs the registry's mutex, and what they leave behind is cleared below.
  UiThread::Stop();
  Registry& reg = Reg();
  if (reg.pollHook) engine::FrameLoop::RemovePollHook(reg.pollHook);
  std::lock_guard lock(reg.mutex);
  reg.pollHook = 0;
  reg.classes.clear();
  reg.answers.clear();
}

}  // namespace android
