/*
 * Renders cameras one at a time into shared targets and brings the result to the camera's own
 * target. RenderingSingleCamera culls, chooses and clears a target, then runs the pass lists in
 * order; the full-screen helpers further down work on the same targets. The current image is in
 * colorTargets[0], and colorTargetIds[0] must change together with it. pendingSceneImage_ tells
 * whether that image still has to be copied to the camera's target, and pendingCamera_ whose
 * rectangle it belongs in. The members context and cameras are set from outside, context before
 * the first camera. EndFrameRendering comes after the last camera, shows a waiting image and
 * releases the temporaries.
 */
#include "render/ScriptableRender.h"

#include <algorithm>

#include "platform/engine/EngineLog.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/ColorSpace.h"
#include "render/CommandBufferPool.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"
#include "render/PassRegistry.h"
#include "render/PostProcessSupport.h"
#include "render/TQRenderPipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

using gfx::RenderBufferLoadAction;
using gfx::RenderBufferStoreAction;

namespace {
// Depth and Nothing give false: such a camera keeps the colour that earlier cameras left and draws
// on top of it.
bool ClearsBackground(const gfx::Camera* camera) {
  auto f = camera->clearFlags();
  return f == gfx::CameraClearFlags::Skybox || f == gfx::CameraClearFlags::SolidColor;
}

// Whether other code has buffers that the main list runs.
bool AnyInjectedBuffer() {
  using E = CommandBufferEventType;
  // One buffer at one of these stages is enough. Sees3DContent then counts the camera as having a
  // picture, and NeedsOwnTargets gives it its own targets.
  for (E stage : {E::AfterOpaque, E::BeforeTransParent, E::TransParent})
    if (CameraCommandBufferEvent::HasCommandBuffers(stage)) return true;
  return false;
}

// Whether a blit into the camera target lands in the same place for both cameras.
bool SameCameraTarget(const gfx::Camera* a, const gfx::Camera* b) {
  // Equal textures are not enough, since the blit fills the camera's pixel rectangle. Two cameras
  // sharing a 1920x1080 screen as left and right halves have x 0 and x 960, so they differ and the
  // camera properties must be switched for the blit.
  if (a == b) return true;
  const gfx::Rect ra = a->pixelRect(), rb = b->pixelRect();
  return a->targetTexture() == b->targetTexture() && ra.x == rb.x && ra.y == rb.y &&
         ra.width == rb.width && ra.height == rb.height;
}
}  // namespace

// The list is built on the first call and lives as long as the program, so the returned reference
// stays valid.
const std::vector<const char*>& ScriptableRender::RTPassNames() {
  static const std::vector<const char*> names = {"DrawRTPass"};
  return names;
}
const std::vector<const char*>& ScriptableRender::PrePassNames() {
  static const std::vector<const char*> names = {"DrawMainLightPass"};
  return names;
}
// RenderingSingleCamera runs these front to back, so moving a name changes what the colour target
// holds when the passes behind it run.
const std::vector<const char*>& ScriptableRender::MainPassNames() {
  static const std::vector<const char*> names = {
      "DrawOpaquePass",      "DrawOutlinePass",       "DrawSkyboxPass",        "DrawDiyCloudPass",
      "DrawAfterOpaquePass", "BeforeTransParentPass", "CopyColorAndDepthPass", "SSAOPass",
      "DrawTransparentPass", "DrawColorAdjustPass",   "DrawBloomPass",         "UberPass"};
  return names;
}
const std::vector<const char*>& ScriptableRender::UIPassNames() {
  static const std::vector<const char*> names = {"DrawOnlyUIPass"};
  return names;
}

// One service is shared by the whole program. Its functions are empty until they are installed,
// and calling an empty std::function throws, so users here test each one before the call.
SceneBlurService& ScriptableRender::sceneBlur() {
  static SceneBlurService service;
  return service;
}

// The buffer is fetched before the passes are built because Init hands them this renderer, which
// should have its buffer by then.
ScriptableRender::ScriptableRender() {
  SupportFrameBufferFetch = true;
  commandBuffer = CommandBufferPool::Get("");
  CreatePasses();
}

