/*
 * Checks the quality page both ways: that it shows the values of the current level, and that
 * clicking its level grid changes the engine's setting. The fixture listens to the engine's
 * level-changed event and records each call, so a test can tell a real change from a click without
 * effect and see whether the expensive changes were asked for. Clicks go to cell positions worked
 * out from the grid's rectangle in the GUI trace, as the whole grid is one item there.
 */
#include "PageTestSupport.h"
#include "debug/pages/DebugQualityInfomationPanel.h"
#include "platform/device/QualitySettings.h"

namespace {

using device::QualitySettings;
using Kind = gui::TraceItem::Kind;

class QualityPage : public infotest::PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    // Added after the base set-up, so level changes made there are not recorded. The callback
    // captures this fixture, so it has to be removed again before the fixture goes away.
    listener_ = QualitySettings::levelChanged().Add([this](int level, bool expensive) {
      heard.push_back({level, expensive});
    });
  }
  void TearDown() override {
    // The event belongs to the engine and outlives the test, so the listener goes first, while
    // heard still exists.
    QualitySettings::levelChanged().Remove(listener_);
    PageTest::TearDown();
  }
  // Clicks the grid's cell of level `index` (three to a line).
  void ChooseLevel(int index) {
    const gui::TraceItem* grid = Grid();
    ASSERT_NE(grid, nullptr);
    const int count = static_cast<int>(QualitySettings::levels().size());
    // Rounds up, so a last line that is only partly filled still counts: 6 levels give 2 lines and
    // 7 give 3.
    const int lines = (count + 2) / 3;
    Click({grid->rect.x + (index % 3 + 0.5f) * grid->rect.width / 3,
           grid->rect.y + (index / 3 + 0.5f) * grid->rect.height / lines});
  }
  const gui::TraceItem* Grid() const {
    // The first grid drawn is taken, and null is returned when the last pass had none.
    for (const auto& item : gui::Trace::items())
      if (item.kind == Kind::Grid) return &item;
    return nullptr;
  }

  std::vector<std::pair<int, bool>> heard;

 private:
  int listener_ = 0;
};

// Serves both to find the toggle and to click it, so it must match the page's caption letter for
// letter.
constexpr const char* kExpensive = "Apply expensive changes on quality level change.";

TEST_F(QualityPage, FourBoxesWithTheCurrentLevelsValues) {
  Show<RJFramework::DebugQualityInfomationPanel>();
  EXPECT_EQ(Labels().front(), "<b>Quality Level</b>") << "no title line of its own";
  EXPECT_EQ(NotInOrder({"<b>Quality Level</b>",
                        "Current Quality Level:",
                        "<b>Rendering Information</b>",
                        "Active Color Space:",
                        "Desired Color Space:",
                        "Max Queued Frames:",
                        "Pixel Light Count:",
                        "Master Texture Limit:",
                        "Anisotropic Filtering:",
                        "Anti Aliasing:",
                        "Realtime Reflection Probes:",
                        "Billboards Face Camera Position:",
                        "Resolution Scaling Fixed DPI Factor:",
                        "<b>Shadows Information</b>",
                        "Shadow Resolution:",
                        "Shadow Quality:",
                        "Shadow Projection:",
                        "Shadow Distance:",
                        "Shadowmask Mode:",
                        "Shadow Near Plane Offset:",
                        "Shadow Cascades:",
                        "Shadow Cascade 2 Split:",
                        "Shadow Cascade 4 Split:",
                        "<b>Other Information</b>",
                        "VSync Count:",
                        "LOD Bias:",
                        "Maximum LOD Level:",
                        "Particle Raycast Budget:",
                        "Async Upload Time Slice:",
                        "Async Upload Buffer Size:",
                        "Soft Particles:",
                        "Soft Vegetation:"}),
            std::vector<std::string>{});
  EXPECT_EQ(Value("Current Quality Level:"), "Medium");
  EXPECT_EQ(Value("Shadow Quality:"), "HardOnly");
  EXPECT_EQ(Value("Shadow Cascade 4 Split:"), "(0.07, 0.20, 0.47)");
  EXPECT_EQ(Value("Async Upload Time Slice:"), "2 ms");
  EXPECT_EQ(Value("Async Upload Buffer Size:"), "16 MB");
  const gui::TraceItem* grid = Grid();
  ASSERT_NE(grid, nullptr);
  // The trace gives the grid's cells as one text joined by bars, in the order of their indices.
  EXPECT_EQ(grid->text, "Very Low|Low|Medium|High|Very High|Ultra");
  // Counted from zero, so 2 is "Medium", in agreement with the row checked above.
  EXPECT_EQ(grid->selected, 2);
  EXPECT_EQ(grid->style, "toggle");
  const gui::TraceItem* toggle = Find(Kind::Toggle, kExpensive);
  ASSERT_NE(toggle, nullptr);
  EXPECT_FALSE(toggle->on);
}

TEST_F(QualityPage, ChoosingALevelWithAndWithoutTheExpensiveChanges) {
  Show<RJFramework::DebugQualityInfomationPanel>();
  ChooseLevel(2);
  EXPECT_TRUE(heard.empty()) << "the selected level changes nothing";

  ChooseLevel(0);
  // The toggle is still off, so the event carries false.
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0, false}}));
  EXPECT_EQ(Value("Current Quality Level:"), "Very Low");
  EXPECT_EQ(Value("Shadow Distance:"), "15");
  EXPECT_EQ(Grid()->selected, 0);

  ClickButton(kExpensive);
  EXPECT_TRUE(Find(Kind::Toggle, kExpensive)->on);
  // The toggle keeps its state between choices, so this change carries true. The list is not
  // cleared, and the comparison below therefore holds both changes in order.
  ChooseLevel(5);
  EXPECT_EQ(heard, (std::vector<std::pair<int, bool>>{{0, false}, {5, true}}));
  EXPECT_EQ(Value("Anti Aliasing:"), "4");
  EXPECT_EQ(QualitySettings::GetQualityLevel(), 5) << "engine state: it outlives the page";
}

}  // namespace
