#pragma once

#include <string>

#include "platform/engine/Object.h"

namespace engine {

// A keyframed animation's asset: its name and length. Nothing in the shell loads or plays
// clips yet; the type exists so the profilers list and filter them like any other asset.
class AnimationClip : public Object {
 public:
  explicit AnimationClip(std::string name = {}, float lengthSeconds = 0)
      : Object(std::move(name)), length(lengthSeconds) {}

  float length = 0;  // seconds

  std::string_view TypeName() const override { return "AnimationClip"; }
  std::size_t RuntimeMemoryBytes() const override { return sizeof(*this) + name().capacity(); }
};

}  // namespace engine
