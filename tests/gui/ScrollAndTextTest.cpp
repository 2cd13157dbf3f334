/*
 * Checks scrolling through very long lists, the measuring and drawing of rich text, the loading of
 * glyphs and the recovery from a page that throws. The list tests feed the position returned by
 * BeginScroll into the next pass and lay out just the rows that the clipper reports between its
 * Begin and End. Drawing tests register a callback, run frames and then read the trace or the
 * pixels of the screen.
 */
#include <stdexcept>

#include "GuiTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/gui/GuiHost.h"

namespace guitest {
namespace {

using gui::Gui;
using gui::Layout;
using Kind = gui::TraceItem::Kind;

class ScrollAndTextTest : public GuiTest {};

TEST_F(ScrollAndTextTest, ClipperLaysOutOnlyVisibleRowsOfAHundredThousand) {
  constexpr int kRows = 100000;
  glm::vec2 scroll{0, 0};
  Probe([&] {
    Gui::BeginRegion({0, 0, kWidth, kHeight});
    scroll = Layout::BeginScroll(scroll);
    // The range is half open, from first up to but without last. Begin and End stand inside the
    // scroll view because they also reserve the space of the rows that are skipped.
    auto clip = gui::ListClipper::Begin(kRows, 20);
    for (int i = clip.first; i < clip.last; ++i) Layout::Label("row " + std::to_string(i));
    gui::ListClipper::End(clip);
    Layout::EndScroll();
    Gui::EndRegion();
  });
  Frames(2);
  auto rows = Traced(Kind::Label);
  ASSERT_FALSE(rows.empty());
  // About 18 rows of 20 pixels fill the 360 pixel screen; 30 leaves some slack and still fails if
  // rows out of view are laid out.
  EXPECT_LT(rows.size(), 30u);
  EXPECT_EQ(rows.front().text, "row 0");
  // The wheel scrolls the view; the rows in sight follow.
  engine::Input::QueuePointer({100, 100}, false);
  // A negative wheel value scrolls down, which makes scroll.y grow.
  engine::Input::QueueScroll(-3);
  Frames(2);
  EXPECT_GT(scroll.y, 0);
  // A position the caller sets jumps there: the whole range is reserved.
  scroll.y = 20.0f * 50000;
  Frames(2);
  rows = Traced(Kind::Label);
  ASSERT_FALSE(rows.empty());
  EXPECT_LT(rows.size(), 30u);
  int first = std::stoi(rows.front().text.substr(4));
  // The real distance between rows is measured, as it can differ from the 20 given to the clipper.
  // The position is 1000000 pixels: a distance of 20 would put row 50000 first, a distance of 25
  // row 40000.
  EXPECT_NEAR(first, 50000 * 20.0f / (rows[1].rect.y - rows[0].rect.y), 3);
  EXPECT_GT(scroll.y, 20.0f * 40000);
}

// Rows of one to four lines: the clipper finds the rows in view by the sum of the heights before
// them, and every row stands right under the one before it, wherever the view is.
TEST_F(ScrollAndTextTest, ClipperLaysOutOnlyVisibleRowsOfSeveralHeights) {
  constexpr int kRows = 100000;
  auto lines = [](int i) { return i % 4 + 1; };
  std::vector<std::string> texts(kRows);
  for (int i = 0; i < kRows; ++i) {
    texts[i] = "row " + std::to_string(i);
    for (int l = 1; l < lines(i); ++l) texts[i] += "\nmore";
  }
  glm::vec2 scroll{0, 0};
  float line = 0, pad = 0;
  // Height of all rows before row i, without the spacing between rows. For i = 6, one full cycle
  // gives 10 lines and the two rows left give 2 * 3 / 2 = 3, so 13 lines and 6 paddings.
  auto top = [&](int i) {
    // Full cycles of 1+2+3+4 lines, then the rest.
    const long whole = i / 4 * 10L + (i % 4) * (i % 4 + 1) / 2;
    return static_cast<float>(i) * pad + static_cast<float>(whole) * line;
  };
  Probe([&] {
    Gui::BeginRegion({0, 0, kWidth, kHeight});
    const gui::Style& label = Gui::skin().label;
    // A second line adds exactly one line height, and what remains of a one-line label is its
    // padding. Both must be set before Begin, because top reads them by reference; they are 0
    // until the first pass has run.
    line = label.CalcSize("|\n|").y - label.CalcSize("|").y;
    pad = label.CalcSize("|").y - line;
    scroll = Layout::BeginScroll(scroll);
    auto clip = gui::ListClipper::Begin(kRows, std::function<float(int)>(top));
    for (int i = clip.first; i < clip.last; ++i) Layout::Label(texts[i]);
    gui::ListClipper::End(clip);
    Layout::EndScroll();
    Gui::EndRegion();
  });
  Frames(2);
  for (int at : {0, 50001, 77777}) {
    SCOPED_TRACE(at);
    // top leaves out the 4 pixels between rows, so they are added here. For row 50001 that is
    // 125001 lines, 50001 paddings and 200004 pixels of spacing.
    scroll.y = top(at) + 4.0f * static_cast<float>(at);  // the row's own top, spacing included
    Frames(2);
    auto rows = Traced(Kind::Label);
    ASSERT_GE(rows.size(), 2u);
    EXPECT_LT(rows.size(), 40u) << "rows out of view were laid out";
    const int first = std::stoi(rows.front().text.substr(4));
    EXPECT_NEAR(first, at, 1);
    for (std::size_t k = 0; k < rows.size(); ++k) {
      const int i = first + static_cast<int>(k);
      EXPECT_EQ(rows[k].text, texts[i]);
      // The drawn height must equal what top adds for this row; any difference would pile up over
      // thousands of rows and shift the view.
      EXPECT_FLOAT_EQ(rows[k].rect.height, line * lines(i) + pad) << texts[i];
      if (k > 0) {
        EXPECT_FLOAT_EQ(rows[k].rect.y, rows[k - 1].rect.y + rows[k - 1].rect.height + 4);
      }
    }
  }
  // The whole range is reserved: the view goes down to the last row.
  scroll.y = 1e9f;
  Frames(2);
  auto rows = Traced(Kind::Label);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().text, texts[kRows - 1]);
}

TEST_F(ScrollAndTextTest, RichRunsDrawInTheirColours) {
  Probe([] {
    // A copy, so the larger font doesn't leak into the shared skin.
    gui::Style big = Gui::skin().label;
    big.fontSize = 40;
    Gui::Label({10, 10, 300, 50}, "<color=#FF0000>MMM</color><color=#00FF0080>MMM</color>", &big);
    Gui::Label({10, 80, 300, 50}, "<b><color=yellow>MMM</color></b>MMM", &big);
  });
  Frames(2);
  gfx::Image shot = Screen();
  auto red = [](glm::ivec4 p) { return p.r > 200 && p.g < 40 && p.b < 40; };
  // Alpha 80 hex is about half, so full green over the black background comes out near 128, within
  // 60 to 160.
  auto green = [](glm::ivec4 p) {
    return p.g > 60 && p.g < 160 && p.r < 40 && p.b < 40;
  };  // half alpha
  auto yellow = [](glm::ivec4 p) { return p.r > 200 && p.g > 200 && p.b < 40; };
  auto white = [](glm::ivec4 p) { return p.r > 200 && p.g > 200 && p.b > 200; };
  // Measure where the red run ends: green only after it.
  const gui::Rect firstLine{10, 10, 300, 50};
  EXPECT_GT(CountPixels(shot, firstLine, red), 100);
  EXPECT_GT(CountPixels(shot, firstLine, green), 100);
  // Every letter of the first line lies in a coloured run, so the default white must not appear.
  // In the second line it returns after the closing tags.
  EXPECT_EQ(CountPixels(shot, firstLine, white), 0);
  const gui::Rect secondLine{10, 80, 300, 50};
  EXPECT_GT(CountPixels(shot, secondLine, yellow), 100);
  EXPECT_GT(CountPixels(shot, secondLine, white), 100);
}

TEST_F(ScrollAndTextTest, TagsTakeNoSpaceAndBrokenTagsAreText) {
  Frames();
  const gui::Style& label = Gui::skin().label;
  const float plain = label.CalcSize("word").x;
  struct Case {
    const char* text;
    bool sameAsPlain;
  };
  // A tag takes no width when its colour is valid and it is closed in the right order, nested or
  // not. An unknown tag or colour, a stray or mismatched closing tag, and bad hex digits are
  // measured as ordinary text, which must be wider by more than 5 pixels.
  const Case cases[] = {
      {"<b>word</b>", true},
      {"<color=#FF0000>word</color>", true},
      {"<color=#FF000080>word</color>", true},
      {"<color=red>word</color>", true},
      {"<b><color=green>wo</color>rd</b>", true},
      {"<color=#GG0000>word</color>", false},
      {"<i>word</i>", false},
      {"word</b>", false},
      {"<b>word</color>", false},
      {"<color=nocolour>word", false},
  };
  for (const Case& c : cases) {
    const float w = label.CalcSize(c.text).x;
    if (c.sameAsPlain)
      EXPECT_FLOAT_EQ(w, plain) << c.text;
    else
      EXPECT_GT(w, plain + 5) << c.text;
  }
}

TEST_F(ScrollAndTextTest, ChineseGlyphsJoinTheAtlasAndDraw) {
  const std::string text = "日志缓存";
  // Holds only while nothing in this process has drawn the glyph before; without it the check
  // after the frames would prove nothing.
  EXPECT_FALSE(gui::GuiHost::HasGlyph(U'缓'));
  Probe([&] {
    gui::Style big = Gui::skin().label;
    big.fontSize = 30;
    Gui::Label({10, 10, 300, 50}, text, &big);
  });
  Frames(2);
  EXPECT_TRUE(gui::GuiHost::HasGlyph(U'缓'));
  EXPECT_TRUE(gui::GuiHost::HasGlyph(U'志'));
  gfx::Image shot = Screen();
  auto ink = [](glm::ivec4 p) { return p.r > 150; };
  // Four glyphs of 30 pixels: each quarter of the run has ink.
  for (int i = 0; i < 4; ++i)
    EXPECT_GT(CountPixels(shot, {12.f + i * 30, 10, 28, 40}, ink), 20) << "glyph " << i;
}

// Throws with a window, a column and a scroll view still open, so the host has to close all three
// for later drawing to work.
struct Thrower : engine::Component {
  int throwsLeft = 1;
  void OnGui() override {
    Gui::Window(
        5, {0, 0, 200, 200},
        [this](int) {
          Layout::BeginColumn();
          Layout::BeginScroll({0, 0});
          if (throwsLeft > 0) {
            // Counted down before the throw, so the next pass gets through to the label.
            --throwsLeft;
            throw std::runtime_error("page failed");
          }
          Layout::Label("page drawn");
          Layout::EndScroll();
          Layout::EndColumn();
        },
        "thrower");
  }
};

TEST_F(ScrollAndTextTest, AnExceptionEndsThatPassWithOneLineAndTheNextPassDraws) {
  auto* thrower = engine::SceneObject::Create("T")->AddComponent<Thrower>();
  Probe([] { Layout::Label("neighbour"); });
  Frames();  // the Layout pass throws, the Repaint pass draws
  int exceptions = 0;
  for (const LogLine& l : log)
    if (l.type == engine::LogType::Exception) {
      ++exceptions;
      // The one log line has to name both the component's type and the exception's text.
      EXPECT_NE(l.text.find("Thrower"), std::string::npos) << l.text;
      EXPECT_NE(l.text.find("page failed"), std::string::npos) << l.text;
    }
  EXPECT_EQ(exceptions, 1);
  EXPECT_EQ(thrower->throwsLeft, 0);
  EXPECT_NE(Find(Kind::Label, "page drawn"), nullptr);
  EXPECT_NE(Find(Kind::Label, "neighbour"), nullptr);
  // The column and scroll view left open by the throw must not add a message of their own.
  for (const LogLine& l : log) EXPECT_EQ(l.text.find("Recovered"), std::string::npos) << l.text;
}

}  // namespace
}  // namespace guitest
