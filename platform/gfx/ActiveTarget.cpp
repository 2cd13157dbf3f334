/*
 * Switches the active render target at once, by submitting the queued work and then a small
 * command buffer that holds only the switch.
 */
#include <utility>

#include "platform/gfx/Camera.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/internal/Context.h"

namespace gfx {

void RenderTexture::SetActive(RenderTexture* texture) {
  if (!Device::started()) return;
  RenderContext& context = frameContext();
  // Earlier work goes out first, while the queue still holds its camera.
  context.Submit();
  CommandBuffer cmd;
  cmd.SetName("SetActive");
  cmd.SetRenderTarget(texture ? RenderTargetIdentifier(texture)
                              : RenderTargetIdentifier(BuiltinRenderTextureType::CameraTarget));
  // Without a camera the camera target is the screen.
  ContextQueue& queue = context.queue();
  engine::ObjectRef<Camera> camera = std::exchange(queue.exec.camera, {});
  context.ExecuteCommandBuffer(cmd);
  context.Submit();
  // Put back only after the second Submit, which has to run without it.
  queue.exec.camera = camera;
}

}  // namespace gfx
