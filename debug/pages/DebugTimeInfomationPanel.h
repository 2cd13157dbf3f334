#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Other/Time": the clocks, and a slider for the engine's time scale.
class DebugTimeInfomationPanel : public DebugInfomationPanel {
 public:
  static constexpr float SCALE_LABEL_WIDTH = 100;

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
