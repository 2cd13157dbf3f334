#pragma once

#include <unordered_map>

#include "debug/window/GUIPanel.h"
#include "platform/device/SceneInfo.h"
#include "platform/engine/Object.h"

namespace engine {
class SceneObject;
}

namespace RJFramework {

// "Hierarchy": the scene-object tree of every loaded scene and of the objects kept across
// loads, with buttons that expand an object and switch it on and off.
class DebugHierarchyPanel : public GUIScrollPanel {
 public:
  static constexpr float INDENT_WIDTH = 20;
  static constexpr float EXPAND_BUTTON_WIDTH = 30;
  static constexpr float ACTIVE_BUTTON_WIDTH = 50;

  DebugHierarchyPanel();

  // Whether the page refuses to switch `go` off: the debug window's own object or one above
  // it, so that the window cannot hide itself from the page that would bring it back.
  static bool HoldsTheWindow(const engine::SceneObject* go);

  using GUIPanel::DrawItem;
  void DrawScene(const device::Scene& scene);
  void DrawItem(engine::SceneObject* go, int depth);

 protected:
  void DrawContent() override;

 private:
  bool IsExpended(const engine::SceneObject* go) const;
  void ToggleExpended(engine::SceneObject* go);
  void SwitchActive(engine::SceneObject* go);

  // Expanded objects by instance id. Held weakly: a destroyed object is forgotten at the next
  // pass, and a new object never inherits an old one's place.
  std::unordered_map<int, engine::ObjectRef<engine::SceneObject>> m_Expends;
  device::Scene m_KeptAcrossLoadsScene;
};

}  // namespace RJFramework