// Dispose sets commandBuffer to null, so a renderer that was disposed of explicitly is not torn
// down a second time here.
ScriptableRender::~ScriptableRender() {
  if (commandBuffer) Dispose();
}

// Fills the four lists from their name tables and then initialises the passes. A name that yields
// no pass is logged and left out, and the others keep their order: without "SSAOPass",
// "DrawTransparentPass" directly follows "CopyColorAndDepthPass".
void ScriptableRender::CreatePasses() {
  auto build = [](const std::vector<const char*>& names,
                  std::vector<std::unique_ptr<ScriptablePass>>& list) {
    for (const char* name : names) {
      std::unique_ptr<ScriptablePass> pass = PassRegistry::Create(name);
      if (!pass) {
        engine::EngineLog::Warning(std::string("Render pass \"") + name +
                                   "\" is not available; its list goes on without it");
        continue;
      }
      pass->name = name;
      list.push_back(std::move(pass));
    }
  };
  build(RTPassNames(), RTPasses);
  build(PrePassNames(), PrePasses);
  build(MainPassNames(), MainPasses);
  build(UIPassNames(), UIPasses);
  // Init starts only when all four lists are full and each pass has its name, so no pass is
  // initialised against a half-built renderer.
  for (auto* list : {&PrePasses, &MainPasses, &UIPasses, &RTPasses})
    for (auto& pass : *list) pass->Init(this);
}

// The passes get ctx, while culling, matrices and commits go through the member context, so that
// member must already be set when this is called. When culling fails, the method returns before
// touching targets or flags, and the frame end sees no trace of this camera.
void ScriptableRender::RenderingSingleCamera(gfx::Camera* cam, gfx::RenderContext& ctx,
                                             ContextStatus& status) {
  camera = cam;
  // A camera that yields no culling parameters (an empty viewport) has nothing to draw into.
  if (!CullCamera(status)) return;
  // A camera rendering into its texture runs its own list and leaves without SetupRenderTarget, so
  // the shared colour and depth targets are not set up for it.
  if (status.renderToRt) {
    SetupMatrices(status);
    for (auto& pass : RTPasses) pass->SetupAndExcute(ctx, status);
    return;
  }
  // Set only past the texture branch. EndFrameRendering(true) relies on it to know that screen
  // targets also have to be finished.
  screenCameraRendered_ = true;
  // A camera that sees nothing of the 3D scene but its clear colour (the black camera behind the
  // start-up screens) has no picture to post-process.
  if (status.rendering3DScene && !Sees3DContent(status)) status.effectSetting = nullptr;
  if (status.rendering3DScene)
    for (auto& pass : PrePasses) pass->SetupAndExcute(ctx, status);
  // This follows the pre-passes so that the camera's own view and projection are in force again
  // for the main list, whatever a pre-pass set. SetupRenderTarget comes after the effectSetting
  // decision above because NeedsOwnTargets reads that setting.
  SetupMatrices(status);
  SetupRenderTarget(status);
  if (status.rendering3DScene)
    for (auto& pass : MainPasses) pass->SetupAndExcute(ctx, status);
  if (status.renderingUI)
    for (auto& pass : UIPasses) pass->SetupAndExcute(ctx, status);
}

// Needs the culling results, so CullCamera must have succeeded first. A skybox counts as content
// even with no visible renderer. A solid-colour camera whose visible renderers are all on the UI
// layer gives false unless injected buffers exist.
bool ScriptableRender::Sees3DContent(const ContextStatus& status) const {
  if (camera->clearFlags() == gfx::CameraClearFlags::Skybox) return true;
  const int mask = camera->cullingMask() & KeywordIds::Get().exceptUILayer;
  if (status.cullingResults.visibleRendererCount(mask) > 0) return true;
  // Buffers of other code may draw anything into the 3D image.
  return AnyInjectedBuffer();
}

