// The console page drawn by real GUI passes: rows, counts, selection, copy, focus, long lists.

#include <algorithm>

#include "ConsoleTestSupport.h"

namespace consoletest {
namespace {

using engine::EngineLog;
using gui::TraceItem;
using Kind = gui::TraceItem::Kind;

// Equal entries need equal traces: a script error carries its own, whoever logs it.
constexpr std::string_view kTraceback = "\nstack traceback:\n\t[C]: in ?";
const std::string kScriptError = "e" + std::string(kTraceback);

// Rows carry their colour as markup in the text, so an expected row has to be wrapped the same way
// before it can be compared or found.
std::string Red(const std::string& text) {
  return "<color=#FF0000>" + text + "</color>";
}
std::string Yellow(const std::string& text) {
  return "<color=#FFFF00>" + text + "</color>";
}
std::string White(const std::string& text) {
  return "<color=#FFFFFF>" + text + "</color>";
}

class ConsolePageTest : public ConsoleTest {};

TEST_F(ConsolePageTest, ANewPageListsOnlyTheErrorGroupCollapsed) {
  EngineLog::Info("i");
  EngineLog::Warning("w");
  EngineLog::Error(kScriptError);
  EngineLog::Error(kScriptError);
  EngineLog::Assert(false, "a");
  EngineLog::Exception("x");
  Frames(2);

  EXPECT_EQ(RowTexts(), (std::vector<std::string>{Red("e"), Red("a"), Red("x")}));
  struct Toggle {
    const char* caption;
    bool on;
  };
  // The captions count entries, not rows, and count them even while their filter is off: the two
  // "e", "a" and "x" make 4 errors over three rows.
  for (Toggle t : {Toggle{"Collapse", true}, Toggle{"Info Filter(1)", false},
                   Toggle{"Warning Filter(1)", false}, Toggle{"Error Filter(4)", true}}) {
    const TraceItem* item = Find(Kind::Toggle, t.caption);
    ASSERT_NE(item, nullptr) << t.caption;
    EXPECT_EQ(item->on, t.on) << t.caption;
    EXPECT_EQ(item->style, "button") << t.caption;
    EXPECT_FLOAT_EQ(item->rect.height, RJFramework::DebugConsolePanel::TOOLBAR_HEIGHT);
  }

  ClickOn(Kind::Toggle, "Info Filter(1)");
  ClickOn(Kind::Toggle, "Warning Filter(1)");
  // Rows stand in the order of logging, so the info and the warning appear above the errors when
  // their filters are turned on.
  EXPECT_EQ(RowTexts(),
            (std::vector<std::string>{White("i"), Yellow("w"), Red("e"), Red("a"), Red("x")}));
}

TEST_F(ConsolePageTest, EqualEntriesCollapseIntoOneCountedRowOfTheirType) {
  // The warning filter starts off, and without it the warning below would have no row. The caption
  // has to match exactly, and the count is still 0 here.
  ClickOn(Kind::Toggle, "Warning Filter(0)");
  const std::string same = "same" + std::string(kTraceback);
  EngineLog::Error(same);
  EngineLog::Error(same);
  Frames();
  // Has to be added to the row that already stands, raising its count from 2 to 3.
  EngineLog::Error(same);  // arrives after the rows were built
  // Same message and trace but another type, so it must not join the error's row.
  EngineLog::Warning(same);
  Frames();

  auto rows = Rows();
  ASSERT_EQ(RowTexts(), (std::vector<std::string>{Red("same"), Yellow("same")}));
  auto counts = Counts();
  ASSERT_EQ(counts.size(), 1u) << "a single warning shows no count";
  EXPECT_EQ(counts[0].text, "3");
  // At the right end of the error's row, as high as it.
  EXPECT_NEAR(counts[0].rect.x + counts[0].rect.width, rows[0].rect.x + rows[0].rect.width, 1);
  EXPECT_NEAR(counts[0].rect.y, rows[0].rect.y, 1);
  EXPECT_NEAR(counts[0].rect.height, rows[0].rect.height, 1);

  ClickOn(Kind::Toggle, "Collapse");
  // Uncollapsed, the three errors and the warning have a row each, and the count labels go away.
  EXPECT_EQ(RowTexts(),
            (std::vector<std::string>{Red("same"), Red("same"), Red("same"), Yellow("same")}));
  EXPECT_TRUE(Counts().empty());
}

TEST_F(ConsolePageTest, SelectingShowsTheTraceAndCopyPutsMessageAndTraceOnTheClipboard) {
  struct Case {
    const char* logged;
    bool warning;
    std::string row, trace, copied;
  };
  // The copied text is the message, a blank line and the trace. With an empty trace the separator
  // stays, giving "no trace" and two line feeds. That case is a warning because an error without a
  // traceback would carry the engine's own trace.
  const Case cases[] = {
      {"boom\nstack traceback:\n\t[C]: in ?", false, Red("boom"), "stack traceback:\n\t[C]: in ?",
       "boom\n\nstack traceback:\n\t[C]: in ?"},
      {"no trace", true, Yellow("no trace"), "", "no trace\n\n"},
  };
  ClickOn(Kind::Toggle, "Warning Filter(0)");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.logged);
    // Also drops the selection of the previous case, which the check for a missing COPY button
    // below relies on.
    panel().Clear();
    if (c.warning)
      EngineLog::Warning(c.logged);
    else
      EngineLog::Error(c.logged);
    Frames();
    EXPECT_EQ(Find(Kind::Button, "COPY"), nullptr) << "nothing selected yet";
    ClickOn(Kind::Button, c.row);

