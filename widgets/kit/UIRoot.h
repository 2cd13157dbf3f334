#pragma once

#include <string>

#include "platform/engine/Component.h"
#include "platform/engine/SceneObject.h"

namespace gfx {
class Camera;
}

namespace widgets::kit {

class UICamera;

// The top of the interface: scales its object so that `manualHeight` interface units fill the
// height of the screen seen through its orthographic camera (half height 1).
class UIRoot : public engine::Component {
 public:
  static constexpr int kDesignHeight = 750;
  static constexpr const char* kLayerName = "UI";

  int manualHeight = kDesignHeight;

  // World units per interface unit.
  float pixelSizeAdjustment() const { return 2.0f / static_cast<float>(manualHeight); }
  void ApplyScale();

  // Builds "<name>" with this component and a panel, and "<name>/Camera" with an orthographic
  // camera (half height 1, clearing depth only, seeing only the UI layer) and an event camera.
  // Everything is on the UI layer. Returns the root's component.
  static UIRoot* CreateHierarchy(const std::string& name = "UI Root",
                                 int manualHeight = kDesignHeight);
  // The UI layer's index.
  static int uiLayer();

  void OnCreate() override;
  void OnUpdate() override;
  void ReadFields(const nlohmann::json& fields) override;
};

}  // namespace widgets::kit