// Answers true whenever in doubt, as without an asset or when the camera is not in the list:
// needless targets cost memory and a blit, but drawing directly would leave later readers without
// an image to read.
bool ScriptableRender::NeedsOwnTargets(const ContextStatus& status) const {
  const TQRenderPipelineAsset* asset = TQRenderPipeline::asset;
  if (!asset || asset->HasColorCorrectionForUIAndScene) return true;
  // The copies read the colour and depth targets.
  if (asset->generateOpaqueTexture || asset->generateDepthTexture) return true;
  // Multisampling or a size other than the pixel rectangle needs a separate image to resolve or
  // scale. For example, a 1440x810 descriptor under a 1920x1080 rectangle returns true, while
  // equal sizes with one sample go on to the next tests.
  const gfx::RenderTextureDescriptor& d = status.targetDescriptor;
  if (d.msaaSamples > 1 || d.width != static_cast<int>(status.pixelRect.width) ||
      d.height != static_cast<int>(status.pixelRect.height))
    return true;
  const SceneBlurService& blur = sceneBlur();
  if (asset->blur3DSceneSetting.enabled || (blur.countDown && blur.countDown() > 0)) return true;
  // Buffers of other code may read or bind the targets by name.
  if (AnyInjectedBuffer()) return true;
  if (status.rendering3DScene && ActiveProfile(status.effectSetting)) return true;
  // The cameras after this one draw on what it binds, up to one that starts afresh.
  if (!cameras) return false;
  auto it = std::find(cameras->begin(), cameras->end(), camera);
  if (it == cameras->end()) return true;
  // Looks at the cameras that will draw over this one. With a depth-clearing camera next that sees
  // non-UI layers and has an active profile, the result is true. If a skybox camera stands between
  // them, the loop stops there, because that camera starts a new image.
  for (++it; it != cameras->end(); ++it) {
    gfx::Camera* next = *it;
    if (next->targetTexture()) continue;
    if (ClearsBackground(next)) break;
    if ((next->cullingMask() & KeywordIds::Get().exceptUILayer) &&
        ActiveProfile(CameraProfile(next)))
      return true;
  }
  return false;
}

// Fills status.cullingParameters and status.cullingResults. False means the results were not
// refreshed and must not be used for this camera.
bool ScriptableRender::CullCamera(ContextStatus& status) {
  if (!camera->TryGetCullingParameters(false, &status.cullingParameters)) return false;
  const TQRenderPipelineAsset* asset = TQRenderPipeline::asset;
  auto& p = status.cullingParameters;
  p.isOrthographic = camera->orthographic();
  if (asset) {
    p.maximumVisibleLights = asset->additionalLightsPerObjectLimit;
    // Shadows never reach past the far plane: with a far plane at 100, a distance of 150 becomes
    // 100 and -5 becomes 0. std::clamp requires its lower bound not to exceed the upper, so the
    // far plane must not be negative.
    p.shadowDistance = std::clamp(asset->shadowDistance, 0.0f, camera->farClipPlane());
  }
  status.cullingResults = context->Cull(p);
  return true;
}

// The camera properties go to the context first and the matrices from status are committed after
// them, so the values in status are the ones that hold. In the reverse order the camera's
// properties would be applied last.
void ScriptableRender::SetupMatrices(ContextStatus& status) {
  context->SetupCameraProperties(camera, false);
  CoreUtils::SetTQViewProjectionMatrices(*commandBuffer, status.viewMatrix,
                                         status.projectionMatrix);
  CommitCommandBuffer(*commandBuffer, true);
}

