#pragma once

#include <functional>
#include <string>

#include "platform/engine/Event.h"

namespace engine {

enum class RuntimePlatform { LinuxPlayer = 0, Android = 1, IPhone = 2, WebPlayer = 3, Editor = 4 };

// Process-wide settings of the player: folders, platform, frame rate, quit.
class Application {
 public:
  static const std::string& persistentDataPath();
  static const std::string& temporaryCachePath();
  // The read-only data folder that holds the built-in packages.
  static const std::string& readOnlyDataPath();
  // The system's CJK face (Debian's fonts-wqy-microhei): what the shell draws text with when
  // no package carries a font, in the widgets and in the immediate GUI alike.
  static constexpr const char* kSystemFontFile = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
  static void SetFolders(std::string persistent, std::string temporaryCache, std::string readOnly);

  static RuntimePlatform platform();
  static void SetPlatform(RuntimePlatform platform);
  static bool isEditor() { return platform() == RuntimePlatform::Editor; }
  static bool isMobilePlatform();

  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  static Event<>& lowMemory();
  static void RaiseLowMemory() { lowMemory().Invoke(); }

  // Opens a file path or URL with the desktop's opener (xdg-open, not waited for) when the
  // player runs a window; headless it only logs "OpenPath: <url>".
  static void OpenPath(const std::string& url);
  static void SetDesktopOpener(bool on);

  // Asks the player to end: its frame loop runs no frame after the one in which this is seen.
  // Safe from any thread (the channel SDK ends the game from the platform's UI thread).
  static void Quit();
  static bool quitRequested();
  // Quit, then the player starts again as a new process with the same arguments, the way an
  // app restarted on a device begins its start-up anew.
  static void Restart();
  static bool restartRequested();
  // Forgets a requested quit or restart (FrameLoop::ResetWorld does it for tests).
  static void ClearQuit();
};

struct Rect {
  float x = 0, y = 0, width = 0, height = 0;
};

// The screen (headless: an offscreen target of a set size).
class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static Rect safeArea();
  static void SetSafeArea(Rect area);  // empty rect: the whole screen
  static bool neverSleep();
  static void SetNeverSleep(bool on);
};

}  // namespace engine
