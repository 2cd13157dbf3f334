#pragma once

#include "debug/window/GUIPanel.h"

namespace RJFramework {

// The window's root: its toolbar ends with "Close", which minimizes the window.
class GUIPanelRoot : public GUIPanelGroup {
 protected:
  void CalcToolbarNames() override;
  void OnToolbarIndex(int index) override;
};

}  // namespace RJFramework