// Chooses among four cases: draw straight into the camera's target, create new targets, use the
// built-in target, or go on in the targets of an earlier camera. It then binds and clears the
// choice and commits, so the passes start with the target in place.
void ScriptableRender::SetupRenderTarget(ContextStatus& status) {
  gfx::RenderTargetIdentifier color, depth;
  bool frameBuffer = false;
  // Only the first camera of a call is base without clearing; after a camera that rendered into
  // its texture there are no targets to draw on yet, so such a camera makes them.
  const bool needTargets =
      status.isBaseCamera || (!status.useBuildinCameraTarget && !colorTargets[0].isActive &&
                              !colorTargets[0].HoldsTexture());
  // An earlier camera's image waits in the colour target when nothing (the composite) has put
  // it on the camera's target yet; a camera that does not draw on top of it must not lose it.
  if (needTargets || status.useBuildinCameraTarget) BlitPendingImageToCameraTarget();
  // The waiting image had to be copied before this point, since ResetTargetHandles releases the
  // temporary that holds it.
  if (needTargets && !NeedsOwnTargets(status)) {
    // Nothing reads an image of this call before it reaches the camera's target: draw it there
    // and spare the targets and the blit at the frame end.
    ResetTargetHandles();
    colorTargets[0] = depthTarget = RenderTargetHandle::CameraTarget;
    colorTargetIds[0] = colorTargets[0].Identifier();
    color = depth = colorTargetIds[0];
    frameBuffer = true;
  } else if (needTargets) {
    ResetTargetHandles();
    // The allocation is only recorded here and takes effect with the commit at the end of this
    // method, ahead of the binding recorded after it.
    colorTargets[0].GetTemporaryRT(*commandBuffer, status.targetDescriptor,
                                   gfx::FilterMode::Bilinear);
    colorTargetIds[0] = colorTargets[0].Identifier();
    gfx::RenderTextureDescriptor depthDesc = status.targetDescriptor;
    depthDesc.depthBufferBits = 24;
    depthDesc.colorFormat = gfx::RenderTextureFormat::Depth;
    depthTarget.GetTemporaryRT(*commandBuffer, depthDesc, gfx::FilterMode::Point);
    color = colorTargetIds[0];
    depth = depthTarget.Identifier();
    pendingSceneImage_ = true;
    // Remembered because a later camera with another rectangle may be current when this image is
    // finally copied out.
    pendingCamera_ = camera;
  } else if (status.useBuildinCameraTarget) {
    color = depth = gfx::BuiltinRenderTextureType::CameraTarget;
    frameBuffer = true;
  } else {
    color = colorTargetIds[0];
    depth = depthTarget.Identifier();
    frameBuffer = colorTargets[0] == RenderTargetHandle::CameraTarget;
    // A composite may already have cleared the flag. Drawing on in the targets makes their content
    // newer than the camera's target, so it has to be copied again.
    if (!frameBuffer) pendingSceneImage_ = true;
  }

  const bool clears = ClearsBackground(camera);
  commandBuffer->SetRenderTarget(
      color, clears ? RenderBufferLoadAction::DontCare : RenderBufferLoadAction::Load,
      RenderBufferStoreAction::Store, depth, RenderBufferLoadAction::DontCare,
      RenderBufferStoreAction::Store);
  currentColorTargetIsFrameBuffer = frameBuffer;
  // A camera that shares the screen with others clears its own rectangle only.
  const gfx::Rect r = camera->rect();
  // A rect of x 0.5 and width 0.5 is partial and gets the scissor; 0, 0, 1, 1 covers everything
  // and does not. In targets of its own the camera clears without a scissor.
  const bool part = frameBuffer && camera->clearFlags() != gfx::CameraClearFlags::Nothing &&
                    (r.x > 0 || r.y > 0 || r.x + r.width < 1 || r.y + r.height < 1);
  if (part) commandBuffer->EnableScissorRect(status.pixelRect);
  switch (camera->clearFlags()) {
    case gfx::CameraClearFlags::Skybox:
      commandBuffer->ClearRenderTarget(true, true, gfx::Color(0.0f), 1.0f);
      break;
    case gfx::CameraClearFlags::SolidColor:
      // The background colour is converted from gamma to linear before it serves as the clear
      // value; the other clears use constants and need no conversion.
      commandBuffer->ClearRenderTarget(true, true, GammaToLinear(camera->backgroundColor()), 1.0f);
      break;
    case gfx::CameraClearFlags::Depth:
      commandBuffer->ClearRenderTarget(true, false, gfx::Color(0.0f), 1.0f);
      break;
    case gfx::CameraClearFlags::Nothing:
      break;
  }
  if (part) commandBuffer->DisableScissorRect();
  CommitCommandBuffer(*commandBuffer, true);
}

