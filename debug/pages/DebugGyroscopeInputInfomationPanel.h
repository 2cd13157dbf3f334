#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Input/Gyroscope": the gyroscope, switched on and off here.
class DebugGyroscopeInputInfomationPanel : public DebugInfomationPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
