#pragma once

#include <string>

namespace player {

// Walks the demo through the start-up: notices each screen, saves it as a PNG, and (with
// auto-click) chooses the first server entry and confirms the update-size dialog the way a tap
// would. Asks the player to quit once the game module has run for a while.
class DemoDriver {
 public:
  DemoDriver(std::string screenshotDir, bool autoClick);
  ~DemoDriver();
  // After every frame, once the frame has been drawn.
  void AfterFrame();
  bool handedOver() const { return handedOver_; }

 private:
  enum class Step { Chooser, SizeDialog, Progress, Game, Done };
  void Save(const char* file);
  // True once `ready` has held for a couple of frames (layout and glyphs settle).
  bool Settled(bool ready);

  std::string dir_;
  bool autoClick_;
  Step step_ = Step::Chooser;
  int readyFrames_ = 0;
  bool handedOver_ = false;
  int logHandler_ = 0;
};

}  // namespace player
