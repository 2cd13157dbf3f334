#include "debug/pages/DebugQualityInfomationPanel.h"

#include "platform/device/QualitySettings.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/DeviceInfo.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

using device::QualitySettings;

void DebugQualityInfomationPanel::DrawContent() {
  const std::vector<std::string> names = QualitySettings::names();
  const int current = QualitySettings::GetQualityLevel();

  BeginPage("<b>Quality Level</b>");
  Row("Current Quality Level:", names[current]);
  m_ApplyExpensiveChanges = gui::Layout::Toggle(m_ApplyExpensiveChanges,
                                                "Apply expensive changes on quality level change.");
  const int chosen = gui::Layout::Grid(current, names, LEVELS_PER_LINE, gui::Gui::skin().toggle);
  if (chosen != current) QualitySettings::SetQualityLevel(chosen, m_ApplyExpensiveChanges);
  EndBox();

  // The values of the level in force now, the one just chosen included.
  const device::QualityLevel& q = QualitySettings::current();
  BeginPage("<b>Rendering Information</b>");
  Row("Active Color Space:", gfx::Name(gfx::SystemInfo::activeColorSpace()));
  Row("Desired Color Space:", gfx::Name(QualitySettings::desiredColorSpace()));
  Row("Max Queued Frames:", q.maxQueuedFrames);
  Row("Pixel Light Count:", q.pixelLightCount);
  Row("Master Texture Limit:", q.masterTextureLimit);
  Row("Anisotropic Filtering:", device::Name(q.anisotropicFiltering));
  Row("Anti Aliasing:", q.antiAliasing);
  Row("Realtime Reflection Probes:", q.realtimeReflectionProbes);
  Row("Billboards Face Camera Position:", q.billboardsFaceCameraPosition);
  Row("Resolution Scaling Fixed DPI Factor:", q.resolutionScalingFixedDPIFactor);
  EndBox();

  BeginPage("<b>Shadows Information</b>");
  Row("Shadow Resolution:", device::Name(q.shadowResolution));
  Row("Shadow Quality:", device::Name(q.shadows));
  Row("Shadow Projection:", device::Name(q.shadowProjection));
  Row("Shadow Distance:", q.shadowDistance);
  Row("Shadowmask Mode:", device::Name(q.shadowmaskMode));
  Row("Shadow Near Plane Offset:", q.shadowNearPlaneOffset);
  Row("Shadow Cascades:", q.shadowCascades);
  Row("Shadow Cascade 2 Split:", q.shadowCascade2Split);
  Row("Shadow Cascade 4 Split:", q.shadowCascade4Split);
  EndBox();

  BeginPage("<b>Other Information</b>");
  Row("VSync Count:", q.vSyncCount);
  Row("LOD Bias:", q.lodBias);
  Row("Maximum LOD Level:", q.maximumLODLevel);
  Row("Particle Raycast Budget:", q.particleRaycastBudget);
  Row("Async Upload Time Slice:", Text(q.asyncUploadTimeSlice) + " ms");
  Row("Async Upload Buffer Size:", Text(q.asyncUploadBufferSize) + " MB");
  Row("Soft Particles:", q.softParticles);
  Row("Soft Vegetation:", q.softVegetation);
  EndBox();
}

}  // namespace RJFramework
