#include "debug/pages/DebugSceneInfomationPanel.h"

#include "platform/device/SceneInfo.h"

namespace RJFramework {

using device::SceneInfo;

void DebugSceneInfomationPanel::DrawContent() {
  const device::Scene active = SceneInfo::activeScene();
  BeginPage("<b>Scene Information</b>");
  Row("Scene Count:", SceneInfo::sceneCount());
  Row("Scene Count In Build Settings:", SceneInfo::sceneCountInBuildSettings());
  Row("Active Scene Name:", active.name());
  Row("Active Scene Path:", active.path());
  Row("Active Scene Build Index:", active.buildIndex());
  Row("Active Scene Is Dirty:", active.isDirty());
  Row("Active Scene Is Loaded:", active.isLoaded());
  Row("Active Scene Is Valid:", active.isValid());
  Row("Active Scene Root Count:", active.rootCount());
  EndBox();
}

}  // namespace RJFramework
