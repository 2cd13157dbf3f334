#pragma once

#include "debug/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Input/Summary": mouse, keys, typed text and the input method.
class DebugSummaryInputInfomationPanel : public DebugInfomationPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
