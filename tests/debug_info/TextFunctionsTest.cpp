#include <gtest/gtest.h>

#include "debug/pages/DebugAccelerationInputInfomationPanel.h"
#include "debug/pages/DebugGraphicsInfomationPanel.h"
#include "debug/pages/DebugScreenInfomationPanel.h"
#include "debug/pages/DebugSystemInfomationPanel.h"
#include "debug/pages/DebugTouchInputInfomationPanel.h"

namespace {

using namespace RJFramework;

// The separator "; " stands only between entries, so one mode has none and an empty list gives an
// empty text.
TEST(InfoTexts, Resolutions) {
  EXPECT_EQ(DebugScreenInfomationPanel::GetResolutionString({1334, 750, 60}), "1334 x 750 @ 60Hz");
  struct Case {
    std::vector<gfx::Resolution> modes;
    const char* text;
  } cases[] = {{{}, ""},
               {{{640, 480, 60}}, "640 x 480 @ 60Hz"},
               {{{2560, 1440, 144}, {1920, 1080, 60}}, "2560 x 1440 @ 144Hz; 1920 x 1080 @ 60Hz"}};
  for (const Case& c : cases)
    EXPECT_EQ(DebugScreenInfomationPanel::GetResolutionsString(c.modes), c.text);
}

// Only -1 and -2 have words of their own; other numbers are printed as they are, even the negative
// -3.
TEST(InfoTexts, SleepTimeouts) {
  struct Case {
    int timeout;
    const char* text;
  } cases[] = {{-1, "Never Sleep"}, {-2, "System Setting"}, {30, "30"}, {0, "0"}, {-3, "-3"}};
  for (const Case& c : cases)
    EXPECT_EQ(DebugScreenInfomationPanel::GetSleepTimeoutDescription(c.timeout), c.text)
        << c.timeout;
}

// The tens are the major and the ones the minor version: 45 gives 4.5, and 0 gives 0.0.
TEST(InfoTexts, ShaderLevels) {
  struct Case {
    int level;
    const char* text;
  } cases[] = {{45, "Shader Model 4.5"},
               {50, "Shader Model 5.0"},
               {35, "Shader Model 3.5"},
               {30, "Shader Model 3.0"},
               {0, "Shader Model 0.0"}};
  for (const Case& c : cases)
    EXPECT_EQ(DebugGraphicsInfomationPanel::GetShaderLevelString(c.level), c.text) << c.level;
}

// Below zero there is no reading, even at -0.01, while 0 is a real level. Percent are rounded, not
// cut: 0.995 gives 99.5 and so "100%".
TEST(InfoTexts, BatteryLevels) {
  struct Case {
    float level;
    const char* text;
  } cases[] = {{-1, "Unavailable"}, {-0.01f, "Unavailable"}, {0, "0%"},
               {0.57f, "57%"},      {0.995f, "100%"},        {1, "100%"}};
  for (const Case& c : cases)
    EXPECT_EQ(DebugSystemInfomationPanel::GetBatteryLevelString(c.level), c.text) << c.level;
}

// Vectors have two decimals, but the single number is printed as short as it is: 1 and 0.25. The
// first field of the touch does not appear in the text.
TEST(InfoTexts, Touches) {
  device::Touch a{0, {10, 20.5f}, {1, -2}, {10, 20.5f}, 1, device::TouchPhase::Moved};
  device::Touch b{1, {0, 0}, {0, 0}, {0, 0}, 0.25f, device::TouchPhase::Began};
  EXPECT_EQ(DebugTouchInputInfomationPanel::GetTouchString(a),
            "(10.00, 20.50), (1.00, -2.00), (10.00, 20.50), 1, Moved");
  EXPECT_EQ(DebugTouchInputInfomationPanel::GetTouchesString({}), "");
  EXPECT_EQ(DebugTouchInputInfomationPanel::GetTouchesString({a, b}),
            "(10.00, 20.50), (1.00, -2.00), (10.00, 20.50), 1, Moved; "
            "(0.00, 0.00), (0.00, 0.00), (0.00, 0.00), 0.25, Began");
}

// The vector is rounded to two decimals, 0.126 to 0.13, while the number after it keeps its third
// decimal in 0.016.
TEST(InfoTexts, AccelerationEvents) {
  device::AccelerationEvent a{{0, -1, 0.126f}, 0.016f};
  device::AccelerationEvent b{{1, 2, 3}, 0.5f};
  EXPECT_EQ(DebugAccelerationInputInfomationPanel::GetAccelerationEventString(a),
            "(0.00, -1.00, 0.13), 0.016");
  EXPECT_EQ(DebugAccelerationInputInfomationPanel::GetAccelerationEventsString({}), "");
  EXPECT_EQ(DebugAccelerationInputInfomationPanel::GetAccelerationEventsString({a, b}),
            "(0.00, -1.00, 0.13), 0.016; (1.00, 2.00, 3.00), 0.5");
}

}  // namespace
