#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Other/Scene": the loaded scenes and the active one.
class DebugSceneInfomationPanel : public DebugInfomationPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
