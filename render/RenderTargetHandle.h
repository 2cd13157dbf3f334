#pragma once

#include <string_view>

#include "platform/engine/Object.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/RenderTarget.h"
#include "platform/gfx/Texture.h"

namespace render {

// Names a render target and remembers whether its temporary is allocated. A small value copied
// freely: whoever changes its state writes it back to where it lives.
struct RenderTargetHandle {
  RenderTargetHandle() = default;
  explicit RenderTargetHandle(std::string_view name);
  explicit RenderTargetHandle(int propertyId);
  explicit RenderTargetHandle(gfx::RenderTexture* texture);

  int id() const { return id_; }
  // True when `rt` refers to a texture that still exists.
  bool HoldsTexture() const;

  void GetTemporaryRT(gfx::CommandBuffer& command, const gfx::RenderTextureDescriptor& descriptor,
                      gfx::FilterMode filter);
  void ReleaseTemporaryRT(gfx::CommandBuffer& command);
  void ReleaseRenderTexture();
  gfx::RenderTargetIdentifier Identifier() const;

  bool Equals(const RenderTargetHandle& other) const;
  bool operator==(const RenderTargetHandle& other) const { return Equals(other); }
  int GetHashCode() const { return id_; }

  static const RenderTargetHandle CameraTarget;

  engine::ObjectRef<gfx::RenderTexture> rt;
  bool isActive = false;

 private:
  int id_ = 0;
};

}  // namespace render
