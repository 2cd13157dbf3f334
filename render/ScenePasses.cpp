/*
 * Draws one camera's renderers, skybox and clouds in separate passes, copies its colour and depth
 * for shaders, and runs the command buffers attached to stages of the frame. The passes that draw
 * renderers pair shader tags with a render queue and a layer mask and hand the status's culling
 * results to the context, so one object can be drawn by several passes. Switches come from the
 * pipeline asset through Asset(), and the camera from the renderer the passes work for. The colour
 * and depth copies stay allocated until FrameCleanup.
 */
#include "render/ScenePasses.h"

#include <algorithm>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Capabilities.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using K = KeywordStrings;
using gfx::RenderBufferLoadAction;
using gfx::RenderBufferStoreAction;

namespace {

// Falls back to a default-constructed asset when none is installed, so passes can read settings
// without a null check.
const TQRenderPipelineAsset& Asset() {
  static const TQRenderPipelineAsset defaults;
  return TQRenderPipeline::asset ? *TQRenderPipeline::asset : defaults;
}

gfx::FilteringSettings Filter(gfx::RenderQueueRange range, int layerMask) {
  return gfx::FilteringSettings(range, layerMask, 0xffffffffu, false);
}

}  // namespace

DrawRTPass::DrawRTPass()
    : shaderTags{gfx::ShaderTagId(K::ForwardLit), gfx::ShaderTagId(K::DefaultUnlit)} {}

void DrawRTPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  gfx::Camera* camera = renderer->camera;
  // This pass binds the camera's own texture itself. DontCare leaves the old contents undefined,
  // so nothing may rely on them.
  SetRenderTarget(gfx::RenderTargetIdentifier(camera->targetTexture()),
                  RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store, true, true);
  auto drawing = CreateDrawingSetting(shaderTags, sortingCriteria, gfx::PerObjectData::None);
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(CoreUtils::uiRenderQueue, camera->cullingMask()));
}

// The sort order is settled once, at construction, from the GPU's capability; Excute only reuses
// it.
DrawOpaquePass::DrawOpaquePass()
    : shaderTags{gfx::ShaderTagId(K::ForwardLit), gfx::ShaderTagId(K::DefaultUnlit),
                 gfx::ShaderTagId(K::Always)},
      // Hardware hidden-surface removal gains nothing from front-to-back order.
      sortingCriteria(gfx::SystemInfo::hasHiddenSurfaceRemovalOnGPU()
                          ? hsrSortingCriteria
                          : gfx::SortingCriteria::CommonOpaque) {}

void DrawOpaquePass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  auto drawing =
      CreateDrawingSetting(shaderTags, sortingCriteria, CoreUtils::GetPerObjectLightFlags(0));
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(CoreUtils::opaqueRenderQueue, renderer->camera->cullingMask()));
}

DrawOutlinePass::DrawOutlinePass() : shaderTag(K::ToonOutline) {}

// With noPostEffect set the pass still runs if outlineForceOn is set too.
void DrawOutlinePass::CheckPassActive(ContextStatus&) {
  passActive = !Asset().noPostEffect || Asset().outlineForceOn;
}

// Covers the same queue and layers as DrawOpaquePass, but through the ToonOutline tag, so an
// object can be drawn by both.
void DrawOutlinePass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  auto drawing = CreateDrawingSetting(shaderTag, sortingCriteria, gfx::PerObjectData::None);
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(CoreUtils::opaqueRenderQueue, renderer->camera->cullingMask()));
}

void DrawSkyboxPass::Excute(gfx::RenderContext& context, ContextStatus&) {
  // A camera with another clear mode gets no skybox, though the pass itself still runs.
  if (renderer->camera->clearFlags() == gfx::CameraClearFlags::Skybox)
    context.DrawSkybox(renderer->camera);
}

DrawDiyCloudPass::DrawDiyCloudPass() : shaderTag(K::DiyCloud) {}

void DrawDiyCloudPass::CheckPassActive(ContextStatus&) {
  passActive = Asset().dynamicSkyEnabled;
}

void DrawDiyCloudPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  gfx::Camera* camera = renderer->camera;
  // Must be stored before `restore` exists, as its destructor reads this field.
  savedFarClipPlane = camera->farClipPlane();
  // The camera's far plane comes back even when the draw fails.
  struct Restore {
    DrawDiyCloudPass& pass;
    gfx::Camera* camera;
    // Runs after DrawRenderers was called. The far plane goes back first, so that
    // projectionMatrix() is read with the old range; the commit then places the old matrices after
    // the cloud draw.
    ~Restore() {
      camera->SetFarClipPlane(pass.savedFarClipPlane);
      CoreUtils::SetViewProjectionMatrices(*pass.cmd, camera->worldToCameraMatrix(),
                                           camera->projectionMatrix());
      pass.renderer->CommitCommandBuffer(*pass.cmd, false);
    }
  } restore{*this, camera};
  camera->SetFarClipPlane(kCloudFarClipPlane);
  // Changing the camera does not touch matrices already recorded for the shaders, so new ones are
  // recorded and committed ahead of the cloud draw.
  CoreUtils::SetViewProjectionMatrices(*cmd, camera->worldToCameraMatrix(),
                                       camera->projectionMatrix());
  renderer->CommitCommandBuffer(*cmd, false);
  auto drawing = CreateDrawingSetting(shaderTag, sortingCriteria, gfx::PerObjectData::None);
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(kCloudRenderQueue, camera->cullingMask()));
}

// Draws nothing itself; it gives the buffers attached to the AfterOpaque event their place among
// the passes.
void DrawAfterOpaquePass::Excute(gfx::RenderContext&, ContextStatus&) {
  CameraCommandBufferEvent::ExecuteCommandBuffers(*renderer, CommandBufferEventType::AfterOpaque);
}

BeforeTransParentPass::BeforeTransParentPass()
    : shaderTags{gfx::ShaderTagId(K::ForwardLit), gfx::ShaderTagId(K::DefaultUnlit)} {
  const KeywordIds& ids = KeywordIds::Get();
  // If UI were bit 5 and HUD bit 6, excluded would be 32 | 64 = 96 and layerMask would have just
  // those two bits clear. The particle setting is read here, so a change to it takes effect only
  // when the pass is constructed again.
  int excluded = ids.uiLayer | ids.hudLayer;
  if (Asset().colorGradingDontAffectParticleLayer) excluded |= ids.particleLayer;
  layerMask = ~excluded;
}

void BeforeTransParentPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  const int m = renderer->camera->cullingMask() & layerMask;
  // Only the draw depends on the mask; the event buffers below run even when no layer is left.
  if (m != 0) {
    auto drawing =
        CreateDrawingSetting(shaderTags, sortingCriteria, CoreUtils::GetPerObjectLightFlags(0));
    context.DrawRenderers(status.cullingResults, drawing, Filter(CoreUtils::cutOutRenderQueue, m));
  }
  CameraCommandBufferEvent::ExecuteCommandBuffers(*renderer,
                                                  CommandBufferEventType::BeforeTransParent);
}

CopyColorAndDepthPass::CopyColorAndDepthPass()
    : opaqueTexture(K::_CameraOpaqueTexture),
      depthTexture(K::_CameraDepthTexture),
      cameraOpaqueTextureId(gfx::PropertyToID(K::_CameraOpaqueTexture)),
      cameraDepthTextureId(gfx::PropertyToID(K::_CameraDepthTexture)) {}

