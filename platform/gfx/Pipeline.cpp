/*
 * Renders a list of cameras through the active pipeline, or through the built-in renderer when no
 * asset is set. RenderFrame and RenderCameras each fill a list and hand it to RenderCameraList,
 * which creates the pipeline on first need. A new asset or an edit just disposes the current
 * pipeline, and the next render call that finds an asset makes another.
 */
#include "platform/gfx/Pipeline.h"

#include <exception>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/Texture.h"

namespace gfx {

namespace detail {
void RenderBuiltin(RenderContext& context, std::vector<Camera*>& cameras);  // BuiltinRenderer.cpp
}

namespace {
// Not owned; the asset's destructor resets it so that it does not dangle.
RenderPipelineAsset* currentAsset = nullptr;
// Null means not created yet or disposed, which is the signal to ask the asset for a new one.
std::unique_ptr<RenderPipeline> pipeline;
}  // namespace

bool GraphicsSettings::lightsUseLinearIntensity = false;
bool GraphicsSettings::usePipelineBatching = false;

RenderPipelineAsset* GraphicsSettings::renderPipelineAsset() {
  return currentAsset;
}

void GraphicsSettings::SetRenderPipelineAsset(RenderPipelineAsset* asset) {
  // Setting the same asset again keeps the running pipeline and whatever state it has built up.
  if (asset == currentAsset) return;
  RenderPipelineManager::DisposePipeline();
  currentAsset = asset;
}

RenderPipelineAsset::~RenderPipelineAsset() {
  if (currentAsset == this) {
    RenderPipelineManager::DisposePipeline();
    currentAsset = nullptr;
  }
}

void RenderPipelineAsset::OnValidate() {
  if (currentAsset == this) RenderPipelineManager::DisposePipeline();
}
void RenderPipelineAsset::OnDisable() {
  if (currentAsset == this) RenderPipelineManager::DisposePipeline();
}

engine::Event<RenderContext&, std::vector<Camera*>&>& RenderPipelineManager::beginFrameRendering() {
  // Constructed at the first call, so listeners can subscribe even during static initialization.
  static engine::Event<RenderContext&, std::vector<Camera*>&> e;
  return e;
}
engine::Event<RenderContext&, Camera*>& RenderPipelineManager::beginCameraRendering() {
  static engine::Event<RenderContext&, Camera*> e;
  return e;
}
engine::Event<RenderContext&, Camera*>& RenderPipelineManager::endCameraRendering() {
  static engine::Event<RenderContext&, Camera*> e;
  return e;
}
engine::Event<RenderContext&, std::vector<Camera*>&>& RenderPipelineManager::endFrameRendering() {
  static engine::Event<RenderContext&, std::vector<Camera*>&> e;
  return e;
}

RenderPipeline* RenderPipelineManager::currentPipeline() {
  return pipeline.get();
}

void RenderPipelineManager::DisposePipeline() {
  if (!pipeline) return;
  // Moved out first, so pipeline is already null while Dispose runs and a nested call returns at
  // once. The object is destroyed when p goes out of scope.
  auto p = std::move(pipeline);
  if (!p->disposed()) p->Dispose(true);
}

void RenderPipeline::BeginFrameRendering(RenderContext& c, std::vector<Camera*>& cams) {
  RenderPipelineManager::beginFrameRendering().Invoke(c, cams);
}
void RenderPipeline::BeginCameraRendering(RenderContext& c, Camera* cam) {
  RenderPipelineManager::beginCameraRendering().Invoke(c, cam);
}
void RenderPipeline::EndCameraRendering(RenderContext& c, Camera* cam) {
  RenderPipelineManager::endCameraRendering().Invoke(c, cam);
}
void RenderPipeline::EndFrameRendering(RenderContext& c, std::vector<Camera*>& cams) {
  RenderPipelineManager::endFrameRendering().Invoke(c, cams);
}

RenderContext& frameContext() {
  static RenderContext* c = new RenderContext();  // outlives static teardown of resources
  return *c;
}

namespace {
void RenderCameraList(std::vector<Camera*>& cameras) {
  if (!Device::started()) return;
  // The engine's screen size is the one to draw at (the player may change it).
  if (engine::Screen::width() > 0 && engine::Screen::height() > 0)
    Device::SetScreenSize(engine::Screen::width(), engine::Screen::height());
  RenderContext& ctx = frameContext();
  ctx.BeginRenderCall();
  try {
    if (RenderPipelineAsset* asset = currentAsset) {
      // If the asset returns null, nothing is drawn and the next call asks again; the built-in
      // renderer does not step in.
      if (!pipeline) pipeline = asset->CreatePipeline();
      if (pipeline) pipeline->Render(ctx, cameras);
    } else {
      detail::RenderBuiltin(ctx, cameras);
    }
  } catch (const std::exception& e) {
    // A failing pipeline loses this frame, not the player.
    engine::EngineLog::Exception(e);
  }
  // Reached after a caught exception too, so each BeginRenderCall gets its end. It precedes the
  // two calls below because queued commands may still use temporaries and destroyed assets.
  ctx.EndRenderCall();
  TemporaryPool::EndFrame();
  Assets::FreeDestroyed();
}

}  // namespace

void RenderCameras(std::span<Camera* const> cameras) {
  // A list of its own, kept like RenderFrame's: the pipeline takes a list it may reorder.
  static auto* list = new std::vector<Camera*>();
  list->assign(cameras.begin(), cameras.end());
  RenderCameraList(*list);
}

void RenderFrame() {
  // One list kept for the process: the pipeline may reorder it, and a frame allocates nothing.
  static auto* cameras = new std::vector<Camera*>();
  *cameras = Camera::allCameras();
  RenderCameraList(*cameras);
}

}  // namespace gfx
