// The device's per-process memory statistics, over the Android bridge.
#include <map>
#include <stdexcept>

#include "debug/window/DebugToolUtil.h"
#include "platform/engine/EngineLog.h"
#include "platform/engine/Time.h"

namespace RJFramework {
namespace {

constexpr const char* kProcessClass = "android.os.Process";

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

// A figure of this process's memory record, kB to MB; 0 when it cannot be had.
template <class Read>
float RecordMegabytes(const char* kind, const std::string& name, const char* verb, Read read) {
  try {
    return static_cast<float>(read()) / 1024.0f;
  } catch (...) {
    LogFailureOnce(std::string(kind) + ' ' + name, std::string("DebugToolUtil: the memory ") +
                                                       kind + " \"" + name + "\" cannot be " +
                                                       verb + " (" + Reason() + "); it shows as 0");
    return 0;
  }
}

}  // namespace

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
  return RecordMegabytes("field", field, "read",
                         [&] { return GetProcessMemoryInfo()->Get<long long>(field); });
}

float DebugToolUtil::CallMemory(const std::string& method) {
  return RecordMegabytes("method", method, "called",
                         [&] { return GetProcessMemoryInfo()->Call<long long>(method); });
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

void DebugToolUtil::ResetForTests() {
  m_ProcessID.reset();
  m_SystemService.reset();
  m_LastGetMemoryStatsTime = -1;
  m_MemoryStatus.reset();
  m_SetHook = nullptr;
  LoggedFailures().clear();
}

}  // namespace RJFramework
