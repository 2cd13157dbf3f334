#pragma once

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string_view>

#include "platform/engine/Component.h"

namespace host {

// On "GameState": sets the main log gate from the scene's debug switch and adds the main
// component: the type "CSGame" of an already loaded code module "UIMainResPanel" when there is
// one, else the shell's CSGame.
class CSStartLoadAssembly : public engine::Component {
 public:
  static constexpr std::string_view kPanelModule = "UIMainResPanel";
  static constexpr std::string_view kMainType = "CSGame";
  // The static function through which a module's type makes its component.
  static constexpr std::string_view kCreateComponent = "CreateComponent";
  using CreateComponentFunction = std::unique_ptr<engine::Component>();

  bool isDebugLog = true;

  void OnCreate() override;
  void ReadFields(const nlohmann::json& fields) override;

 private:
  // The module's CSGame, or null (with a log line when the module has no usable one).
  std::unique_ptr<engine::Component> ModuleMainComponent() const;
};

}  // namespace host
