#pragma once

#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Object.h"
#include "platform/engine/Routine.h"

namespace host {

// The persistent host of routines for code that is not a component (the start module, static
// services). The host object is made on first need and kept across scene loads; destroying it
// (the restart does, by name) stops every routine on it.
class CoroutineManager {
 public:
  static constexpr std::string_view kObjectName = "CoroutineManager";

  // The component the routines run on.
  class CoroutineManagerHost : public engine::Component {
   public:
    void OnDestroy() override;
  };

  // Makes the host when there is none (a destroyed one counts as none).
  static void Init();
  // Runs the routine on the host, making the host first when needed; the routine's first step
  // runs inside this call. The handle is empty when the routine finished in that step.
  static engine::RoutineHandle StartRoutine(engine::Routine routine);
  static void DoRoutine(engine::Routine routine);
  static void StopRoutine(engine::RoutineHandle handle);
  static void StopAllRoutines();

  // The live host, or nullptr.
  static CoroutineManagerHost* host();

 private:
  static inline engine::ObjectRef<CoroutineManagerHost> _CoroutineManagerHost;
};

}  // namespace host