// Does nothing when no image waits or the colour target is not active, so it can be called before
// every change of target. Clearing the flag at the end keeps the frame end from copying the same
// image again.
void ScriptableRender::BlitPendingImageToCameraTarget() {
  if (!pendingSceneImage_ || !colorTargets[0].isActive) return;
  // The image belongs in the pixel rectangle of the camera that made the targets.
  const bool other = pendingCamera_ && !SameCameraTarget(pendingCamera_, camera);
  if (other) context->SetupCameraProperties(pendingCamera_, false);
  commandBuffer->SetGlobalTexture(KeywordIds::Get().blitTexId, colorTargetIds[0]);
  commandBuffer->Blit(colorTargetIds[0], gfx::BuiltinRenderTextureType::CameraTarget,
                      CoreUtils::blitMat(), 0);
  // The commit has to stand between the two property switches: submitted after the second one, the
  // blit would land in the current camera's rectangle.
  CommitCommandBuffer(*commandBuffer, true);
  if (other) context->SetupCameraProperties(camera, false);
  pendingSceneImage_ = false;
}

// Gives every handle its fixed name again, which also undoes the exchanges made by Swap and
// GetUberToUIRT during the previous base camera.
void ScriptableRender::ResetTargetHandles() {
  // The handles being replaced still own their temporaries: release them, or every further
  // base camera of a call would leave its targets behind.
  ReleaseCameraTargets(*commandBuffer);
  const KeywordIds& ids = KeywordIds::Get();
  colorTargets[0] = RenderTargetHandle(ids._ColorTarget0);
  colorTargetIds[0] = colorTargets[0].Identifier();
  depthTarget = RenderTargetHandle(ids._DepthTarget);
  backupTarget = RenderTargetHandle(ids._BackupTarget);
  uiTarget = RenderTargetHandle(ids._UITarget);
  uiDepthTarget = RenderTargetHandle(ids._UIDepthTarget);
}

// The built-in camera target has no temporary behind it, so handles that stand for it are skipped.
void ScriptableRender::ReleaseCameraTargets(gfx::CommandBuffer& command) {
  for (RenderTargetHandle* h :
       {&colorTargets[0], &depthTarget, &backupTarget, &uiTarget, &uiDepthTarget})
    if (!(*h == RenderTargetHandle::CameraTarget)) h->ReleaseTemporaryRT(command);
}

// Makes the freshly written backup the current image and keeps the old one as the next backup.
// After one call the colour handle is the one named _BackupTarget, so code must go through
// colorTargets[0] and not assume a name. Both handles stay in members, where ReleaseCameraTargets
// finds them.
void ScriptableRender::Swap() {
  RenderTargetHandle former = colorTargets[0];
  colorTargets[0] = backupTarget;
  colorTargetIds[0] = backupTarget.Identifier();
  backupTarget = former;
}

// With isClear false the commands stay in the buffer and run again at its next commit.
void ScriptableRender::CommitCommandBuffer(gfx::CommandBuffer& command, bool isClear) {
  context->ExecuteCommandBuffer(command);
  if (isClear) command.Clear();
}

// Binds the current colour target with the depth target again. loadAction and storeAction apply to
// depth only; colour is loaded and stored so that the image just written by a blit survives.
void ScriptableRender::ReSetRenderTarget(RenderBufferLoadAction loadAction,
                                         RenderBufferStoreAction storeAction, bool clearDepth,
                                         bool clearColor) {
  commandBuffer->SetRenderTarget(colorTargetIds[0], RenderBufferLoadAction::Load,
                                 RenderBufferStoreAction::Store, depthTarget.Identifier(),
                                 loadAction, storeAction);
  if (clearDepth || clearColor)
    commandBuffer->ClearRenderTarget(clearDepth, clearColor, gfx::Color(0.0f), 1.0f);
  CommitCommandBuffer(*commandBuffer, true);
}

