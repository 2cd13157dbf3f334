#pragma once

#include <atomic>
#include <exception>
#include <string_view>

#include "platform/engine/EngineLog.h"

namespace core {

namespace detail {
// The switches live in libwrenhold so that every loaded module reads the same ones.
std::atomic<bool>& LogGateSwitch(int gate);
void LogGateWrite(int gate, engine::LogType type, std::string_view message);
}  // namespace detail

// A static log gate: messages reach the engine log only while its switch is on (off at start).
template <int Gate>
class LogGate {
  static_assert(Gate == 0 || Gate == 1, "the shell has two log gates");

 public:
  static bool enabled() { return detail::LogGateSwitch(Gate).load(std::memory_order_relaxed); }
  static void SetEnabled(bool on) { detail::LogGateSwitch(Gate).store(on); }

  static void Log(std::string_view m) { detail::LogGateWrite(Gate, engine::LogType::Log, m); }
  static void LogWarning(std::string_view m) {
    detail::LogGateWrite(Gate, engine::LogType::Warning, m);
  }
  static void LogError(std::string_view m) {
    detail::LogGateWrite(Gate, engine::LogType::Error, m);
  }
  static void LogException(const std::exception& e) {
    detail::LogGateWrite(Gate, engine::LogType::Exception, e.what());
  }
};

// The main gate: the first scene's debug switch sets it.
class Debug : public LogGate<0> {};
// The second gate, switched on its own.
class VZDebug : public LogGate<1> {};

}  // namespace core
