#pragma once

#include <glm/glm.hpp>
#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"
#include "widgets/kit/Delegate.h"
#include "widgets/kit/EventReceiver.h"

namespace widgets::kit {

// A clickable widget: tints its target while pressed (grey while disabled) and runs onClick.
// Disabling the button disables its collider, so it stops receiving events.
class UIButton : public engine::Component, public EventReceiver {
 public:
  engine::ObjectRef<engine::SceneObject>
      tweenTarget;  // the widget to tint; the button's own by default
  glm::vec4 defaultColor{1.0f};
  glm::vec4 pressed{0.72f, 0.72f, 0.72f, 1.0f};
  glm::vec4 disabledColor{0.5f, 0.5f, 0.5f, 1.0f};
  Delegate<> onClick;

  bool isEnabled() const;
  void SetIsEnabled(bool on);

  void OnStart() override;
  void OnPress(bool down) override;
  void OnClick() override;
  void ReadFields(const nlohmann::json& fields) override;
  void RemapReferences(const engine::CloneMap& map) override;

 private:
  void Tint(const glm::vec4& c);
  std::string targetPath;
};

}  // namespace widgets::kit
