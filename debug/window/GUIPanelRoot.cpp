#include "debug/window/GUIPanelRoot.h"

#include "debug/window/DebugTool.h"

namespace RJFramework {

void GUIPanelRoot::CalcToolbarNames() {
  GUIPanelGroup::CalcToolbarNames();
  m_ToolbarNames.push_back("<b>Close</b>");
}

void GUIPanelRoot::OnToolbarIndex(int index) {
  if (index == static_cast<int>(panels().size())) {
    // Close: back to the icon; the selected page stays selected for the next opening.
    if (DebugTool::hasInstance()) DebugTool::instance()->SetMinimize(true);
    return;
  }
  GUIPanelGroup::OnToolbarIndex(index);
}

}  // namespace RJFramework
