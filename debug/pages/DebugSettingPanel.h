#pragma once

#include "debug/window/GUIPanel.h"

namespace RJFramework {

// The "Setting" page: which lines the minimized icon shows. A click changes the icon at once
// and is saved at once.
class DebugSettingPanel : public GUIScrollPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
