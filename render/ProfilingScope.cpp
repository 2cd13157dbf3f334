#include "render/ProfilingScope.h"

#include <exception>
#include <string>

#include "platform/engine/EngineLog.h"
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
  open_ = false;
  // After a failure inside the scope the renderer may be mid-way. The scope closes on the way out
  // of that failure too (from the destructor), so a failure to close is told, never thrown.
  try {
    renderer_->commandBuffer->EndSample(name_);
    renderer_->CommitCommandBuffer(*renderer_->commandBuffer, true);
  } catch (const std::exception& e) {
    LogNotClosed(e.what());
  } catch (...) {
    LogNotClosed("an exception that is not a std::exception");
  }
}

void ProfilingScope::LogNotClosed(std::string_view reason) const noexcept {
  try {
    engine::EngineLog::Error("ProfilingScope: the sample \"" + std::string(name_) +
                             "\" did not close: " + std::string(reason));
  } catch (...) {
    // Only a failing allocation gets here; the scope's caller must go on unwinding.
  }
}

}  // namespace render
