#include "debug/pages/DebugPathInfomationPanel.h"

#include "platform/device/ApplicationInfo.h"
#include "platform/engine/Application.h"

namespace RJFramework {

using engine::Application;

void DebugPathInfomationPanel::DrawContent() {
  BeginPage("<b>Path Information</b>");
  Row("Data Path:", device::ApplicationInfo::dataPath());
  Row("Persistent Data Path:", Application::persistentDataPath());
  Row("Streaming Assets Path:", Application::readOnlyDataPath());
  Row("Temporary Cache Path:", Application::temporaryCachePath());
  EndBox();
}

}  // namespace RJFramework
