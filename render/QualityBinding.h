#pragma once

// How a change of quality level (device::QualitySettings) reaches the pipeline. The pipeline's
// settings file gives the starting values; from the first level change on, the level's values
// are written into the asset in the graphics settings:
// - shadow distance and render scale at once (the pipeline reads them every frame), and the
//   vSync count to the display;
// - cascades (more than one: two-cascade shadows) and anti-aliasing (the multisample count)
//   change what the pipeline builds. With "apply expensive changes" they are written at once
//   and the pipeline is made anew for the next frame; without, they are held and written when
//   the pipeline is next made (a new asset, a validation, a device reset), so the frames in
//   between keep the old targets.
// A change with no pipeline asset installed is held whole for the next pipeline made.

namespace device {
struct QualityLevel;
}

namespace render {

class TQRenderPipelineAsset;

// Writes a level's values; `expensive` includes cascades and anti-aliasing.
void ApplyQualityLevel(TQRenderPipelineAsset& asset, const device::QualityLevel& level,
                       bool expensive);
// What a level change held back, written as the pipeline is made (CreatePipeline).
void ApplyHeldQualityValues(TQRenderPipelineAsset& asset);
// Forgets what was held (tests).
void ForgetHeldQualityValues();

}  // namespace render
