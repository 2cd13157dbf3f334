/*
 * Listens for quality level changes and splits each into values written to the current asset at
 * once and values that may have to wait in `held`. OnLevelChanged fills or clears `held`, and
 * ApplyHeldQualityValues empties it into the asset it is given. Only the latest held level counts,
 * since each store replaces the one before.
 */
#include "render/QualityBinding.h"

#include <optional>

#include "platform/device/QualitySettings.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Pipeline.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {
namespace {

struct Held {
  device::QualityLevel level;
  bool all = false;  // the cheap values too: no asset was there to take them
};
std::optional<Held> held;

// Sample counts other than 2, 4 and 8, such as 0, 1 or 3, turn multisampling off.
MsaaQuality MsaaOf(int samples) {
  switch (samples) {
    case 2:
      return MsaaQuality::_2x;
    case 4:
      return MsaaQuality::_4x;
    case 8:
      return MsaaQuality::_8x;
    default:
      return MsaaQuality::Disabled;
  }
}

void ApplyCheap(TQRenderPipelineAsset& asset, const device::QualityLevel& level) {
  asset.shadowDistance = level.shadowDistance;
  asset.renderScale = level.renderScale;
}

void ApplyExpensive(TQRenderPipelineAsset& asset, const device::QualityLevel& level) {
  asset.useCascades = level.shadowCascades > 1;
  asset.msaaQuality = MsaaOf(level.antiAliasing);
}

void OnLevelChanged(int, bool expensive) {
  const device::QualityLevel& level = device::QualitySettings::current();
  gfx::Display::SetVSyncCount(level.vSyncCount);
  auto* asset = dynamic_cast<TQRenderPipelineAsset*>(gfx::GraphicsSettings::renderPipelineAsset());
  if (!asset) {
    held = Held{level, true};
    return;
  }
  ApplyQualityLevel(*asset, level, expensive);
  if (expensive) {
    // Dropped before validation, so that a level held earlier cannot be written over the one just
    // applied.
    held.reset();
    asset->OnValidate();  // the next frame makes the pipeline with the new targets
  } else {
    held = Held{level, false};
  }
}

const int listener = device::QualitySettings::levelChanged().Add(OnLevelChanged);

}  // namespace

void ApplyQualityLevel(TQRenderPipelineAsset& asset, const device::QualityLevel& level,
                       bool expensive) {
  ApplyCheap(asset, level);
  if (expensive) ApplyExpensive(asset, level);
}

void ApplyHeldQualityValues(TQRenderPipelineAsset& asset) {
  (void)listener;
  if (!held) return;
  // With `all` false the cheap values went into the asset when the level changed, so they are not
  // written again.
  if (held->all) ApplyCheap(asset, held->level);
  ApplyExpensive(asset, held->level);
  held.reset();
}

void ForgetHeldQualityValues() {
  held.reset();
}

}  // namespace render
