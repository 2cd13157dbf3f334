#include "debug/pages/DebugTimeInfomationPanel.h"

#include "platform/device/Clocks.h"
#include "platform/engine/Time.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

using device::Clocks;
using engine::Time;
using gui::Layout;

void DebugTimeInfomationPanel::DrawContent() {
  BeginPage("<b>Time Information</b>");
  Layout::BeginRow();
  Layout::Label("Time Scale", {Layout::Width(TitleWidth("Time Scale"))});
  const float scale = Layout::Slider(Time::timeScale(), 0, 1, {Layout::ExpandWidth(true)});
  if (scale != Time::timeScale()) Time::SetTimeScale(scale);
  Layout::Label(Text(Time::timeScale()), {Layout::Width(SCALE_LABEL_WIDTH)});
  Layout::EndRow();

  Row("Realtime Since Startup", Time::realtimeSinceStartup());
  Row("Time Since Level Load", Clocks::timeSinceLevelLoad());
  Row("Time", Time::time());
  Row("Fixed Time", Clocks::fixedTime());
  Row("Unscaled Time", Time::unscaledTime());
  Row("Fixed Unscaled Time", Clocks::fixedUnscaledTime());
  Row("Delta Time", Time::deltaTime());
  Row("Fixed Delta Time", Clocks::fixedDeltaTime());
  Row("Unscaled Delta Time", Time::unscaledDeltaTime());
  Row("Fixed Unscaled Delta Time", Clocks::fixedUnscaledDeltaTime());
  Row("Smooth Delta Time", Time::smoothDeltaTime());
  Row("Maximum Delta Time", Time::kMaximumDeltaTime);
  Row("Maximum Particle Delta Time", Clocks::maximumParticleDeltaTime());
  Row("Frame Count", static_cast<int>(Time::frameCount()));
  Row("Rendered Frame Count", Clocks::renderedFrameCount());
  Row("Capture Framerate", Clocks::captureFramerate());
  Row("In Fixed Time Step", Clocks::inFixedTimeStep());
  EndBox();
}

}  // namespace RJFramework
