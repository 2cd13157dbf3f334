/*
 * Tints a widget to show the button's state and passes clicks on to onClick. Whether the button is
 * enabled is not stored here but read from its BoxCollider, so code that toggles the collider
 * directly changes isEnabled() without changing the tint.
 */
#include "widgets/kit/UIButton.h"

#include <nlohmann/json.hpp>

#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/ObjectPath.h"
#include "widgets/kit/UIWidget.h"

namespace widgets::kit {

WRENHOLD_COMPONENT(UIButton);

bool UIButton::isEnabled() const {
  auto* box = sceneObject()->GetComponent<BoxCollider>();
  // A button without a collider counts as disabled.
  return box && box->enabled();
}

void UIButton::SetIsEnabled(bool on) {
  if (auto* box = sceneObject()->GetComponent<BoxCollider>()) box->SetEnabled(on);
  Tint(on ? defaultColor : disabledColor);
}

void UIButton::OnStart() {
  // The path must be tried before falling back to the button's own object, as a filled reference
  // stops the lookup.
  ResolveOnce(sceneObject(), tweenTarget, targetPath);
  if (!tweenTarget) tweenTarget = sceneObject();
  // The widget's current colour replaces the defaultColor read from the fields.
  if (auto* w = tweenTarget->GetComponent<widgets::kit::UIWidget>()) defaultColor = w->color();
  if (!isEnabled()) Tint(disabledColor);
}

void UIButton::OnPress(bool down) {
  // A release that arrives after disabling must not paint over the disabled colour.
  if (isEnabled()) Tint(down ? pressed : defaultColor);
}

void UIButton::OnClick() {
  if (isEnabled()) onClick();
}

void UIButton::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "tweenTarget", targetPath);
  ReadColor(fields, "defaultColor", defaultColor);
  ReadColor(fields, "pressed", pressed);
  ReadColor(fields, "disabledColor", disabledColor);
}

void UIButton::RemapReferences(const engine::CloneMap& map) {
  map.Remap(tweenTarget);
}

void UIButton::Tint(const glm::vec4& c) {
  engine::SceneObject* target = tweenTarget.get();
  if (auto* w = target ? target->GetComponent<widgets::kit::UIWidget>() : nullptr) w->SetColor(c);
}

}  // namespace widgets::kit
