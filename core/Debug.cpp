/*
 * Keeps one atomic switch per log gate and tests it before writing; the gate number indexes the
 * array directly, so it must be 0 or 1.
 */
#include "core/Debug.h"

namespace core::detail {

std::atomic<bool>& LogGateSwitch(int gate) {
  static std::atomic<bool> switches[2] = {false, false};
  return switches[gate];
}

void LogGateWrite(int gate, engine::LogType type, std::string_view message) {
  if (!LogGateSwitch(gate).load(std::memory_order_relaxed)) return;
  engine::EngineLog::Write(type, message);
}

}  // namespace core::detail
