#include "debug/window/CSDebug_Online.h"

#include "debug/window/CSDebug.h"
#include "debug/window/DebugTool.h"
#include "platform/engine/SceneObject.h"

namespace RJFramework {

void CSDebug_Online::OpenDebugToolGUI() {
  if (!CSDebug::hasInstance()) return;
  // On creation the tool may disable itself, depending on its mode and the build, so the mode is
  // set and the tool enabled explicitly afterwards.
  auto* tool = CSDebug::instance()->sceneObject()->AddComponent<DebugTool>();
  tool->show = DebugTool::ShowType::Show;
  tool->SetEnabled(true);
}

}  // namespace RJFramework
