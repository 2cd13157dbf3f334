#include "debug/DebugSettingPanel.h"

#include "debug/DebugTool.h"
#include "platform/gui/GUI.h"

namespace RJFramework {

void DebugSettingPanel::DrawContent() {
  gui::GUILayout::Label("<b>Minimize</b>");
  gui::GUILayout::BeginVertical(gui::GUI::skin().box);
  DebugTool* tool = DebugTool::instance();
  struct Row {
    const char* title;
    std::optional<StoredBool>& value;
  };
  for (const Row& row : {Row{"ShowFPS", tool->showFPS}, Row{"ShowMono", tool->showMono},
                         Row{"ShowNative", tool->showNative}, Row{"ShowLua", tool->showLua},
                         Row{"ShowPSS", tool->showPSS}})
    if (row.value) row.value->Set(DrawToggle(row.title, row.value->value));
  gui::GUILayout::EndVertical();
}

}  // namespace RJFramework