// A target cannot be read while it is written, so the image is drawn through the material into the
// backup, and the two change places. The renewed binding at the end lets the following passes draw
// on the new image. A null material means a plain copy.
void ScriptableRender::FullScreenBlit(ContextStatus& status, gfx::Material* material, int pass,
                                      RenderBufferLoadAction loadAction,
                                      RenderBufferStoreAction storeAction) {
  gfx::RenderTextureDescriptor desc = status.targetDescriptor;
  desc.msaaSamples = 1;
  backupTarget.GetTemporaryRT(*commandBuffer, desc, gfx::FilterMode::Bilinear);
  commandBuffer->SetGlobalTexture(KeywordIds::Get().blitTexId, colorTargetIds[0]);
  commandBuffer->Blit(colorTargetIds[0], backupTarget.Identifier(),
                      material ? material : CoreUtils::blitMat(), pass);
  Swap();
  ReSetRenderTarget(loadAction, storeAction, false, false);
}

void ScriptableRender::FullScreenBlitAfter3DSceneBlur(ContextStatus& status,
                                                      gfx::Material* material, int pass,
                                                      RenderBufferLoadAction loadAction,
                                                      RenderBufferStoreAction storeAction) {
  SceneBlurService& blur = sceneBlur();
  gfx::RenderTexture* result = blur.resultTexture ? blur.resultTexture() : nullptr;
  // Without a blur function or a result texture this falls back to the plain blit, so the pass
  // still gets its image. The static flag limits the error to one log entry per run.
  if (!blur.blur || !result) {
    static bool logged = false;
    if (!logged)
      engine::EngineLog::Error("3D-scene blur is not available; the image is not blurred");
    logged = true;
    FullScreenBlit(status, material, pass, loadAction, storeAction);
    return;
  }
  const TQRenderPipelineAsset* asset = TQRenderPipeline::asset;
  const Blur3DSceneSetting setting = asset ? asset->blur3DSceneSetting : Blur3DSceneSetting{};
  gfx::RenderTextureDescriptor desc = status.targetDescriptor;
  desc.msaaSamples = 1;
  // This handle only wraps the service's texture and stays local, so ReleaseCameraTargets does not
  // touch a texture that belongs to the service.
  RenderTargetHandle blurred(result);
  blur.blur(colorTargets[0], blurred, desc.width, desc.height, *commandBuffer,
            gfx::RenderTextureFormat::ARGB32, setting.downScale, setting.blurRadius,
            setting.iteration);
  backupTarget.GetTemporaryRT(*commandBuffer, desc, gfx::FilterMode::Bilinear);
  // At a count of exactly 1 the unblurred colour target is the source; at 0, 2 or more, or with no
  // counter installed, it is the blurred texture.
  const int countDown = blur.countDown ? blur.countDown() : 0;
  const gfx::RenderTargetIdentifier source =
      countDown == 1 ? colorTargetIds[0] : blurred.Identifier();
  commandBuffer->SetGlobalTexture(KeywordIds::Get().blitTexId, source);
  commandBuffer->Blit(source, backupTarget.Identifier(), material ? material : CoreUtils::blitMat(),
                      pass);
  Swap();
  ReSetRenderTarget(loadAction, storeAction, false, false);
}