    const TraceItem* copy = Find(Kind::Button, "COPY");
    ASSERT_NE(copy, nullptr);
    EXPECT_FLOAT_EQ(copy->rect.width, RJFramework::DebugConsolePanel::COPY_WIDTH);
    EXPECT_FLOAT_EQ(copy->rect.height, RJFramework::DebugConsolePanel::COPY_HEIGHT);
    EXPECT_NE(Find(Kind::Label, c.row), nullptr) << "the caption beside COPY";
    if (!c.trace.empty()) {
      EXPECT_NE(Find(Kind::Label, c.trace), nullptr);
    }
    Click(Center(*copy));
    EXPECT_EQ(gui::Clipboard::Get(), c.copied);
  }
}

TEST_F(ConsolePageTest, TheSelectedRowIsDrawnOnGrey) {
  EngineLog::Error("first");
  EngineLog::Error("second");
  Frames(2);
  // Accepts a pixel of middle brightness whose three channels lie within 8 of each other: (128,
  // 128, 128) passes, while the red of the text (255, 0, 0) fails.
  auto grey = [](glm::ivec4 p) {
    return p.r > 90 && p.r < 170 && std::abs(p.r - p.g) < 8 && std::abs(p.r - p.b) < 8;
  };
  ClickOn(Kind::Button, Red("second"));
  Frames();
  auto rows = Rows();
  ASSERT_EQ(rows.size(), 2u);
  gfx::Image shot = Screen();
  // At scale 1 a unit of the rect is one pixel, so this is the row's pixel count. The text covers
  // part of the background, so over half of the row must be grey, while the unselected row has to
  // stay under a twentieth.
  const int area = static_cast<int>(rows[1].rect.width * rows[1].rect.height);
  EXPECT_GT(guitest::CountPixels(shot, rows[1].rect, grey), area / 2);
  EXPECT_LT(guitest::CountPixels(shot, rows[0].rect, grey), area / 20);
}

