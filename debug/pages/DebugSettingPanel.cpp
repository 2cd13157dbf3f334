#include "debug/pages/DebugSettingPanel.h"

#include "debug/window/DebugTool.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

void DebugSettingPanel::DrawContent() {
  gui::Layout::Label("<b>Minimize</b>");
  gui::Layout::BeginColumn(gui::Gui::skin().box);
  DebugTool* tool = DebugTool::instance();
  struct Row {
    const char* title;
    std::optional<StoredBool>& value;
  };
  for (const Row& row : {Row{"ShowFPS", tool->showFPS}, Row{"ShowMono", tool->showMono},
                         Row{"ShowNative", tool->showNative}, Row{"ShowLua", tool->showLua},
                         Row{"ShowPSS", tool->showPSS}})
    if (row.value) row.value->Set(DrawToggle(row.title, row.value->value));
  gui::Layout::EndColumn();
}

}  // namespace RJFramework