// With useBackBuffer the material reads the current image through blitTexId and writes the backup,
// which then becomes the colour target. Without it the mesh is drawn over the current image and
// blitTexId is not set here, so the material cannot count on it.
void ScriptableRender::FullScreenBlitDrawMesh(ContextStatus& status, gfx::Material* material,
                                              int pass, bool useBackBuffer,
                                              RenderBufferLoadAction colorLoadAction,
                                              bool resetDepthBuffer,
                                              RenderBufferLoadAction depthLoadAction) {
  gfx::RenderTargetIdentifier target = colorTargetIds[0];
  if (useBackBuffer) {
    gfx::RenderTextureDescriptor desc = status.targetDescriptor;
    desc.msaaSamples = 1;
    // The backup takes the format of the camera's texture here, so the image keeps that format
    // after the swap.
    if (status.renderToRt && camera->targetTexture())
      desc.colorFormat = camera->targetTexture()->format();
    backupTarget.GetTemporaryRT(*commandBuffer, desc, gfx::FilterMode::Bilinear);
    commandBuffer->SetGlobalTexture(KeywordIds::Get().blitTexId, colorTargetIds[0]);
    target = backupTarget.Identifier();
  }
  if (resetDepthBuffer)
    commandBuffer->SetRenderTarget(target, colorLoadAction, RenderBufferStoreAction::Store,
                                   depthTarget.Identifier(), depthLoadAction,
                                   RenderBufferStoreAction::Store);
  else
    commandBuffer->SetRenderTarget(target, colorLoadAction, RenderBufferStoreAction::Store);
  DrawFullScreenMesh(material, pass);
  // The draw was committed with the backup as its target, so exchanging the handles afterwards
  // leaves the new colour target bound and needs no further binding.
  if (useBackBuffer) Swap();
}

// Identity matrices let the mesh's coordinates pass through unchanged, so it covers the screen
// wherever the camera is. The camera's matrices are put back before the commit, or later passes
// would draw with identity. The commit also submits whatever was recorded before the call, such as
// the target binding.
void ScriptableRender::DrawFullScreenMesh(gfx::Material* material, int pass) {
  commandBuffer->SetViewProjectionMatrices(glm::mat4(1.0f), glm::mat4(1.0f));
  commandBuffer->DrawMesh(CoreUtils::fullscreenMesh(), glm::mat4(1.0f),
                          material ? material : CoreUtils::blitMat(), 0, pass);
  commandBuffer->SetViewProjectionMatrices(camera->worldToCameraMatrix(),
                                           camera->projectionMatrix());
  CommitCommandBuffer(*commandBuffer, true);
}

// Moves the UI to targets at the size of the pixel rectangle when status asks for it: a scene at
// 1440x810 under a 1920x1080 rectangle gets 1920x1080 UI targets. Otherwise the current colour
// target is returned unchanged.
RenderTargetHandle ScriptableRender::GetUberToUIRT(ContextStatus& status) {
  if (status.differentRTForUI) {
    gfx::RenderTextureDescriptor desc = status.targetDescriptor;
    // The rectangle is cut to whole pixels and kept at 1 or more, because a texture cannot have a
    // zero side.
    desc.width = std::max(1, static_cast<int>(status.pixelRect.width));
    desc.height = std::max(1, static_cast<int>(status.pixelRect.height));
    desc.msaaSamples = 1;
    desc.colorFormat = gfx::RenderTextureFormat::ARGB32;
    uiTarget.GetTemporaryRT(*commandBuffer, desc, gfx::FilterMode::Bilinear);
    RenderTargetHandle former = colorTargets[0];
    colorTargets[0] = uiTarget;
    colorTargetIds[0] = uiTarget.Identifier();
    // The scene image remains in uiTarget, where the caller can still read it and the frame end
    // releases it. The depth handles change places below for the same reason.
    uiTarget = former;
    desc.depthBufferBits = 24;
    desc.colorFormat = gfx::RenderTextureFormat::Depth;
    uiDepthTarget.GetTemporaryRT(*commandBuffer, desc, gfx::FilterMode::Point);
    std::swap(depthTarget, uiDepthTarget);
    // Neither old content is loaded, so the new colour target is undefined until the caller has
    // written all of it.
    commandBuffer->SetRenderTarget(
        colorTargetIds[0], RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store,
        depthTarget.Identifier(), RenderBufferLoadAction::DontCare, RenderBufferStoreAction::Store);
    CommitCommandBuffer(*commandBuffer, true);
  }
  return colorTargets[0];
}