TEST_F(ConsolePageTest, ClearAllEmptiesListSelectionAndCounters) {
  EngineLog::Error("e");
  EngineLog::Warning("w");
  Frames(2);
  ClickOn(Kind::Button, Red("e"));
  ASSERT_NE(Find(Kind::Button, "COPY"), nullptr);

  ClickOn(Kind::Button, "Clear All");
  Frames();
  EXPECT_TRUE(Rows().empty());
  // The selected entry is gone with the list, so the detail area with its button must go too.
  EXPECT_EQ(Find(Kind::Button, "COPY"), nullptr);
  for (const char* caption : {"Info Filter(0)", "Warning Filter(0)", "Error Filter(0)"})
    EXPECT_NE(Find(Kind::Toggle, caption), nullptr) << caption;
  EXPECT_EQ(panel().errorCount() + panel().warningCount(), 0);
}

TEST_F(ConsolePageTest, ReturnMovesTheFocusIntoTheCommandFieldAndThenEntersIt) {
  // The test depends on starting without focus; otherwise the first Return would enter the command
  // instead of moving into the field.
  ASSERT_NE(focused_, RJFramework::DebugConsolePanel::INPUT_NAME);
  Key(engine::KeyCode::Return);
  Frames();
  EXPECT_EQ(focused_, RJFramework::DebugConsolePanel::INPUT_NAME);

  Type("print(1)");
  Frames();
  auto fields = Traced(Kind::TextArea);
  ASSERT_EQ(fields.size(), 1u);
  EXPECT_EQ(fields[0].text, "print(1)");

  Key(engine::KeyCode::Return);
  Frames();
  EXPECT_EQ(Traced(Kind::TextArea)[0].text, "") << "entered and emptied";
  // Entering also gives up the focus, so another Return would move into the field again.
  EXPECT_EQ(focused_, "");
}

// Without an interpreter a command changes nothing the page shows: no row, no count, even for
// a chunk that would print or raise an error.
TEST_F(ConsolePageTest, AnEnteredCommandRunsNothing) {
  // Shows infos as well, so that a line printed by a command could not hide behind the filter.
  ClickOn(Kind::Toggle, "Info Filter(0)");
  EngineLog::Error("before");
  Frames();
  const auto before = RowTexts();
  for (const char* chunk : {"print('x')", "error('boom')"}) {
    Click(Center(Traced(Kind::TextArea).at(0)));
    Type(chunk);
    Frames();
    ClickOn(Kind::Button, "Enter");
    EXPECT_EQ(RowTexts(), before) << chunk;
  }
  // The counters are checked besides the rows: still no info and the one error logged above.
  EXPECT_NE(Find(Kind::Toggle, "Info Filter(0)"), nullptr);
  EXPECT_NE(Find(Kind::Toggle, "Error Filter(1)"), nullptr);
}

TEST_F(ConsolePageTest, EnterButtonEmptiesTheCommandField) {
  Click(Center(Traced(Kind::TextArea).at(0)));
  Type("x = 1");
  Frames();
  // Makes sure that the text arrived; otherwise the final check for an empty field would pass
  // without proving anything.
  ASSERT_EQ(Traced(Kind::TextArea).at(0).text, "x = 1");
  const TraceItem* enter = Find(Kind::Button, "Enter");
  ASSERT_NE(enter, nullptr);
  EXPECT_FLOAT_EQ(enter->rect.width, RJFramework::DebugConsolePanel::ENTER_WIDTH);
  ClickOn(Kind::Button, "Enter");
  EXPECT_EQ(Traced(Kind::TextArea).at(0).text, "");
}

