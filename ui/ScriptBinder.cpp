/*
 * Keeps at most one delayed action and runs it from OnUpdate, on the first update at or after its
 * due time.
 */
#include "ui/ScriptBinder.h"

#include "platform/engine/Time.h"

namespace ui {

WRENHOLD_COMPONENT(ScriptBinder);

void ScriptBinder::Invoke(float delay, std::function<void()> action) {
  mAction = std::move(action);
  if (mPending) return;
  mPending = true;
  mDue = engine::Time::timeAsDouble() + delay;
}

void ScriptBinder::Cancel() {
  mPending = false;
  mAction = nullptr;
}

void ScriptBinder::OnUpdate() {
  if (!mPending || engine::Time::timeAsDouble() < mDue) return;
  mPending = false;
  // The state is cleared before the call, so the action may itself call Invoke for a new run.
  auto action = std::move(mAction);
  mAction = nullptr;
  if (action) action();
}

}  // namespace ui
