#pragma once

namespace engine {
class SceneObject;
}

namespace widgets {

// The toolkit's share of the shell's scene-object helpers (core::UtilityObj holds the lookups):
// numbering panels needs the panels, which sit above core.
class UtilityObj {
 public:
  // Panels whose depth is this or more keep it when a group is numbered.
  static constexpr int kKeptPanelDepth = 1000;

  // Numbers the panels of `panelGroup` and all its descendants, inactive ones included, in the
  // engine's child order from `depth` up (the i-th gets depth + i, except those that keep
  // theirs). Returns `depth` + the number of panels. Throws std::invalid_argument for a
  // missing group.
  static int SetPanelDepth(engine::SceneObject* panelGroup, int depth);
};

}  // namespace widgets
