/*
 * Lets passes treat a temporary named by a property id, a real texture and the camera's own target
 * alike. A handle made from a name or id starts inactive, GetTemporaryRT and ReleaseTemporaryRT
 * flip isActive as they record their commands, and Identifier turns the current state into what a
 * command buffer can bind.
 */
#include "render/RenderTargetHandle.h"

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"

namespace render {

namespace {
RenderTargetHandle MakeCameraTarget() {
  // Identifier tests for the id -1, and the active flag makes GetTemporaryRT return without
  // allocating.
  RenderTargetHandle h(-1);
  h.isActive = true;
  return h;
}
}  // namespace

const RenderTargetHandle RenderTargetHandle::CameraTarget = MakeCameraTarget();

RenderTargetHandle::RenderTargetHandle(std::string_view name) {
  if (name.empty()) engine::EngineLog::Error("RenderTargetHandle must have a name!");
  id_ = gfx::PropertyToID(name);
}

RenderTargetHandle::RenderTargetHandle(int propertyId) : id_(propertyId) {}

RenderTargetHandle::RenderTargetHandle(gfx::RenderTexture* texture) : rt(texture) {
  if (texture && texture->name().empty())
    engine::EngineLog::Error("the texture must have a name while create RenderTargetHandle by it!");
  id_ = texture ? gfx::PropertyToID(texture->name()) : 0;
  isActive = texture != nullptr;
}

bool RenderTargetHandle::HoldsTexture() const {
  return gfx::Alive(rt.get());
}

void RenderTargetHandle::GetTemporaryRT(gfx::CommandBuffer& command,
                                        const gfx::RenderTextureDescriptor& descriptor,
                                        gfx::FilterMode filter) {
  // A second call on an active handle records nothing and keeps the first descriptor, so release
  // it before asking for another size.
  if (HoldsTexture() || isActive) return;
  command.GetTemporaryRT(id_, descriptor, filter);
  isActive = true;
}

void RenderTargetHandle::ReleaseTemporaryRT(gfx::CommandBuffer& command) {
  if (HoldsTexture()) return;
  if (isActive) command.ReleaseTemporaryRT(id_);
  isActive = false;
}

void RenderTargetHandle::ReleaseRenderTexture() {
  if (!HoldsTexture()) return;
  // An inactive handle only lets go of the texture. id_ stays, so afterwards Identifier yields the
  // temporary of that id.
  if (isActive) gfx::RenderTexture::ReleaseTemporary(rt.get());
  rt.reset();
  isActive = false;
}

gfx::RenderTargetIdentifier RenderTargetHandle::Identifier() const {
  if (id_ == -1) return gfx::BuiltinRenderTextureType::CameraTarget;
  if (HoldsTexture()) return gfx::RenderTargetIdentifier(rt.get());
  return gfx::RenderTargetIdentifier(id_);
}

bool RenderTargetHandle::Equals(const RenderTargetHandle& other) const {
  if (HoldsTexture()) return rt.get() == other.rt.get();
  return id_ == other.id_;
}

}  // namespace render
