#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Input/Location": the location service, started and stopped here.
class DebugLocationInputInfomationPanel : public DebugInfomationPanel {
 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
