#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DebugWindowTestSupport.h"
#include "debug/DebugTool.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/StoredSettings.h"

namespace debugwindowtest {
namespace {
using engine::FrameLoop;
using engine::StoredSettings;
using RJFramework::DebugTool;

class IconText : public DebugWindowTest {
 protected:
  DebugTool* MakeShown() {
    DebugTool::SetVisible(true);
    return DebugTool::instance();
  }
};

struct Frames {
  double seconds;
  int count;
};

// Frame times chosen so that the closed interval's rate is exactly the half in question.
TEST_F(IconText, FrameRatesRoundHalvesToEvenWithTwoDigits) {
  struct Case {
    std::vector<Frames> frames;
    const char* text;
  };
  const Case cases[] = {
      {{}, "<b>FPS:00 MIN:00</b>"},                          // no interval closed yet
      {{{1.0 / 32, 18}, {1.4375, 1}}, "<b>FPS:10 MIN:01</b>"},  // 19 frames in 2 s: 9.5
      {{{1.0 / 32, 20}, {1.375, 1}}, "<b>FPS:10 MIN:01</b>"},   // 21 in 2 s: 10.5
      {{{1.0 / 32, 16}, {1.5, 1}}, "<b>FPS:08 MIN:01</b>"},     // 17 in 2 s: 8.5
      {{{0.25, 3}, {0.375, 1}}, "<b>FPS:04 MIN:03</b>"},  // 4 in 1.125 s: 3.56; 1 / 0.375: 2.67
      {{{1.0 / 60, 61}}, "<b>FPS:60 MIN:60</b>"},
      {{{1.0 / 128, 129}}, "<b>FPS:128 MIN:128</b>"},  // at least two digits, not at most
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameLoop::ResetWorld();
    DebugTool* tool = MakeShown();
    for (const Frames& f : c.frames) {
      FrameLoop::UseFixedStep(f.seconds);
      FrameLoop::RunFrames(f.count);
    }
    EXPECT_EQ(tool->GetIconText(), c.text);
  }
}

TEST_F(IconText, TheLinesOfTheSwitchesThatAreOnInOrder) {
  struct Case {
    bool fps, lua;
    const char* text;
    float buttonHeight;
  };
  const Case cases[] = {
      {false, false, "", 20},
      {true, false, "<b>FPS:00 MIN:00</b>", 40},
      {false, true, "<b>Lua:0.00MB</b>", 40},
      {true, true, "<b>FPS:00 MIN:00</b>\n<b>Lua:0.00MB</b>", 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    FrameLoop::ResetWorld();
    StoredSettings::SetInt("DebugWindow.showFPS", c.fps);
    StoredSettings::SetInt("DebugWindow.showLua", c.lua);
    DebugTool* tool = MakeShown();
    EXPECT_EQ(tool->GetIconText(), c.text);
    EXPECT_EQ(tool->iconButtonHeight(), c.buttonHeight);
  }
}

}  // namespace
}  // namespace debugwindowtest
