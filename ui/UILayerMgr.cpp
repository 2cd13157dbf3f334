/*
 * Creates one object per interface layer under a root kept across scene loads, and moves panels
 * into those layers. LayerInit has to run before GetParent or SetLayer, which look a layer up in
 * mLayerDic by its numeric value.
 */
#include "ui/UILayerMgr.h"

#include <stdexcept>

#include "widgets/UtilityObj.h"
#include "widgets/WidgetTools.h"

namespace ui {

const char* LayerName(UILayerType type) {
  switch (type) {
    case UILayerType::Base:
      return "Base";
    case UILayerType::BottomWindow:
      return "BottomWindow";
    case UILayerType::Resident:
      return "Resident";
    case UILayerType::BattleWindow:
      return "BattleWindow";
    case UILayerType::Panel:
      return "Panel";
    case UILayerType::Window:
      return "Window";
    case UILayerType::HighWindow:
      return "HighWindow";
    case UILayerType::Tips:
      return "Tips";
    case UILayerType::TopWindow:
      return "TopWindow";
    case UILayerType::Hint:
      return "Hint";
    case UILayerType::Guide:
      return "Guide";
    case UILayerType::Connect:
      return "Connect";
    case UILayerType::LoadingPanel:
      return "LoadingPanel";
  }
  return "?";
}

void UILayerMgr::LayerInit() {
  engine::SceneObject* root = engine::SceneObject::Find("UI Root");
  mParent = root;
  if (root) root->KeepAcrossLoads();
  for (UILayerType type : kAllLayers) {
    auto value = static_cast<std::int32_t>(type);
    if (mLayerDic.count(value)) continue;
    // The right side is evaluated first, so a throw from CreateLayer leaves no empty entry that
    // the check above would skip on the next call.
    mLayerDic[value] = CreateLayer(type);
  }
}

engine::SceneObject* UILayerMgr::CreateLayer(UILayerType type) {
  engine::SceneObject* parent = mParent.get();
  if (!parent) throw std::runtime_error("UILayerMgr::LayerInit: there is no active \"UI Root\"");
  auto* layer = engine::SceneObject::Create(LayerName(type), parent);
  auto value = static_cast<float>(static_cast<std::int32_t>(type));
  // Base (-30) lands at z 30 and LoadingPanel (800) at z -800.
  layer->transform().SetLocalPosition({0.0f, 0.0f, -value});
  layer->transform().SetLocalScale(glm::vec3(1.0f));
  return layer;
}

engine::SceneObject* UILayerMgr::GetParent(UILayerType type) {
  return mLayerDic.at(static_cast<std::int32_t>(type)).get();
}

void UILayerMgr::SetLayer(engine::SceneObject* current, UILayerType type) {
  // Looked up before anything is moved, so an unknown layer throws with the panel still in its old
  // place.
  engine::SceneObject* layer = GetParent(type);
  widgets::WidgetTools::SetParent(layer ? &layer->transform() : nullptr, current);
  int value = static_cast<std::int32_t>(type);
  // The key is the object's name: a second panel of the same name overwrites the first one's
  // depth.
  parentPanelDepth[current->name()] = widgets::UtilityObj::SetPanelDepth(current, value);
}

}  // namespace ui
