#pragma once

#include <array>
#include <string_view>

#include "platform/engine/Component.h"
#include "platform/engine/Routine.h"

namespace host {

// Restarts the shell: one frame after it is added it destroys the persistent objects of this
// run, a frame later "GameState", and a frame after that loads "FirstScene" again, which runs
// the whole start-up anew. "PlatformSDKCallback" survives and is found again.
class CSRestartGameManager : public engine::Component {
 public:
  static constexpr std::array<std::string_view, 7> kDestroyedFirst = {
      "GameManager",          "CSDebug",           "UI Root", "CoroutineManager", "OutLog",
      "(AndroidSDKCallback)", "(IOSQuDaoCallback)"};
  static constexpr std::string_view kGameState = "GameState";
  static constexpr std::string_view kObjectName = "CSRestartGameManager";

  // Adds the component on an object of its own (the usual way to restart).
  static CSRestartGameManager* Restart();

  void OnCreate() override;

 private:
  engine::Routine Run();
  bool ownsObject_ = false;
};

}  // namespace host
