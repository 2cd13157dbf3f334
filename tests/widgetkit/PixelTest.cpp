/*
 * Draws small scenes through the interface camera and judges them by the pixels read back. A test
 * puts widgets under panels and calls Render, which updates the scene, draws it and returns the
 * screen as an image. At then looks up a pixel by its interface coordinates, so expectations can
 * be written in the same units as the layout. Almost pure colours on a blue ground keep sprites,
 * strokes, outlines and background easy to tell apart.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "UiTestSupport.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Pipeline.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIRoot.h"

namespace {

using widgets::UILabel;
using widgets::UISprite;

// A 64x64 screen showing 64 interface units, cleared to blue: one unit is one pixel and the
// interface origin is the screen's centre.
class PixelTest : public uitest::UiTest {
 protected:
  PixelTest() : UiTest(true) {}
  void SetUp() override {
    UiTest::SetUp();
    root = widgets::kit::UIRoot::CreateHierarchy("UI Root", kScreen)->sceneObject();
    camera = root->transform().Find("Camera")->sceneObject()->GetComponent<gfx::Camera>();
    camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0, 0, 1, 1});
  }
  gfx::Image Render() {
    // The frame must come first: it brings the panels' draw calls up to date, and the camera then
    // draws those.
    engine::FrameLoop::RunFrame();
    gfx::RenderCameras({&camera, 1});
    return gfx::Device::ReadScreen();
  }
  // Read-back pixel at interface point (x, y).
  static glm::ivec4 At(const gfx::Image& img, int x, int y) {
    // Image rows run downwards while interface y runs upwards, hence the flip. With 64 pixels, (0,
    // 0) is column 32, row 31, and (-32, -32) is column 0, row 63. Both coordinates must stay
    // within -32 to 31.
    const std::uint8_t* p = img.At(x + kScreen / 2, kScreen / 2 - 1 - y);
    return {p[0], p[1], p[2], p[3]};
  }
  // Leaves a few steps of tolerance per channel for rounding on the way to the screen and back.
  static bool IsBackground(glm::ivec4 c) { return c.r < 8 && c.g < 8 && c.b > 247; }
  engine::SceneObject* Panel(int depth) {
    auto* p = engine::SceneObject::Create("panel" + std::to_string(depth), root);
    p->AddComponent<widgets::kit::UIPanel>()->SetDepth(depth);
    return p;
  }
  engine::SceneObject* root = nullptr;
  gfx::Camera* camera = nullptr;
};

TEST_F(PixelTest, AChineseLabelWithOutlineDrawsOnlyWhereItsGlyphsAre) {
  auto* label = MakeWidget<UILabel>(Panel(0), "label");
  label->SetTrueTypeFont(widgets::kit::DynamicFont::Find("Font/simhei"));
  // The box follows the text, so width() and height() below can be compared with the glyph quads.
  label->SetOverflow(UILabel::Overflow::ResizeFreely);
  label->SetFontSize(24);
  label->effectStyle = UILabel::Effect::Outline;
  label->effectColor = {1, 0, 0, 1};
  label->SetText("字");
  gfx::Image img = Render();
  // Where the glyph quads are (outline copies included): the label sits at the origin.
  glm::vec2 qlo(1e9f), qhi(-1e9f);
  for (const auto& v : label->geometry().verts) {
    qlo = glm::min(qlo, glm::vec2(v));
    qhi = glm::max(qhi, glm::vec2(v));
  }
  // The bounds start inverted at 1e9 and -1e9, so a label without vertices leaves them that way
  // and stops the test here.
  ASSERT_LT(qlo.x, qhi.x);
  // The quads sit on the label's box (glyphs may overshoot it by a unit or two).
  EXPECT_NEAR(qlo.x, -label->width() / 2.0f, 3.0f);
  EXPECT_NEAR(qhi.y, label->height() / 2.0f, 3.0f);
  // Rounded outwards, so a pixel that a quad covers only in part still counts as inside.
  glm::ivec2 lo(glm::floor(qlo)), hi(glm::ceil(qhi));
  int white = 0, red = 0, outside = 0;
  for (int y = -32; y < 32; ++y)
    for (int x = -32; x < 32; ++x) {
      glm::ivec4 c = At(img, x, y);
      bool inside = x >= lo.x && x < hi.x && y >= lo.y && y < hi.y;
      // A stray texel, such as a piece of a neighbouring glyph, would show up as a pixel outside
      // the quads that is not background.
      if (!inside && !IsBackground(c)) ++outside;
      if (inside && c.r > 200 && c.g > 200 && c.b > 200) ++white;
      if (inside && c.r > 200 && c.g < 60 && c.b < 60) ++red;
    }
  EXPECT_EQ(outside, 0);
  EXPECT_GT(white, 30) << "the glyph's strokes";
  EXPECT_GT(red, 30) << "the outline around them";

  // New glyphs later reach the texture too (only their region is uploaded).
  label->effectStyle = UILabel::Effect::None;
  label->SetText("田");
  img = Render();
  int strokes = 0;
  // A square of 24 by 24 pixels around the origin, the size of the font.
  for (int y = -12; y < 12; ++y)
    for (int x = -12; x < 12; ++x)
      if (glm::ivec4 c = At(img, x, y); c.r > 200 && c.g > 200) ++strokes;
  EXPECT_GT(strokes, 40);
}

TEST_F(PixelTest, SlicedCornersStayAtAnySize) {
  // 12x12 sprite with 4-pixel borders: red corners, green edges, white centre.
  gfx::Image image(12, 12);
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 12; ++x) {
      // Texels 0 to 3 and 8 to 11 are border on each axis. Texel (2, 9) is border on both and so a
      // corner, (2, 6) on one and so an edge.
      bool bx = x < 4 || x >= 8, by = y < 4 || y >= 8;
      glm::u8vec4 c = bx && by   ? glm::u8vec4(255, 0, 0, 255)
                      : bx || by ? glm::u8vec4(0, 255, 0, 255)
                                 : glm::u8vec4(255, 255, 255, 255);
      std::copy(&c[0], &c[0] + 4, image.At(x, y));
    }
  std::string error;
  // The description gives no image size, so it has to come from the image passed along.
  auto atlas = widgets::UIAtlas::Parse(
      R"({"name":"nine","sprites":[{"name":"s","x":0,"y":0,"width":12,"height":12,"border":[4,4,4,4]}]})",
      "nine", image, &error);
  ASSERT_TRUE(atlas) << error;
  auto* s = MakeWidget<UISprite>(Panel(0));
  s->SetAtlas(atlas);
  s->SetSpriteName("s");
  s->SetType(UISprite::Type::Sliced);
  s->mPivot = UISprite::Pivot::BottomLeft;
  // With the pivot at the bottom left the sprite grows up and right from (-30, -30). The largest,
  // 60, ends at 30 and leaves two pixels of background for the last check.
  s->transform().SetLocalPosition({-30, -30, 0});
  // The same sprite is resized each time, so the later sizes also show that its old quads are
  // replaced.
  for (glm::ivec2 size : {glm::ivec2(12, 12), glm::ivec2(40, 24), glm::ivec2(60, 60)}) {
    s->SetDimensions(size.x, size.y);
    gfx::Image img = Render();
    // Takes coordinates from the sprite's own lower left corner, so px(0, 0) is its first pixel.
    auto px = [&](int x, int y) { return At(img, -30 + x, -30 + y); };
    std::string what = std::to_string(size.x) + "x" + std::to_string(size.y);
    // Each corner is red over its whole 4x4 square, and green just past it.
    for (glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(size.x - 4, 0),
                              glm::ivec2(0, size.y - 4), glm::ivec2(size.x - 4, size.y - 4)})
      for (int dy = 0; dy < 4; ++dy)
        for (int dx = 0; dx < 4; ++dx)
          EXPECT_EQ(px(corner.x + dx, corner.y + dy), glm::ivec4(255, 0, 0, 255))
              << what << " corner " << corner.x << "," << corner.y;
    if (size.x > 12) {
      EXPECT_EQ(px(size.x / 2, 1), glm::ivec4(0, 255, 0, 255)) << what;
    }
    EXPECT_EQ(px(size.x / 2, size.y / 2), glm::ivec4(255, 255, 255, 255)) << what;
    // The first pixel diagonally past the top right corner: the sprite must not spill over its
    // size.
    EXPECT_TRUE(IsBackground(px(size.x, size.y))) << what;
  }
}

TEST_F(PixelTest, TheDeeperPanelIsOnTop) {
  auto red = uitest::SolidAtlas("red", 4, {255, 0, 0, 255});
  auto green = uitest::SolidAtlas("green", 4, {0, 255, 0, 255});
  auto square = [&](engine::SceneObject* panel, std::shared_ptr<widgets::UIAtlas> atlas, float x) {
    auto* s = MakeWidget<UISprite>(panel);
    s->SetAtlas(atlas);
    s->SetSpriteName("s");
    s->SetDimensions(20, 20);
    s->SetDepth(50);  // widget depth never beats panel depth
    s->transform().SetLocalPosition({x, 0, 0});
  };
  auto* a = Panel(2);
  auto* b = Panel(1);
  // Red covers x from -15 to 5 and green from -5 to 15. They overlap around 0, while -12 shows
  // only red and 12 only green.
  square(a, red, -5);
  square(b, green, 5);
  b->GetComponent<widgets::kit::UIPanel>()->SetDepth(1);
  a->GetComponent<widgets::kit::UIPanel>()->SetDepth(2);
  EXPECT_EQ(At(Render(), 0, 0), glm::ivec4(255, 0, 0, 255));
  // Depth 0 is now below the other panel's 1, so green wins the overlap, though the red sprite
  // must still show beside it.
  a->GetComponent<widgets::kit::UIPanel>()->SetDepth(0);
  gfx::Image img = Render();
  EXPECT_EQ(At(img, 0, 0), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(At(img, -12, 0), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(At(img, 12, 0), glm::ivec4(0, 255, 0, 255));
}

}  // namespace