TEST_F(ConsolePageTest, AHundredThousandEntriesLayOutOnlyTheRowsInView) {
  ClickOn(Kind::Toggle, "Info Filter(0)");
  constexpr int kEntries = 100000;
  std::string text;
  for (int n = 0; n < kEntries; ++n) {
    // The remainder is taken by 99998, so n = 99998 gives "entry 0" again and n = 99999 gives
    // "entry 1". That leaves 99998 different texts, the first two of them counted twice.
    text = "entry " + std::to_string(n % (kEntries - 2));  // the first two come back at the end
    EngineLog::Info(text);
  }
  Frames(2);

  auto rows = Rows();
  ASSERT_FALSE(rows.empty());
  // A loose bound: it need not match the exact number of rows that fit, only tell them apart from
  // a layout of all 99998.
  EXPECT_LT(rows.size(), 100u) << "rows out of view were laid out";
  EXPECT_EQ(rows[0].text, White("entry 0"));
  EXPECT_EQ(rows[1].text, White("entry 1"));
  auto counts = Counts();
  ASSERT_GE(counts.size(), 2u);
  EXPECT_EQ(counts[0].text, "2");
  EXPECT_EQ(counts[1].text, "2");
  // The caption gives the 100000 entries, not the 99998 collapsed rows.
  const TraceItem* toggle = Find(Kind::Toggle, "Info Filter(100000)");
  ASSERT_NE(toggle, nullptr);
  EXPECT_TRUE(toggle->on);
}

// A message of several lines shows whole in its row, which is as tall as its lines, and a click
// anywhere on it selects it.
TEST_F(ConsolePageTest, ARowShowsItsWholeMessageAsTallAsItsLines) {
  EngineLog::Error("one");
  EngineLog::Error("读取失败\n第二行\nthird line");
  EngineLog::Error("after");
  Frames(2);
  const auto rows = Rows();
  ASSERT_EQ(RowTexts(), (std::vector<std::string>{Red("one"), Red("读取失败\n第二行\nthird line"),
                                                  Red("after")}));
  // The gap between the bottom of the tall row and the top of the next one.
  const float line = rows[2].rect.y - rows[1].rect.y - rows[1].rect.height;  // the spacing
  // Three lines need not be exactly three times as tall as a one-line row, so the bound is 2.5
  // times that height less the gap. A row cut to two lines would fall short.
  EXPECT_GT(rows[1].rect.height, 2.5f * rows[0].rect.height - line);
  EXPECT_FLOAT_EQ(rows[2].rect.y, rows[1].rect.y + rows[1].rect.height + line);
  // The third line of the message lies on the row.
  Click({rows[1].rect.x + 20, rows[1].rect.y + rows[1].rect.height - 4});
  Frames();
  EXPECT_EQ(Find(Kind::Label, Red("读取失败\n第二行\nthird line")) != nullptr, true)
      << "the detail area shows the selected message";
}

// A long session of messages of one to five lines: only the rows in view are laid out, and the
// rows stand one under the other.
TEST_F(ConsolePageTest, AHundredThousandEntriesOfMixedHeightsLayOutOnlyTheRowsInView) {
  constexpr int kEntries = 100000;
  for (int n = 0; n < kEntries; ++n) {
    std::string text = "entry " + std::to_string(n);
    // Adds n % 5 lines: "entry 0" has one line, "entry 4" has five and "entry 5" has one again.
    for (int l = 0; l < n % 5; ++l) text += "\n  at line " + std::to_string(l);
    EngineLog::Error(text);
  }
  Frames(2);
  const auto rows = Rows();
  ASSERT_GE(rows.size(), 2u);
  EXPECT_LT(rows.size(), 60u) << "rows out of view were laid out";
  EXPECT_EQ(rows[0].text, Red("entry 0"));
  // The colour tag has 15 characters and "entry 4" has 7, so 22 characters compare the start of
  // the row up to the first line feed and leave the added lines out.
  EXPECT_EQ(rows[4].text.substr(0, 22), Red("entry 4\n").substr(0, 22));
  // Heights differ from row to row, so each top is compared with the bottom of the row before it,
  // with half a unit allowed for rounding.
  for (std::size_t k = 1; k < rows.size(); ++k)
    EXPECT_GT(rows[k].rect.y, rows[k - 1].rect.y + rows[k - 1].rect.height - 0.5f)
        << "row " << k << " overlaps the one before";
}

}  // namespace
}  // namespace consoletest
