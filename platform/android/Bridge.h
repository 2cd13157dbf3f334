#pragma once

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

namespace android {

class PlatformObject;
using Runnable = std::function<void()>;
using ObjectHandle = std::shared_ptr<PlatformObject>;
// The platform's int[] and object arrays (e.g. an array of records).
using IntArray = std::vector<int>;
using ObjectArray = std::vector<ObjectHandle>;

// One argument or result of a call across the bridge.
using Value = std::variant<std::monostate, bool, int, long long, float, double, std::string,
                           ObjectHandle, Runnable, IntArray, ObjectArray>;
using Values = std::vector<Value>;
// A static method of a platform class: arguments to result; throws BridgeError on failure.
using StaticMethod = std::function<Value(const Values& args)>;

// Anything that goes wrong across the bridge: no such class, field or method, a failure on the
// platform side, or a result of the wrong kind.
class BridgeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Converts a result to the wanted kind; throws BridgeError when it is of another kind (integer
// kinds convert among themselves, as do the floating kinds).
template <class R>
R ValueAs(const Value& value);
template <>
int ValueAs<int>(const Value& value);
template <>
std::string ValueAs<std::string>(const Value& value);
template <>
float ValueAs<float>(const Value& value);
template <>
ObjectHandle ValueAs<ObjectHandle>(const Value& value);
template <>
long long ValueAs<long long>(const Value& value);
template <>
IntArray ValueAs<IntArray>(const Value& value);
template <>
ObjectArray ValueAs<ObjectArray>(const Value& value);

// An object on the platform side whose methods are called by name.
class PlatformObject {
 public:
  virtual ~PlatformObject() = default;
  // Throws BridgeError when the method does not exist or fails.
  virtual Value Call(const std::string& method, const Values& args) = 0;

  template <class R>
  R Call(const std::string& method, const Values& args = {}) {
    return ValueAs<R>(Call(method, args));
  }

  // Reads a public field by name; throws BridgeError when there is no such field (the default).
  virtual Value Get(const std::string& field);
  template <class R>
  R Get(const std::string& field) {
    return ValueAs<R>(Get(field));
  }
};

// An object made on our side that implements a platform interface: the platform calls the
// interface's methods on it by name. A platform method that takes such a proxy checks the
// interface name first, as the platform's type check would.
class PlatformProxy : public PlatformObject {
 public:
  explicit PlatformProxy(std::string interfaceName) : interface_(std::move(interfaceName)) {}
  const std::string& interfaceName() const { return interface_; }

 private:
  std::string interface_;
};

// The static side of a platform class, opened by name.
class PlatformClass {
 public:
  // Throws BridgeError when no class of that name exists.
  static PlatformClass Open(const std::string& name);
  // Throws BridgeError when the class has no such static field.
  Value GetStatic(const std::string& field) const;
  template <class R>
  R GetStatic(const std::string& field) const {
    return ValueAs<R>(GetStatic(field));
  }
  // Calls a static method; throws BridgeError when there is none of that name or it fails.
  Value CallStatic(const std::string& method, const Values& args = {}) const;
  template <class R>
  R CallStatic(const std::string& method, const Values& args = {}) const {
    return ValueAs<R>(CallStatic(method, args));
  }
  const std::string& name() const { return name_; }

  struct Members {
    std::unordered_map<std::string, Value> statics;
    std::unordered_map<std::string, StaticMethod> methods;
  };

 private:
  PlatformClass(std::string name, std::shared_ptr<const Members> members)
      : name_(std::move(name)), members_(std::move(members)) {}
  std::string name_;
  std::shared_ptr<const Members> members_;
};

// The Android UI thread: runs posted runnables one after another, in the order posted. A
// runnable that throws is logged; the thread goes on with the next.
class UiThread {
 public:
  static void Post(Runnable runnable);
  // Blocks until everything posted before this call has run.
  static void WaitIdle();
  static bool OnUiThread();
  // Runs what is queued, then ends the thread (the next Post starts it again).
  static void Stop();
};

// An app's activity: "runOnUiThread" posts its runnable to the UI thread; every other method
// goes to OnCall.
class Activity : public PlatformObject {
 public:
  static constexpr const char* kRunOnUiThread = "runOnUiThread";
  using PlatformObject::Call;
  Value Call(const std::string& method, const Values& args) final;

 protected:
  virtual Value OnCall(const std::string& method, const Values& args) = 0;
};

// What the app's side offers by name, and the road of the SDK's answers back to the scene.
class Bridge {
 public:
  // The player class and its static field that holds the current activity.
  static constexpr const char* kPlayerClass = "org.wrenhold.player.PlayerActivity";
  static constexpr const char* kCurrentActivity = "currentActivity";
  // The scene object that receives the SDK's answers.
  static constexpr const char* kReceiver = "PlatformSDKCallback";

  // A registered class hides a built-in platform class of the same name (see SystemServices.h)
  // until it is unregistered.
  static void RegisterClass(std::string name, std::unordered_map<std::string, Value> statics);
  static void RegisterClass(std::string name, std::unordered_map<std::string, Value> statics,
                            std::unordered_map<std::string, StaticMethod> methods);
  static void UnregisterClass(const std::string& name);
  // Registers the player class with `activity` as its current activity (nullptr: no activity).
  static void SetCurrentActivity(std::shared_ptr<Activity> activity);

  // Queues an answer of the SDK for the receiver, from any thread. It is delivered on the main
  // thread as the string message `method` with `message` to "PlatformSDKCallback".
  static void SendToReceiver(std::string method, std::string message);
  // Delivers the queued answers (main thread). A missing receiver, or one that handles no such
  // message, gets a log line; the answer is dropped.
  static void DeliverAnswers();
  // Delivers the answers at the start of every frame (again after the frame loop was reset).
  static void AttachToFrameLoop();

  // Stops the UI thread and forgets registered classes and queued answers (tests, shut-down);
  // the built-in platform classes stay.
  static void Reset();
};

}  // namespace android
