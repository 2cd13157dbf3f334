#include "debug/window/DebugToolUtil.h"

#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <limits>
#include <map>
#include <stdexcept>

#include "debug/window/NativeLuaDebug.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Time.h"

namespace RJFramework {
namespace {

#define SAME_FIELD(f) \
  static_assert(offsetof(lua_Debug, f) == offsetof(NativeLuaDebug, f), "lua_Debug." #f)
SAME_FIELD(event);
SAME_FIELD(name);
SAME_FIELD(namewhat);
SAME_FIELD(what);
SAME_FIELD(source);
SAME_FIELD(currentline);
SAME_FIELD(linedefined);
SAME_FIELD(lastlinedefined);
SAME_FIELD(nups);
SAME_FIELD(nparams);
SAME_FIELD(isvararg);
SAME_FIELD(istailcall);
SAME_FIELD(short_src);
SAME_FIELD(i_ci);
#undef SAME_FIELD
static_assert(sizeof(lua_Debug) == sizeof(NativeLuaDebug));
static_assert(sizeof(lua_Debug::short_src) == sizeof(NativeLuaDebug::short_src));

constexpr const char* kSetHookSymbol = "lua_sethook";
using NativeSetHook = int (*)(void*, DebugToolUtil::HookFunc, int, int);
NativeSetHook g_SetHook = nullptr;  // found once, then kept

constexpr const char* kProcessClass = "android.os.Process";

// "{0:0.00}": two decimals, a half rounded away from zero.
std::string TwoDecimals(double value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.2f", std::round(value * 100.0) / 100.0);
  return text;
}

android::ObjectHandle NotNull(android::ObjectHandle handle, const std::string& what) {
  if (!handle) throw android::BridgeError("bridge: " + what + " is null");
  return handle;
}

// The reason of the exception being handled.
std::string Reason() {
  try {
    throw;
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown error";
  }
}

// The last failure logged per query. The figures are read every frame; a query that keeps
// failing for the same reason logs once, not every frame.
std::map<std::string, std::string>& LoggedFailures() {
  static auto* logged = new std::map<std::string, std::string>();
  return *logged;
}

void LogFailureOnce(const std::string& query, const std::string& message) {
  std::string& last = LoggedFailures()[query];
  if (last == message) return;
  last = message;
  engine::EngineLog::Warning(message);
}

}  // namespace

// ---- lua_Debug --------------------------------------------------------------------------------

std::string lua_Debug::ToString() const {
  std::string out = std::to_string(event) + '|' + std::to_string(currentline) + '|' +
                    std::to_string(linedefined) + '|' + std::to_string(lastlinedefined) + '|' +
                    std::to_string(nups) + '|' + std::to_string(nparams) + '|';
  out += isvararg;
  out += '|';
  out += istailcall;
  return out;
}

// ---- StringDictionary -------------------------------------------------------------------------

void StringDictionary::Add(std::string key, std::string value) {
  if (Find(key)) throw std::invalid_argument("an entry with the key '" + key + "' exists");
  entries_.emplace_back(std::move(key), std::move(value));
}

const std::string* StringDictionary::Find(const std::string& key) const {
  for (const auto& [k, v] : entries_)
    if (k == key) return &v;
  return nullptr;
}

// ---- size and time texts ----------------------------------------------------------------------

std::string DebugToolUtil::GetSizeString(std::int64_t size) {
  static constexpr const char* kUnits[] = {"KB", "MB", "GB", "TB"};
  const std::int64_t m = Abs(size);
  if (m <= 1023) return std::to_string(size) + " Bytes";
  // One step of 1/1024 per unit above bytes, in float as the figure is shown.
  float value = static_cast<float>(size) * (1.0f / 1024.0f);
  int unit = 0;
  for (std::int64_t next = std::int64_t{1} << 20; unit < 3 && m >= next; next <<= 10) {
    value *= 1.0f / 1024.0f;
    ++unit;
  }
  return TwoDecimals(value) + ' ' + kUnits[unit];
}

std::int64_t DebugToolUtil::Abs(std::int64_t size) {
  if (size == std::numeric_limits<std::int64_t>::min())
    return std::numeric_limits<std::int64_t>::max();
  return size < 0 ? -size : size;
}

float DebugToolUtil::ToMB(std::int64_t size) {
  return static_cast<float>(size) / MB;
}

std::string DebugToolUtil::GetTimeTextMS(float time) {
  return TwoDecimals(time * 1000.0f);
}

std::string DebugToolUtil::GetTimeTextMS(double time) {
  return TwoDecimals(time * 1000.0);
}

// ---- device memory ----------------------------------------------------------------------------

const std::vector<int>& DebugToolUtil::processID() {
  if (!m_ProcessID) {
    const int pid = android::PlatformClass::Open(kProcessClass).CallStatic<int>("myPid");
    m_ProcessID = std::vector<int>{pid};
  }
  return *m_ProcessID;
}

android::ObjectHandle DebugToolUtil::systemService() {
  if (m_SystemService) return m_SystemService;
  // Every handle of the walk is a local: released when the step ends, also on failure.
  auto player = android::PlatformClass::Open(android::Bridge::kPlayerClass);
  auto activity =
      NotNull(player.GetStatic<android::ObjectHandle>(android::Bridge::kCurrentActivity),
              "the player's current activity");
  auto application = NotNull(activity->Call<android::ObjectHandle>("getApplication"),
                             "the activity's application");
  m_SystemService = NotNull(
      application->Call<android::ObjectHandle>("getSystemService", {std::string("activity")}),
      "the activity service");
  return m_SystemService;
}

android::ObjectHandle DebugToolUtil::GetProcessMemoryInfo() {
  android::ObjectHandle service = systemService();
  auto records =
      service->Call<android::ObjectArray>("getProcessMemoryInfo", {android::IntArray(processID())});
  if (records.empty()) throw android::BridgeError("bridge: getProcessMemoryInfo gave no record");
  return NotNull(records.front(), "this process's memory record");
}

float DebugToolUtil::GetMemory(const std::string& field) {
  try {
    return static_cast<float>(GetProcessMemoryInfo()->Get<long long>(field)) / 1024.0f;
  } catch (...) {
    LogFailureOnce("field " + field, "DebugToolUtil: the memory field \"" + field +
                                         "\" cannot be read (" + Reason() + "); it shows as 0");
    return 0;
  }
}

float DebugToolUtil::CallMemory(const std::string& method) {
  try {
    return static_cast<float>(GetProcessMemoryInfo()->Call<long long>(method)) / 1024.0f;
  } catch (...) {
    LogFailureOnce("method " + method, "DebugToolUtil: the memory method \"" + method +
                                           "\" cannot be called (" + Reason() + "); it shows as 0");
    return 0;
  }
}

const StringDictionary& DebugToolUtil::memoryStats() {
  const float now = engine::Time::unscaledTime();
  if (m_MemoryStatus && now - m_LastGetMemoryStatsTime <= GET_MEMORY_STATES_INTERVAL)
    return *m_MemoryStatus;
  // Set before the query, so a failing query is not repeated within the interval.
  m_LastGetMemoryStatsTime = now;
  if (m_MemoryStatus)
    m_MemoryStatus->clear();
  else
    m_MemoryStatus = std::make_unique<StringDictionary>();
  try {
    android::ObjectHandle record = GetProcessMemoryInfo();
    auto stats = NotNull(record->Call<android::ObjectHandle>("getMemoryStats"), "the memory stats");
    StringDictionary* into = m_MemoryStatus.get();
    auto proxy = std::make_shared<BiConsumerProxy<std::string, std::string>>(
        [into](std::string key, std::string value) {
          into->Add(std::move(key), std::move(value));
        });
    stats->Call("forEach", {android::ObjectHandle(proxy)});
  } catch (...) {
    // No bridge, or the platform failed: what was added so far stays.
    LogFailureOnce("stats", "DebugToolUtil: the memory stats cannot be read (" + Reason() +
                                "); what was read before the failure stays");
  }
  return *m_MemoryStatus;
}

// ---- script interpreter -----------------------------------------------------------------------

std::vector<std::any> DebugToolUtil::LuaDoString(const std::string&) {
  return {};
}

int DebugToolUtil::lua_sethook(void* L, HookFunc hook, int mask, int count) {
  if (!g_SetHook) {
    dlerror();
    void* symbol = dlsym(RTLD_DEFAULT, kSetHookSymbol);
    if (!symbol)
      throw std::runtime_error(std::string("DebugToolUtil: no loaded library exports the "
                                           "interpreter entry point \"") +
                               kSetHookSymbol + "\"");
    g_SetHook = reinterpret_cast<NativeSetHook>(symbol);
  }
  return g_SetHook(L, hook, mask, count);
}

void DebugToolUtil::ResetForTests() {
  m_ProcessID.reset();
  m_SystemService.reset();
  m_LastGetMemoryStatsTime = -1;
  m_MemoryStatus.reset();
  g_SetHook = nullptr;
  LoggedFailures().clear();
}

}  // namespace RJFramework
