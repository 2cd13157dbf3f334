#pragma once

#include <string_view>

#include "platform/engine/Object.h"
#include "platform/gfx/Texture.h"

namespace gfx {

enum class BuiltinRenderTextureType { None = 0, CurrentActive = 1, CameraTarget = 2 };

// Names a render target for commands: the camera's own target (its target texture, else the
// screen), a temporary or global texture by property id, or a texture.
struct RenderTargetIdentifier {
  enum class Kind : std::uint8_t { None, CurrentActive, CameraTarget, Property, Texture };
  Kind kind = Kind::None;
  int nameId = 0;
  engine::ObjectRef<gfx::Texture> texture;

  RenderTargetIdentifier() = default;
  RenderTargetIdentifier(BuiltinRenderTextureType type);
  RenderTargetIdentifier(int propertyId) : kind(Kind::Property), nameId(propertyId) {}
  RenderTargetIdentifier(std::string_view propertyName);
  RenderTargetIdentifier(gfx::Texture* t) : kind(Kind::Texture), texture(t) {}

  bool operator==(const RenderTargetIdentifier& o) const {
    return kind == o.kind && nameId == o.nameId && texture == o.texture;
  }
  // For traces: "CameraTarget", "_ColorTarget0", the texture's name.
  std::string DebugName() const;
};

}  // namespace gfx
