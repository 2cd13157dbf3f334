/*
 * Follows a label's text from the setter through the layout to the drawn quads. Text, size and
 * layout are read straight after a setter, while tests that read geometry() first let the panels
 * update. Many expected sizes rest on a CJK glyph being as wide as the font size, so three of them
 * at size 20 take 60 units. The tests share one font, loaded before the first of them runs.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "widgetkit/UiTestSupport.h"
#include "widgets/UILabel.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/DynamicFont.h"

namespace {

using widgets::UILabel;
using Overflow = UILabel::Overflow;

class LabelTest : public uitest::UiTest {
 protected:
  // Runs once for the suite; the static pointer keeps the font alive between tests. If the font is
  // not found the pointer is null, which TheDefaultFontLoads reports.
  static void SetUpTestSuite() { font = widgets::kit::DynamicFont::Find("Font/simhei"); }
  // Each label gets a panel of its own, so a test or a table loop can make several that do not
  // share one.
  UILabel* Label(Overflow overflow = Overflow::ResizeFreely, int size = 20) {
    auto* l = MakeWidget<UILabel>(MakePanel(), "label");
    l->SetTrueTypeFont(font);
    l->SetOverflow(overflow);
    l->SetFontSize(size);
    return l;
  }
  // Marks the label as filled, so that hasChanges() shows the next change.
  static void Settle() { widgets::kit::UIPanel::UpdateAll(); }
  static inline std::shared_ptr<widgets::kit::DynamicFont> font;
};

TEST_F(LabelTest, TheDefaultFontLoads) {
  ASSERT_TRUE(font) << "the CJK face behind Font/simhei";
  widgets::kit::GlyphInfo g;
  EXPECT_TRUE(font->GetGlyph(U'字', 20, &g));
  // The bounds are loose on purpose of the check: at size 20 they tell a full-width glyph from an
  // empty or narrow one without fixing the outline of the face.
  EXPECT_GT(g.v1.x - g.v0.x, 10.0f);
  EXPECT_GT(g.advance, 15.0f);
}

TEST_F(LabelTest, BackslashNBecomesALineBreak) {
  UILabel* l = Label();
  // The literal holds four characters, a backslash and an n among them; the setter stores three.
  l->SetText("A\\nB");
  EXPECT_EQ(l->text(), "A\nB");
  EXPECT_EQ(l->text().size(), 3u);
  EXPECT_EQ(l->layout().lineCount(), 2);
  EXPECT_EQ(l->height(), 2 * 20);
  l->spacingY = 4;
  l->SetText("1\\n2\\n3");
  // Spacing goes between lines and not after the last: 3 x 20 + 2 x 4 = 68.
  EXPECT_EQ(l->height(), 3 * 20 + 2 * 4);
}

TEST_F(LabelTest, TheSetterChangesOnlyWhatDiffersFromTheStoredText) {
  struct Case {
    const char* first;
    const char* second;
    bool wantChangedAgain;
  } cases[] = {
      {"A\\nB", "A\\nB", true},  // stored "A\nB" differs from the value
      {"plain", "plain", false},
      {"plain", "other", true},
      {"x", "", true},
  };
  for (const Case& c : cases) {
    UILabel* l = Label();
    l->SetText(c.first);
    Settle();
    ASSERT_FALSE(l->hasChanges());
    l->SetText(c.second);
    EXPECT_EQ(l->hasChanges(), c.wantChangedAgain) << c.first << " then " << c.second;
  }
}

TEST_F(LabelTest, ClearingAnEmptyTextOnlyRefitsTheCollider) {
  // ClampContent leaves the size at 100 x 100; a freely resizing label would follow its text.
  UILabel* l = Label(Overflow::ClampContent);
  auto* box = l->sceneObject()->AddComponent<widgets::kit::BoxCollider>();
  l->autoResizeBoxCollider = true;
  l->SetText("");
  Settle();
  // A size that fitting would not give, so it serves as a marker: it survives only if the collider
  // was left alone.
  box->size = {1, 1, 0};
  l->SetText("");  // equal to the stored text: nothing at all
  EXPECT_EQ(box->size, glm::vec3(1, 1, 0));
  l->SetText(std::nullopt);  // absent: no change, but the collider is fitted again
  EXPECT_FALSE(l->hasChanges());
  EXPECT_EQ(l->text(), "");
  EXPECT_EQ(box->size, glm::vec3(100, 100, 0));
}

TEST_F(LabelTest, LinesWrapAtSpacesOrBetweenCjkCharacters) {
  struct Case {
    const char* text;
    int width;
    int wantLines;
  } cases[] = {
      {"aaa bbb ccc", 1000, 1},    {"aaa bbb ccc", 50, 3},   // each word on its own line
      {"一二三四五六", 1000, 1},   {"一二三四五六", 65, 2},  // three 20-unit glyphs a line
      {"一二三\n四五六", 1000, 2},
  };
  for (const Case& c : cases) {
    UILabel* l = Label(Overflow::ResizeHeight);
    l->SetDimensions(c.width, 20);
    l->SetText(c.text);
    EXPECT_EQ(l->layout().lineCount(), c.wantLines) << c.text << " at width " << c.width;
    for (float w : l->layout().lineWidths) EXPECT_LE(w, c.width) << c.text;
    // ResizeHeight keeps the width it was given and makes the height follow the line count.
    EXPECT_EQ(l->height(), c.wantLines * 20) << c.text;
  }
}

TEST_F(LabelTest, ColourCodesColourTheirTextAndEscapedBracketsPrint) {
  UILabel* l = Label();
  l->SetColor({0, 0, 1, 1});
  l->SetText("[ff0000]红[-]字");
  Settle();
  const auto& glyphs = l->layout().glyphs;
  // The colour codes leave no glyphs, so only the two characters count.
  ASSERT_EQ(glyphs.size(), 2u);
  EXPECT_TRUE(glyphs[0].coded);
  EXPECT_FALSE(glyphs[1].coded);
  const auto& cols = l->geometry().cols;
  // Four corners for each glyph: entries 0 to 3 belong to the first and 4 to 7 to the second.
  ASSERT_EQ(cols.size(), 8u);
  EXPECT_EQ(cols[0], glm::vec4(1, 0, 0, 1));  // the code's red
  EXPECT_EQ(cols[4], glm::vec4(0, 0, 1, 1));  // the label's blue

  std::string escaped = widgets::WidgetText::EscapeSymbols("[ff0000]x[-]");
  // Each opening bracket becomes "[[]", which prints as one bracket; closing brackets stay as they
  // are.
  EXPECT_EQ(escaped, "[[]ff0000]x[[]-]");
  l->SetText(escaped);
  // Eight characters of "[ff0000]", the x and three of "[-]" make 12.
  EXPECT_EQ(l->layout().glyphs.size(), 12u);  // every character shows
  for (const auto& g : l->layout().glyphs) EXPECT_FALSE(g.coded);
}

TEST_F(LabelTest, AResizeFreelyLabelCountsAsAnchoredAndSizesItself) {
  UILabel* l = Label(Overflow::ResizeFreely);
  EXPECT_TRUE(l->isAnchoredHorizontally());
  EXPECT_TRUE(l->isAnchoredVertically());
  l->SetText("字字字");
  EXPECT_EQ(l->width(), 60);
  EXPECT_EQ(l->height(), 20);
  // With ResizeHeight the text decides the height alone, so just the vertical axis counts as
  // anchored.
  UILabel* h = Label(Overflow::ResizeHeight);
  EXPECT_FALSE(h->isAnchoredHorizontally());
  EXPECT_TRUE(h->isAnchoredVertically());
  UILabel* c = Label(Overflow::ClampContent);
  EXPECT_FALSE(c->isAnchoredHorizontally());
  EXPECT_FALSE(c->isAnchoredVertically());
}

TEST_F(LabelTest, ShrinkAndClampKeepTheTextInsideTheRectangle) {
  UILabel* shrink = Label(Overflow::ShrinkContent, 40);
  shrink->SetDimensions(100, 40);
  shrink->SetText("字字字字字");  // 200 wide at 40: fits in two lines of 20 or one of 20
  EXPECT_LE(shrink->printedSize().x, 100);
  EXPECT_LE(shrink->printedSize().y, 40);
  EXPECT_TRUE(shrink->layout().fits);
  // The text shrinks, not the widget: its width stays as set.
  EXPECT_EQ(shrink->width(), 100);

  UILabel* clamp = Label(Overflow::ClampContent, 20);
  clamp->SetDimensions(40, 45);
  clamp->SetText("字字字字字字");  // three lines at width 40; room for two
  // A height of 45 has room for two 20 unit lines. The third is left out, and fits turns false to
  // tell of it.
  EXPECT_EQ(clamp->layout().lineCount(), 2);
  EXPECT_FALSE(clamp->layout().fits);
}

TEST_F(LabelTest, OutlineDrawsFourShiftedCopiesUnderTheText) {
  UILabel* l = Label();
  l->effectStyle = UILabel::Effect::Outline;
  l->effectColor = {0, 0, 0, 1};
  l->effectDistance = {2, 2};
  l->SetText("字");
  Settle();
  const auto& g = l->geometry();
  // Four copies plus the text. The copies come first so that the text is drawn over them, which
  // puts the text's first corner at vertex 4 x 4 = 16 and the last copy's at 3 x 4 = 12.
  ASSERT_EQ(g.quadCount(), 5);
  glm::vec3 mainCorner = g.verts[16];
  EXPECT_EQ(g.verts[0], mainCorner + glm::vec3(2, 2, 0));
  EXPECT_EQ(g.verts[12], mainCorner + glm::vec3(-2, -2, 0));
  EXPECT_EQ(g.cols[0], glm::vec4(0, 0, 0, 1));
  EXPECT_EQ(g.cols[16], glm::vec4(1, 1, 1, 1));
}

TEST_F(LabelTest, ABitmapFontComesBeforeTheDynamicFont) {
  auto atlas = uitest::SolidAtlas("glyphs", 32, {255, 255, 255, 255});
  std::string error;
  auto bitmap = widgets::UIFont::Parse(
      R"({"sprite":"s","size":10,"ascent":8,"glyphs":[{"id":65,"x":0,"y":0,"width":6,"height":8,"offsetX":1,"offsetY":0,"advance":7}]})",
      "bitmap", atlas, &error);
  ASSERT_TRUE(bitmap) << error;
  UILabel* l = Label(Overflow::ResizeFreely, 20);  // twice the font's own size
  l->SetBitmapFont(bitmap);
  l->SetText("AA");
  EXPECT_EQ(l->width(), 28);  // 2 x 7 x 2
  ASSERT_EQ(l->layout().glyphs.size(), 2u);
  EXPECT_EQ(l->layout().glyphs[1].v0.x, 16.0f);  // pen 14 plus offset 2
  // Label() has already set the TrueType font, so the atlas texture here shows that the bitmap
  // font wins.
  EXPECT_EQ(l->mainTexture(), atlas->texture());
}

TEST_F(LabelTest, TextKeepsItsLineLimitAndDecodesOnlyCharacters) {
  auto atlas = uitest::SolidAtlas("glyphs", 32, {255, 255, 255, 255});
  std::string error;
  auto font = widgets::UIFont::Parse(
      R"({"sprite":"s","size":10,"glyphs":[{"id":97,"width":6,"height":8,"advance":7}]})", "f",
      atlas, &error);
  ASSERT_TRUE(font) << error;
  widgets::TextSettings s;
  // The settings take a plain pointer here, so the shared pointer must outlive the Print calls
  // below.
  s.font = font.get();
  s.fontSize = 10;
  s.maxLines = 2;
  widgets::TextLayout layout;
  widgets::WidgetText::Print(U"a\na\n", s, &layout);
  // The text ends in a break and so has an empty third line. Losing that one to the limit does not
  // clear fits, as no character is lost.
  EXPECT_EQ(layout.lineCount(), 2) << "the empty last line has no room";
  EXPECT_TRUE(layout.fits);
  // Zero means no limit, so the empty last line is counted too.
  s.maxLines = 0;
  widgets::WidgetText::Print(U"a\na\n", s, &layout);
  EXPECT_EQ(layout.lineCount(), 3);

  // A surrogate, a code point past U+10FFFF and an overlong "/" are no characters.
  EXPECT_EQ(widgets::WidgetText::Decode("\xed\xa0\x80|\xf4\x90\x80\x80|\xc0\xaf|\xe5\xad\x97"),
            std::u32string(U"\uFFFD|\uFFFD|\uFFFD|字"));
}

TEST_F(LabelTest, WithoutAFontNothingIsProcessed) {
  // Made without Label(), which would set a font.
  auto* l = MakeWidget<UILabel>(MakePanel());
  l->SetOverflow(Overflow::ResizeFreely);
  l->SetText("text");
  EXPECT_TRUE(l->shouldBeProcessed());
  // With no font there is nothing to measure, so even a freely resizing label keeps its starting
  // width of 100.
  EXPECT_EQ(l->width(), 100);
}

TEST_F(LabelTest, AFullFontTextureStartsOverAndLabelsPrintAgain) {
  std::string error;
  std::vector<std::uint8_t> bytes;
  ASSERT_TRUE(widgets::kit::AssetSource::ReadFile(widgets::kit::DynamicFont::kDefaultFontFile,
                                                  &bytes, &error));
  // A separate font, so that filling its texture does not disturb the one the suite shares.
  auto own = widgets::kit::DynamicFont::FromBytes(bytes, "own", &error);
  ASSERT_TRUE(own) << error;
  UILabel* l = Label();
  l->SetTrueTypeFont(own);
  l->SetText("字");
  Settle();
  unsigned before = own->version();
  // Huge glyphs fill the texture within a few dozen characters.
  own->RequestCharactersInTexture(
      U"一二三四五六七八九十百千万亿甲乙丙丁戊己庚辛壬癸子丑寅卯辰巳午未申酉戌亥", 250);
  EXPECT_GT(own->version(), before);
  engine::FrameLoop::RunFrame();  // the label notices and prints again
  widgets::kit::GlyphInfo g;
  ASSERT_TRUE(own->GetGlyph(U'字', 20, &g));
  // Starting over moves the glyphs in the texture. The label's first corner must match the place
  // the font gives now, or it would show the wrong part of the texture.
  EXPECT_EQ(l->geometry().uvs[0], g.uv0);
}

}  // namespace
