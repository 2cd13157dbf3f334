#pragma once

#include <initializer_list>
#include <span>
#include <string>

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/RenderTarget.h"
#include "render/ContextStatus.h"

namespace render {

class ScriptableRender;

// The base of every pass. The renderer builds each pass once, gives it its name, calls Init,
// then SetupAndExcute for every camera whose list holds it and EndFrameRendering at the end of
// every render call.
class ScriptablePass {
 public:
  ScriptablePass() = default;
  ScriptablePass(const ScriptablePass&) = delete;
  ScriptablePass& operator=(const ScriptablePass&) = delete;
  virtual ~ScriptablePass();

  virtual void CheckPassActive(ContextStatus& status);
  virtual void Excute(gfx::RenderContext& context, ContextStatus& status) = 0;
  virtual void FrameCleanup();
  virtual void Dispose();

  void Init(ScriptableRender* renderer);
  void SetupAndExcute(gfx::RenderContext& context, ContextStatus& status);
  void EndFrameRendering();

  // The pass's buffer, for the renderer (it flushes what a failed pass left in it).
  gfx::CommandBuffer* commandBuffer() const { return cmd; }
  bool active() const { return passActive; }

  std::string name;

 protected:
  void SetRenderTarget(const gfx::RenderTargetIdentifier& target,
                       gfx::RenderBufferLoadAction loadAction,
                       gfx::RenderBufferStoreAction storeAction, bool clearDepth, bool clearColor);
  void Blit(const gfx::RenderTargetIdentifier& source,
            const gfx::RenderTargetIdentifier& destination, gfx::Material* material = nullptr,
            int pass = 0, bool resetMatrice = false);
  gfx::DrawingSettings CreateDrawingSetting(gfx::ShaderTagId shaderTagId,
                                            gfx::SortingCriteria& sortingCriteria,
                                            gfx::PerObjectData perObjectData);
  gfx::DrawingSettings CreateDrawingSetting(std::span<const gfx::ShaderTagId> shaderTagIds,
                                            gfx::SortingCriteria& sortingCriteria,
                                            gfx::PerObjectData perObjectData);

  gfx::CommandBuffer* cmd = nullptr;
  ScriptableRender* renderer = nullptr;
  bool passActive = true;

 private:
  std::string profilerName;
};

}  // namespace render
