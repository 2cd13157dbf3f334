#pragma once

namespace engine {
class SceneObject;
class Transform;
}  // namespace engine

namespace widgets {

// Scene helpers of the widget toolkit.
class WidgetTools {
 public:
  // Attaches `c` under `p` (null: the scene's top level) with unit scale and zero position;
  // rotation, active state and layer stay as re-parenting leaves them. Throws
  // std::invalid_argument for a missing `c`, before anything changes.
  static void SetParent(engine::Transform* p, engine::SceneObject* c);
};

}  // namespace widgets
