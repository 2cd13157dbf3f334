#pragma once

#include <string>

#include "debug/pages/DebugInfomationPanel.h"

namespace RJFramework {

// "Infomation/Graphics": the graphics device in use and what it supports.
class DebugGraphicsInfomationPanel : public DebugInfomationPanel {
 public:
  // "Shader Model {level / 10}.{level % 10}".
  static std::string GetShaderLevelString(int shaderLevel);

 protected:
  void DrawContent() override;
};

}  // namespace RJFramework
