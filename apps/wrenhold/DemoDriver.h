#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace player {

// Walks the demo through the start-up: notices each screen, saves it as a PNG, and (with
// auto-click) chooses the first server entry and confirms the update-size dialog the way a tap
// would. Follows the start-up by its step (host::StartupStep), past the screens a start-up
// skips. Asks the player to quit once the game module has run for a while, or at once when the
// start-up fails.
//
// With the debug window (debugWindow), at the chooser it also logs a few lines (Chinese text, a
// warning, an error of three lines), opens the window on its console with every filter on,
// pictures it, closes it and pictures the icon, tinted by the error. After the hand-over it walks
// the window through a few pages by taps on their toolbars (message log with the game's messages,
// object profiler with two snapshots and their difference, hierarchy, graphics, quality) and
// pictures each.
class DemoDriver {
 public:
  DemoDriver(std::string screenshotDir, bool autoClick, bool debugWindow = false);
  ~DemoDriver();
  // After every frame, once the frame has been drawn.
  void AfterFrame();
  bool handedOver() const { return handedOver_; }
  // The start-up stopped at its failed step (the driver then asked to quit).
  bool startupFailed() const { return startupFailed_; }

 private:
  enum class Step {
    Chooser,
    DebugConsole,
    DebugIcon,
    SizeDialog,
    Progress,
    Game,
    DebugPages,
    Done
  };
  // One step of the walk through the window's pages; each waits for the taps before it and
  // for the drawing to settle.
  struct PageStep {
    enum class Kind { Tab, Button, Run, Save } kind;
    std::string text;  // tab caption, button caption prefix, or file name
    void (*run)() = nullptr;
  };
  void StartPageWalk();
  bool WalkPages();  // false once the walk is over
  void Save(const char* file);
  void ChooseFirstEntry();
  // Taps queued GUI controls, one a frame pair (down, then up); true while some are left.
  bool Tapping();
  // True once `ready` has held for a couple of frames (layout and glyphs settle).
  bool Settled(bool ready);

  std::string dir_;
  bool autoClick_;
  bool debugWindow_;
  std::vector<glm::vec2> taps_;  // screen pixels, top-left origin
  bool tapDown_ = false;
  bool filtersTapped_ = false;
  bool chooserSkipped_ = false;  // the start-up went on without asking for an entry
  Step step_ = Step::Chooser;
  int readyFrames_ = 0;
  bool handedOver_ = false;
  bool startupFailed_ = false;
  std::vector<PageStep> pageSteps_;
  std::size_t pageStep_ = 0;
};

}  // namespace player
