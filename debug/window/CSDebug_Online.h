#pragma once

namespace RJFramework {

// Entry points of the debug bridge for the loaded code.
class CSDebug_Online {
 public:
  // Adds a DebugTool to "CSDebug", shown whatever the build, and enables it. Without the
  // bridge it does nothing; a second call adds a window that destroys itself (the first stays).
  static void OpenDebugToolGUI();
};

}  // namespace RJFramework
