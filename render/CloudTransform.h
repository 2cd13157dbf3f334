#pragma once

#include "platform/engine/Component.h"

namespace render {

// Marks the volume of a cloud layer: its object's position and local scale. Nothing reads it
// while the game runs; it exists so that scene data naming it loads.
class CloudTransform : public engine::Component {
 public:
  std::string_view TypeName() const override { return "CloudTransform"; }
};

}  // namespace render
