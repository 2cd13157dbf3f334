#pragma once

// Size texts, the device's per-process memory statistics over the Android bridge, and the
// embedded script interpreter's entry points. This shell carries no interpreter: every
// interpreter entry point but lua_sethook does nothing and answers zero or empty.
// Main thread only.

#include <any>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/android/Bridge.h"

namespace RJFramework {

// The interpreter's debug record, field for field as its C debug interface lays it out (the
// layout is checked against the C record in DebugToolInterpreter.cpp).
struct lua_Debug {
  static constexpr int kShortSrcLength = 120;

  std::int32_t event;
  const char* name;
  const char* namewhat;
  const char* what;
  const char* source;
  std::int32_t currentline;
  std::int32_t linedefined;
  std::int32_t lastlinedefined;
  std::uint8_t nups;
  std::uint8_t nparams;
  char isvararg;
  char istailcall;
  char short_src[kShortSrcLength];
  void* i_ci;

  // "event|currentline|linedefined|lastlinedefined|nups|nparams|isvararg|istailcall", the last
  // two as the characters they hold.
  std::string ToString() const;
};

// Keys and values of the memory statistics, in the order the platform delivered them.
class StringDictionary {
 public:
  using Entry = std::pair<std::string, std::string>;

  // Adds an entry; a key that is already there throws std::invalid_argument.
  void Add(std::string key, std::string value);
  // The value of `key`, or nullptr.
  const std::string* Find(const std::string& key) const;
  bool ContainsKey(const std::string& key) const { return Find(key) != nullptr; }
  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  void clear() { entries_.clear(); }
  std::vector<Entry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<Entry>::const_iterator end() const { return entries_.end(); }

 private:
  std::vector<Entry> entries_;
};

class DebugToolUtil {
 public:
  static constexpr float MB = 1048576.0f;
  static constexpr int LUA_MASKCALL = 1;
  static constexpr int LUA_MASKRET = 2;
  static constexpr int LUA_MASKLINE = 4;
  static constexpr int LUA_MASKCOUNT = 8;
  // Seconds of unscaled time between two refreshes of the memory statistics.
  static constexpr float GET_MEMORY_STATES_INTERVAL = 1.0f;

  // The interpreter's debug hook: its state handle and the record of the activation.
  using HookFunc = void (*)(void* L, lua_Debug* ar);

  // A bridge proxy of "java.util.function.BiConsumer": the platform calls "accept" by name.
  template <class T, class U>
  class BiConsumerProxy : public android::PlatformProxy {
   public:
    static constexpr const char* kInterface = "java.util.function.BiConsumer";
    std::function<void(T, U)> m_OnAccept;

    explicit BiConsumerProxy(std::function<void(T, U)> onAccept = {})
        : PlatformProxy(kInterface), m_OnAccept(std::move(onAccept)) {}
    void accept(T t, U u) {
      if (m_OnAccept) m_OnAccept(std::move(t), std::move(u));
    }
    using PlatformObject::Call;
    android::Value Call(const std::string& method, const android::Values& args) override {
      if (method != "accept" || args.size() != 2)
        throw android::BridgeError(std::string("bridge: ") + kInterface + " has no method " +
                                   method + " of " + std::to_string(args.size()) + " arguments");
      accept(android::ValueAs<T>(args[0]), android::ValueAs<U>(args[1]));
      return {};
    }
  };

  // ---- size and time texts ----
  // "{0} Bytes", "{0:0.00} KB" ... "{0:0.00} TB"; the unit follows the magnitude, the sign stays.
  static std::string GetSizeString(std::int64_t size);
  // The magnitude; the smallest int64, whose magnitude has no int64, gives the largest.
  static std::int64_t Abs(std::int64_t size);
  static float ToMB(std::int64_t size);
  // Milliseconds with two decimals.
  static std::string GetTimeTextMS(float time);
  static std::string GetTimeTextMS(double time);

  // ---- device memory through the Android bridge ----
  // This process's id, asked once ("android.os.Process" myPid). Failures reach the caller.
  static const std::vector<int>& processID();
  // The activity-manager service, asked once through the player's current activity; a failure
  // reaches the caller and is tried again at the next use.
  static android::ObjectHandle systemService();
  // This process's memory-information record. Failures reach the caller.
  static android::ObjectHandle GetProcessMemoryInfo();
  // The record's integer field / method, divided by 1024 (kB to MB); 0 on any failure.
  static float GetMemory(const std::string& field);
  static float CallMemory(const std::string& method);
  // The device's memory statistics of this process (values in kB as text), refreshed at most
  // once per GET_MEMORY_STATES_INTERVAL of unscaled time; always the same dictionary object.
  // Never fails: a failed refresh leaves what it got, without a bridge it stays empty.
  static const StringDictionary& memoryStats();

  // ---- script interpreter (none in this shell) ----
  // The chunk is not run: an empty result.
  static std::vector<std::any> LuaDoString(const std::string& chunk);
  static void LuaGC() {}
  static float GetLuaMemoryMB() { return 0; }
  static int GetLuaDestroyedObjectCount() { return 0; }
  static int GetLuaTotalObjectCount() { return 0; }
  static int luaGCPause() { return 0; }
  static void SetLuaGCPause(int) {}
  static int luaGCStepmul() { return 0; }
  static void SetLuaGCStepmul(int) {}
  // Calls "lua_sethook" of the interpreter loaded in this process, looked up at the first call;
  // throws std::runtime_error naming the symbol when no loaded library exports it.
  static int lua_sethook(void* L, HookFunc hook, int mask, int count);

  // Tests only: forgets the cached process id, service, statistics and hook entry point, as at
  // process start.
  static void ResetForTests();

 private:
  static inline std::optional<std::vector<int>> m_ProcessID;
  static inline android::ObjectHandle m_SystemService;
  static inline float m_LastGetMemoryStatsTime = -1;
  static inline std::unique_ptr<StringDictionary> m_MemoryStatus;
  using NativeSetHook = int (*)(void*, HookFunc, int, int);
  static inline NativeSetHook m_SetHook = nullptr;  // found once, then kept
};

}  // namespace RJFramework
