/*
 * Commits a begin sample on construction and the matching end sample on disposal, each at once, so
 * that the renderer's work in between lies inside the pair.
 */
#include "render/ProfilingScope.h"

#include "platform/engine/SceneObject.h"
#include "platform/gfx/Trace.h"
#include "render/ScriptableRender.h"

namespace render {

ProfilingScope::ProfilingScope(ScriptableRender* renderer, std::string_view name)
    : renderer_(renderer), name_(name) {
  if (!renderer_ || !gfx::Trace::enabled()) return;
  renderer_->commandBuffer->BeginSample(name_);
  renderer_->CommitCommandBuffer(*renderer_->commandBuffer, true);
  // Set only after both calls, so Dispose closes a sample only when one was opened, even if
  // tracing is switched off meanwhile.
  open_ = true;
}

ProfilingScope::ProfilingScope(ScriptableRender* renderer, const gfx::Camera* camera)
    : ProfilingScope(renderer, camera && camera->sceneObject()
                                   ? std::string_view(camera->sceneObject()->name())
                                   : std::string_view()) {}

void ProfilingScope::Dispose() {
  if (!open_) return;
  // Cleared first, so that the destructor after an explicit Dispose adds no second end sample.
  open_ = false;
  // After a failure inside the scope the renderer may be mid-way; the sample still closes.
  try {
    renderer_->commandBuffer->EndSample(name_);
    renderer_->CommitCommandBuffer(*renderer_->commandBuffer, true);
  } catch (...) {
  }
}

}  // namespace render
