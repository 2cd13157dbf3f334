/*
 * Runs a pass for one camera: the pass decides whether it is active, records commands into its own
 * pooled buffer, and the renderer submits and clears that buffer. The helpers for targets and
 * blits submit at once, so their commands keep their place among draws a pass issues straight on
 * the context. The drawing-settings helpers read the camera and main light from the renderer, so
 * Init must have run first.
 */
#include "render/ScriptablePass.h"

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Trace.h"
#include "render/CommandBufferPool.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/ProfilingScope.h"
#include "render/ScriptableRender.h"

namespace render {

ScriptablePass::~ScriptablePass() {
  if (cmd) CommandBufferPool::Release(cmd);
  cmd = nullptr;
  renderer = nullptr;
}

void ScriptablePass::CheckPassActive(ContextStatus&) {}
void ScriptablePass::FrameCleanup() {}
void ScriptablePass::Dispose() {}

void ScriptablePass::Init(ScriptableRender* r) {
  renderer = r;
  passActive = true;
  profilerName = name;
  if (name.empty()) engine::EngineLog::Error("注册了个空pass");
  // A second Init keeps the buffer already held, as taking another would lose track of the first.
  if (!cmd) cmd = CommandBufferPool::Get("");
}

void ScriptablePass::SetupAndExcute(gfx::RenderContext& context, ContextStatus& status) {
  CheckPassActive(status);
  if (!passActive) return;
  ProfilingScope scope(renderer, profilerName);
  Excute(context, status);
  renderer->CommitCommandBuffer(*cmd, true);
  scope.Dispose();
}

void ScriptablePass::EndFrameRendering() {
  // This does not look at passActive, so a pass that sat out the last camera can still release
  // what it made for an earlier one.
  FrameCleanup();
  renderer->CommitCommandBuffer(*cmd, true);
}

void ScriptablePass::SetRenderTarget(const gfx::RenderTargetIdentifier& target,
                                     gfx::RenderBufferLoadAction loadAction,
                                     gfx::RenderBufferStoreAction storeAction, bool clearDepth,
                                     bool clearColor) {
  cmd->SetRenderTarget(target, loadAction, storeAction);
  if (clearDepth || clearColor)
    cmd->ClearRenderTarget(clearDepth, clearColor, gfx::Color(0.0f), 1.0f);
  renderer->CommitCommandBuffer(*cmd, true);
}

void ScriptablePass::Blit(const gfx::RenderTargetIdentifier& source,
                          const gfx::RenderTargetIdentifier& destination, gfx::Material* material,
                          int pass, bool /*resetMatrice*/) {
  cmd->SetGlobalTexture(KeywordIds::Get().blitTexId, source);
  if (material)
    cmd->Blit(source, destination, material, pass);
  else
    cmd->Blit(source, destination);
  // A blit to the camera's target delivers the image, so the renderer must not copy its own over
  // it at the frame end.
  renderer->NoteCameraTargetWritten(destination);
  renderer->CommitCommandBuffer(*cmd, true);
}

gfx::DrawingSettings ScriptablePass::CreateDrawingSetting(gfx::ShaderTagId shaderTagId,
                                                          gfx::SortingCriteria& sortingCriteria,
                                                          gfx::PerObjectData perObjectData) {
  gfx::SortingSettings sorting(renderer->camera);
  sorting.criteria = sortingCriteria;
  gfx::DrawingSettings settings(shaderTagId, sorting);
  settings.perObjectData = perObjectData;
  settings.mainLightIndex = renderer->mainLightIndex;
  settings.enableDynamicBatching = false;
  settings.enableInstancing = true;
  return settings;
}

gfx::DrawingSettings ScriptablePass::CreateDrawingSetting(
    std::span<const gfx::ShaderTagId> shaderTagIds, gfx::SortingCriteria& sortingCriteria,
    gfx::PerObjectData perObjectData) {
  gfx::DrawingSettings settings = CreateDrawingSetting(
      shaderTagIds.empty() ? gfx::ShaderTagId() : shaderTagIds[0], sortingCriteria, perObjectData);
  // The constructor took tag 0, so this starts at 1: three tags fill indices 0, 1 and 2. Tags
  // beyond kMaxShaderPasses are dropped.
  for (std::size_t i = 1; i < shaderTagIds.size() && i < gfx::DrawingSettings::kMaxShaderPasses;
       ++i)
    settings.SetShaderPassName(static_cast<int>(i), shaderTagIds[i]);
  return settings;
}

}  // namespace render
