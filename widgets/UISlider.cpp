#include "widgets/UISlider.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "platform/gfx/Camera.h"
#include "widgets/UISprite.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/ObjectPath.h"
#include "widgets/kit/UICamera.h"

namespace widgets {

WRENHOLD_COMPONENT(UISlider);

void UISlider::SetValue(float v) {
  v = std::clamp(v, 0.0f, 1.0f);
  if (numberOfSteps > 1) v = std::round(v * (numberOfSteps - 1)) / (numberOfSteps - 1);
  if (v == mValue) return;
  mValue = v;
  ForceUpdate();
  onChange();
}

void UISlider::ForceUpdate() {
  ResolvePaths();
  bool horizontal =
      fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  bool inverted =
      fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  if (auto* fgObject = foregroundWidget.get()) {
    auto* sprite = fgObject->GetComponent<UISprite>();
    if (sprite && sprite->type() == UISprite::Type::Filled) {
      sprite->SetFillAmount(mValue);
    } else if (auto* w = fgObject->GetComponent<kit::UIWidget>()) {
      glm::vec4 r(0, 0, 1, 1);
      float lo = inverted ? 1.0f - mValue : 0.0f, hi = inverted ? 1.0f : mValue;
      if (horizontal) {
        r.x = lo;
        r.z = hi;
      } else {
        r.y = lo;
        r.w = hi;
      }
      if (w->drawRegion != r) {
        w->drawRegion = r;
        w->MarkAsChanged();
      }
    }
  }
  auto* bgObject = backgroundWidget.get();
  auto* bg = bgObject ? bgObject->GetComponent<kit::UIWidget>() : nullptr;
  if (auto* t = thumb.get(); t && bg) {
    auto c = bg->localCorners();
    float f = inverted ? 1.0f - mValue : mValue;
    glm::vec3 local = horizontal
                          ? glm::vec3(c[0].x + (c[2].x - c[0].x) * f, (c[0].y + c[2].y) * 0.5f, 0)
                          : glm::vec3((c[0].x + c[2].x) * 0.5f, c[0].y + (c[2].y - c[0].y) * f, 0);
    glm::vec3 world = bg->transform().TransformPoint(local);
    engine::Transform* parent = t->transform().parent();
    glm::vec3 p = parent ? parent->InverseTransformPoint(world) : world;
    t->transform().SetLocalPosition({p.x, p.y, t->transform().localPosition().z});
  }
}

void UISlider::OnStart() {
  ForceUpdate();
}

void UISlider::ReadFields(const nlohmann::json& fields) {
  kit::ReadField(fields, "value", mValue);
  kit::ReadField(fields, "foreground", foregroundPath);
  kit::ReadField(fields, "background", backgroundPath);
  kit::ReadField(fields, "thumb", thumbPath);
  kit::ReadEnum(fields, "fillDirection", fillDirection);
  kit::ReadField(fields, "numberOfSteps", numberOfSteps);
}

void UISlider::RemapReferences(const engine::CloneMap& map) {
  map.Remap(foregroundWidget);
  map.Remap(backgroundWidget);
  map.Remap(thumb);
}

void UISlider::ResolvePaths() {
  kit::ResolveOnce(sceneObject(), foregroundWidget, foregroundPath);
  kit::ResolveOnce(sceneObject(), backgroundWidget, backgroundPath);
  kit::ResolveOnce(sceneObject(), thumb, thumbPath);
}

void UISlider::OnPress(bool pressed) {
  if (pressed) SetValueFromScreen(kit::UICamera::currentTouchPosition());
}

void UISlider::OnDrag(glm::vec2) {
  SetValueFromScreen(kit::UICamera::currentTouchPosition());
}

void UISlider::SetValueFromScreen(glm::vec2 screen) {
  ResolvePaths();
  engine::SceneObject* bgObject = backgroundWidget.get();
  if (!bgObject) bgObject = foregroundWidget.get();
  auto* bg = bgObject ? bgObject->GetComponent<kit::UIWidget>() : nullptr;
  kit::UICamera* ui = kit::UICamera::current();
  gfx::Camera* cam = ui ? ui->camera() : nullptr;
  if (!bg || !cam) return;
  glm::vec3 origin, dir;
  cam->ScreenPointToRay(screen, &origin, &dir);
  // Where the ray meets the background's plane, in its own units.
  glm::mat4 toLocal = bg->transform().worldToLocalMatrix();
  glm::vec3 o(toLocal * glm::vec4(origin, 1)), d(toLocal * glm::vec4(dir, 0));
  if (std::fabs(d.z) < 1e-9f) return;
  glm::vec3 p = o + d * (-o.z / d.z);
  auto c = bg->localCorners();
  bool horizontal =
      fillDirection == FillDirection::LeftToRight || fillDirection == FillDirection::RightToLeft;
  float f = horizontal ? (p.x - c[0].x) / std::max(1.0f, c[2].x - c[0].x)
                       : (p.y - c[0].y) / std::max(1.0f, c[2].y - c[0].y);
  bool inverted =
      fillDirection == FillDirection::RightToLeft || fillDirection == FillDirection::TopToBottom;
  SetValue(inverted ? 1.0f - f : f);
}

}  // namespace widgets
