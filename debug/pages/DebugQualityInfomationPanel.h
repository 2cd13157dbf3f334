#pragma once

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Quality": the quality levels, one to choose, and the current level's rendering,
// shadow and other values. Choosing a level is engine state: it stays after the page is left.
class DebugQualityInfomationPanel : public DebugInfomationPanel {
 public:
  static constexpr int LEVELS_PER_LINE = 3;

 protected:
  void DrawContent() override;

 private:
  bool m_ApplyExpensiveChanges = false;
};

}  // namespace RJFramework
