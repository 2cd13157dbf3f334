/*
 * Owns the one installed settings asset and keeps the graphics settings pointing at it. A failed
 * load returns before anything is changed, so the earlier asset stays in place.
 */
#include "render/InstallPipeline.h"

#include <memory>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Pipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

namespace {
std::unique_ptr<TQRenderPipelineAsset>& installed() {
  static std::unique_ptr<TQRenderPipelineAsset> asset;
  return asset;
}
}  // namespace

bool InstallPipeline(const std::string& settingsPath, std::string* error) {
  std::string why;
  auto asset = TQRenderPipelineAsset::LoadFromFile(settingsPath, &why);
  if (!asset) {
    engine::EngineLog::Error("render pipeline not installed: " + why);
    if (error) *error = why;
    return false;
  }
  gfx::GraphicsSettings::SetRenderPipelineAsset(asset.get());
  // This assignment frees the previous asset, so the settings must already point to the new one.
  installed() = std::move(asset);
  engine::EngineLog::Info("render pipeline installed from " + settingsPath);
  return true;
}

void UninstallPipeline() {
  if (!installed()) return;
  // Clears the setting only if it still names this asset; another one set meanwhile is kept.
  if (gfx::GraphicsSettings::renderPipelineAsset() == installed().get())
    gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  installed().reset();
}

TQRenderPipelineAsset* InstalledPipelineAsset() {
  return installed().get();
}

}  // namespace render
