#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "core/Singleton.h"
#include "platform/engine/SceneObject.h"

namespace ui {

// The interface layers: each value is the base panel depth of the panels placed in it and,
// negated, its layer object's local z under "UI Root".
enum class UILayerType : std::int32_t {
  Base = -30,
  BottomWindow = -10,
  Resident = 0,
  BattleWindow = 10,
  Panel = 60,
  Window = 90,
  HighWindow = 180,
  Tips = 650,
  TopWindow = 680,
  Hint = 710,
  Guide = 740,
  Connect = 770,
  LoadingPanel = 800,
};

// The member's name ("TopWindow"), which is also its layer object's name.
const char* LayerName(UILayerType type);

// Makes the thirteen layer objects under "UI Root" once, hands them out as parents and places
// panels in them with their depths numbered from the layer's value. Errors are thrown to the
// caller.
class UILayerMgr : public core::Singleton<UILayerMgr> {
 public:
  static constexpr UILayerType kAllLayers[] = {
      UILayerType::Base,         UILayerType::BottomWindow, UILayerType::Resident,
      UILayerType::BattleWindow, UILayerType::Panel,        UILayerType::Window,
      UILayerType::HighWindow,   UILayerType::Tips,         UILayerType::TopWindow,
      UILayerType::Hint,         UILayerType::Guide,        UILayerType::Connect,
      UILayerType::LoadingPanel};

  UILayerMgr() = default;

  std::map<std::int32_t, engine::ObjectRef<engine::SceneObject>> mLayerDic;
  engine::ObjectRef<engine::SceneObject> mParent;
  std::map<std::string, int> parentPanelDepth;

  // Finds the active "UI Root", keeps it across scene loads and makes the missing layer
  // objects. Throws std::runtime_error without a "UI Root" (before recording any layer).
  void LayerInit();
  // The layer object of `type`; throws std::out_of_range when it was never made.
  engine::SceneObject* GetParent(UILayerType type);
  // Moves `current` under its layer object (unit scale, zero position), numbers its panel
  // depths from the layer value and records the next free depth under its name. Throws
  // std::out_of_range for a layer never made, std::invalid_argument for a missing object.
  void SetLayer(engine::SceneObject* current, UILayerType type);

 private:
  engine::SceneObject* CreateLayer(UILayerType type);
};

}  // namespace ui
