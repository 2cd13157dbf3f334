#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Input/Summary": mouse, keys, typed text and the input method.
class DebugSummaryInputInfomationPanel : public DebugInfomationPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