// Only the built-in camera target counts. A blit to another destination leaves the flag set, and
// the image is still copied at the frame end.
void ScriptableRender::NoteCameraTargetWritten(const gfx::RenderTargetIdentifier& destination) {
  if (destination.kind == gfx::RenderTargetIdentifier::Kind::CameraTarget)
    pendingSceneImage_ = false;
}

// Each buffer has its own try block, so one that fails again does not keep the others from
// running. When the commit throws, its Clear is not reached, hence the Clear in the handler;
// otherwise the failed commands would run again next time.
void ScriptableRender::FlushAfterFailure() {
  auto flush = [this](gfx::CommandBuffer* buffer) {
    if (!buffer || buffer->commandCount() == 0) return;
    try {
      CommitCommandBuffer(*buffer, true);
    } catch (...) {
      buffer->Clear();
    }
  };
  flush(commandBuffer);
  for (auto* list : {&PrePasses, &MainPasses, &UIPasses, &RTPasses})
    for (auto& pass : *list) flush(pass->commandBuffer());
}

// With true and no screen camera, only the texture passes are ended; with true after a screen
// camera, both halves run; with false, only the screen half runs.
void ScriptableRender::EndFrameRendering(bool renderToRTEnd) {
  if (renderToRTEnd) {
    for (auto& pass : RTPasses) pass->EndFrameRendering();
    CommitCommandBuffer(*commandBuffer, true);
  }
  // A call that also drew screen cameras must still release their targets and show them.
  if (!renderToRTEnd || screenCameraRendered_) EndScreenFrame();
  screenCameraRendered_ = false;
}

void ScriptableRender::EndScreenFrame() {
  const TQRenderPipelineAsset* asset = TQRenderPipeline::asset;
  const bool lut = asset && asset->HasColorCorrectionForUIAndScene;
  CoreUtils::SetKeyword(*commandBuffer, KeywordStrings::_UISCENE_LUT_ENABLE, lut);
  if (lut && gfx::Alive(asset->UiAndSceneLUT.get()))
    commandBuffer->SetGlobalTexture(KeywordIds::Get()._UISceneLutTexId,
                                    gfx::RenderTargetIdentifier(asset->UiAndSceneLUT.get()));
  commandBuffer->SetGlobalTexture(KeywordIds::Get().blitTexId, colorTargetIds[0]);
  // When the last camera drew straight into the camera's target, SetupRenderTarget had already
  // copied out an earlier image, so nothing is left to do here.
  if (!currentColorTargetIsFrameBuffer && pendingSceneImage_ && colorTargets[0].isActive) {
    // The image goes to the pixel rectangle of the camera that made the targets.
    if (pendingCamera_ && !SameCameraTarget(pendingCamera_, camera))
      context->SetupCameraProperties(pendingCamera_, false);
    commandBuffer->Blit(colorTargetIds[0], gfx::BuiltinRenderTextureType::CameraTarget,
                        CoreUtils::blitMat(), 0);
  }
  pendingSceneImage_ = false;
  for (auto* list : {&PrePasses, &MainPasses, &UIPasses})
    for (auto& pass : *list) pass->EndFrameRendering();
  // The release is recorded behind the blit because the blit still reads the colour target, and
  // the commit then runs both in that order.
  ReleaseCameraTargets(*commandBuffer);
  CommitCommandBuffer(*commandBuffer, true);
  // The pointer does not own the camera, which may be destroyed before the next call, so it is not
  // kept past the frame.
  pendingCamera_ = nullptr;
}

// Every pass is disposed of before the first one is destroyed, and the shared buffer goes back to
// the pool only after all passes are gone.
void ScriptableRender::Dispose() {
  for (auto* list : {&PrePasses, &MainPasses, &UIPasses, &RTPasses})
    for (auto& pass : *list) pass->Dispose();
  for (auto* list : {&PrePasses, &MainPasses, &UIPasses, &RTPasses}) list->clear();
  CommandBufferPool::Release(commandBuffer);
  commandBuffer = nullptr;
}

}  // namespace render
