/*
 * Keeps the current step and the failure text in one process-wide state. Set and Fail change both
 * together, so a reason disappears as soon as another step is set.
 */
#include "host/StartupStep.h"

#include "platform/engine/EngineLog.h"

namespace host {
namespace {

struct State {
  StartupStep::Value step = StartupStep::Value::Booting;
  std::string failure;
};

State& state() {
  // Never deleted, so the state can still be used while other static objects are being destroyed.
  static auto* s = new State();
  return *s;
}

}  // namespace

StartupStep::Value StartupStep::Current() {
  return state().step;
}

const std::string& StartupStep::FailureText() {
  // Refers to the live text, which the next Set or Fail changes; copy it to keep it.
  return state().failure;
}

void StartupStep::Set(Value step) {
  state().step = step;
  state().failure.clear();
}

void StartupStep::Fail(std::string text) {
  // Logged first, because the move below takes the text away.
  engine::EngineLog::Error(text);
  state().step = Value::Failed;
  state().failure = std::move(text);
}

void StartupStep::Reset() {
  Set(Value::Booting);
}

std::string_view StartupStep::Name(Value step) {
  switch (step) {
    case Value::Booting:
      return "Booting";
    case Value::Chooser:
      return "Chooser";
    case Value::Configuration:
      return "Configuration";
    case Value::Check:
      return "Check";
    case Value::SizeDialog:
      return "SizeDialog";
    case Value::Download:
      return "Download";
    case Value::HandedOver:
      return "HandedOver";
    case Value::Failed:
      return "Failed";
  }
  // Reached only by a value outside the enum, such as a cast integer.
  return "?";
}

}  // namespace host
