#pragma once

#include <array>
#include <string>

#include <glm/glm.hpp>

#include "debug/window/GUIPanel.h"

namespace RJFramework {

// "Assets/DownloadRes": the page of the two download kinds. It draws nothing yet.
class DebugAssetsDownloadPanel : public GUIScrollPanel {
 public:
  // Preload, and download while playing.
  static inline const std::array<std::string, 2> MsgName{"预加载", "边玩边下"};

 protected:
  void DrawContent() override;

 private:
  int selectId = 0;
  int lastSelectId = -1;
  bool m_AutoScroll = false;
  glm::vec2 m_LogScrollPosition{0, 0};
  glm::vec2 m_StackScrollPosition{0, 0};
};

}  // namespace RJFramework
