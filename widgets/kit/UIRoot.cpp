/*
 * Keeps a root object's scale matched to its height in interface units, checked at creation and on
 * each update, and can build a complete root with its panel and camera.
 */
#include "widgets/kit/UIRoot.h"

#include <nlohmann/json.hpp>

#include "platform/gfx/Camera.h"
#include "widgets/kit/Fields.h"
#include "widgets/kit/UICamera.h"
#include "widgets/kit/UIPanel.h"

namespace widgets::kit {

WRENHOLD_COMPONENT(UIRoot);

int UIRoot::uiLayer() {
  int layer = engine::LayerNames::NameToLayer(kLayerName);
  return layer < 0 ? 5 : layer;
}

void UIRoot::ApplyScale() {
  // The scale divides by the height, so zero or less leaves it alone. At 750 the scale is 2 / 750,
  // about 0.00267, and 750 units span the camera's 2 world units.
  if (manualHeight <= 0) return;
  glm::vec3 s(pixelSizeAdjustment());
  if (transform().localScale() != s) transform().SetLocalScale(s);
}

void UIRoot::OnCreate() {
  ApplyScale();
}

void UIRoot::OnUpdate() {
  ApplyScale();
}

void UIRoot::ReadFields(const nlohmann::json& fields) {
  ReadField(fields, "manualHeight", manualHeight);
}

UIRoot* UIRoot::CreateHierarchy(const std::string& name, int height) {
  auto* rootObject = engine::SceneObject::Create(name);
  rootObject->SetLayer(uiLayer());
  auto* root = rootObject->AddComponent<UIRoot>();
  root->manualHeight = height;
  // Any scale applied before the height was stored used the default 750, so it is worked out again
  // here.
  root->ApplyScale();
  rootObject->AddComponent<UIPanel>();
  auto* camObject = engine::SceneObject::Create("Camera", rootObject);
  auto* cam = camObject->AddComponent<gfx::Camera>();
  cam->SetOrthographic(true);
  cam->SetOrthographicSize(1.0f);
  // Layers sit at z from -800 to 30 interface units: keep all of them inside the clip range.
  cam->SetNearClipPlane(-10.0f);
  cam->SetFarClipPlane(10.0f);
  cam->SetClearFlags(gfx::CameraClearFlags::Depth);
  cam->SetCullingMask(1 << uiLayer());
  cam->SetDepth(1.0f);
  camObject->AddComponent<UICamera>();
  return root;
}

}  // namespace widgets::kit