void CopyColorAndDepthPass::Excute(gfx::RenderContext&, ContextStatus& status) {
  const TQRenderPipelineAsset& asset = Asset();
  if (asset.generateDepthTexture) {
    gfx::RenderTextureDescriptor desc = status.targetDescriptor;
    desc.colorFormat = CoreUtils::depthFormat;
    // The copy has one sample per pixel even when the camera renders multisampled, and point
    // filtering keeps neighbouring depths from being blended.
    desc.msaaSamples = 1;
    depthTexture.GetTemporaryRT(*cmd, desc, gfx::FilterMode::Point);
    Blit(renderer->depthTarget.Identifier(), depthTexture.Identifier(), CoreUtils::copyDepthMat(),
         0);
    cmd->SetGlobalTexture(cameraDepthTextureId, depthTexture.Identifier());
    if (CoreUtils::depthFormat != gfx::RenderTextureFormat::R16)
      gfx::Shader::DisableKeyword(K::LOW_PRECISION_RT);
  } else {
    gfx::Shader::EnableKeyword(K::LOW_PRECISION_RT);
  }
  if (asset.generateOpaqueTexture) {
    gfx::RenderTextureDescriptor desc = status.targetDescriptor;
    // The cast truncates: 1921 at a factor of 0.5 gives 960, and a tiny factor gives 1 instead of
    // an empty target. The size published to shaders below is this whole number.
    desc.width = std::max(1, static_cast<int>(desc.width * asset.OpaqueTextureDawnSample));
    desc.height = std::max(1, static_cast<int>(desc.height * asset.OpaqueTextureDawnSample));
    desc.msaaSamples = 1;
    opaqueTexture.GetTemporaryRT(*cmd, desc, gfx::FilterMode::Bilinear);
    Blit(renderer->colorTarget().Identifier(), opaqueTexture.Identifier());
    cmd->SetGlobalTexture(cameraOpaqueTextureId, opaqueTexture.Identifier());
    halfColorRTSize.x = static_cast<float>(desc.width);
    halfColorRTSize.y = static_cast<float>(desc.height);
    cmd->SetGlobalVector(KeywordIds::Get()._HalfColorRTSizeId, halfColorRTSize);
  }
}

// A copy that was switched off leaves its handle inactive, and releasing that records nothing.
void CopyColorAndDepthPass::FrameCleanup() {
  depthTexture.ReleaseTemporaryRT(*cmd);
  opaqueTexture.ReleaseTemporaryRT(*cmd);
}

DrawTransparentPass::DrawTransparentPass()
    : layerMask(KeywordIds::Get().exceptUILayer),
      shaderTags{gfx::ShaderTagId(K::ForwardLit), gfx::ShaderTagId(K::DefaultUnlit)} {}

void DrawTransparentPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  // The copies and the occlusion pass before this one bind other targets.
  renderer->ReSetRenderTarget(RenderBufferLoadAction::Load, RenderBufferStoreAction::Store, false,
                              false);
  const int m = renderer->camera->cullingMask() & layerMask;
  // The target is already bound again here, even if no layer is left. Returning skips the
  // TransParent buffers as well as the draw.
  if (m == 0) return;
  auto drawing =
      CreateDrawingSetting(shaderTags, sortingCriteria, CoreUtils::GetPerObjectLightFlags(0));
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(CoreUtils::transparentRenderQueue, m));
  CameraCommandBufferEvent::ExecuteCommandBuffers(*renderer, CommandBufferEventType::TransParent);
}

DrawOnlyUIPass::DrawOnlyUIPass()
    : shaderTags{gfx::ShaderTagId(K::ForwardLit), gfx::ShaderTagId(K::DefaultUnlit)} {}

void DrawOnlyUIPass::Excute(gfx::RenderContext& context, ContextStatus& status) {
  auto drawing = CreateDrawingSetting(shaderTags, sortingCriteria, gfx::PerObjectData::None);
  // The filter names the UI layer alone and does not combine it with the camera's culling mask.
  context.DrawRenderers(status.cullingResults, drawing,
                        Filter(CoreUtils::uiRenderQueue, KeywordIds::Get().uiLayer));
}

// Each pass class defined above has its own line here; a new one needs the same.
RENDER_REGISTER_PASS(DrawRTPass);
RENDER_REGISTER_PASS(DrawOpaquePass);
RENDER_REGISTER_PASS(DrawOutlinePass);
RENDER_REGISTER_PASS(DrawSkyboxPass);
RENDER_REGISTER_PASS(DrawDiyCloudPass);
RENDER_REGISTER_PASS(DrawAfterOpaquePass);
RENDER_REGISTER_PASS(BeforeTransParentPass);
RENDER_REGISTER_PASS(CopyColorAndDepthPass);
RENDER_REGISTER_PASS(DrawTransparentPass);
RENDER_REGISTER_PASS(DrawOnlyUIPass);

}  // namespace render
