#pragma once

#include <functional>

#include "platform/engine/Component.h"

namespace ui {

// The binder component on a panel's root: runs the panel's delayed actions on scaled time.
class ScriptBinder : public engine::Component {
 public:
  // Runs `action` once after `delay` seconds; while a run is pending only the action is
  // replaced (the time stays).
  void Invoke(float delay, std::function<void()> action);
  bool pending() const { return mPending; }
  // Forgets a pending run.
  void Cancel();

  void OnUpdate() override;
  // A panel that goes away forgets its pending run with it.
  void OnDisable() override { Cancel(); }

 private:
  std::function<void()> mAction;
  double mDue = 0;
  bool mPending = false;
};

}  // namespace ui
