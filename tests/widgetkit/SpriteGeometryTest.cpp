/*
 * Checks the quads and texture coordinates of sprites as numbers, without drawing a pixel. A test
 * sets up a sprite on a new panel, lets UIPanel::UpdateAll fill its geometry and compares the
 * result with values worked out by hand. Most sprites have their pivot at the bottom left, so that
 * their edges start at 0. The atlas test at the end only parses descriptions and needs no scene.
 */
#include <gtest/gtest.h>

#include <set>

#include "UiTestSupport.h"
#include "widgets/UISprite.h"

namespace {

using widgets::UISprite;

class SpriteGeometryTest : public uitest::UiTest {
 protected:
  UISprite* Sliced(int w, int h) {
    auto* s = MakeWidget<UISprite>(MakePanel());
    s->SetAtlas(uitest::SolidAtlas("sliced", 32, {255, 255, 255, 255}, /*border=*/8));
    s->SetSpriteName("s");
    s->SetType(UISprite::Type::Sliced);
    s->mPivot = UISprite::Pivot::BottomLeft;
    s->SetDimensions(w, h);
    // The geometry is filled here, so a caller that changes the sprite afterwards must update
    // again before reading it.
    widgets::kit::UIPanel::UpdateAll();
    return s;
  }
  // The distinct x (or y) edges of the quads.
  static std::set<float> Edges(const widgets::kit::UIGeometry& g, int axis) {
    std::set<float> out;
    // Only exactly equal floats fall together, so neighbouring quads must share their edge to the
    // last bit or an extra entry appears.
    for (const auto& v : g.verts) out.insert(v[axis]);
    return out;
  }
};

TEST_F(SpriteGeometryTest, SlicedBordersKeepTheirSizeAtAnySize) {
  struct Case {
    int w, h, wantQuads;
  } cases[] = {{32, 32, 9}, {100, 40, 9}, {17, 300, 9}, {500, 16, 6}};  // 16 high: no middle row
  for (const Case& c : cases) {
    UISprite* s = Sliced(c.w, c.h);
    const auto& g = s->geometry();
    EXPECT_EQ(g.quadCount(), c.wantQuads) << c.w << "x" << c.h;
    std::set<float> xs = Edges(g, 0), ys = Edges(g, 1);
    // At height 16 the inner edges 8 and 16 - 8 coincide and the set holds just 0, 8 and 16. That
    // leaves two rows of three quads, 6 in all.
    std::set<float> wantX{0.0f, 8.0f, c.w - 8.0f, float(c.w)},
        wantY{0.0f, 8.0f, c.h - 8.0f, float(c.h)};
    EXPECT_EQ(xs, wantX) << c.w << "x" << c.h;
    EXPECT_EQ(ys, wantY) << c.w << "x" << c.h;
    // The corner quads show the corners of the sprite: UVs 0..0.25 and 0.75..1.
    std::set<float> us;
    for (const auto& uv : g.uvs) us.insert(uv.x);
    // Borders of 8 in a 32 texel sprite: 8 / 32 = 0.25 and 24 / 32 = 0.75, whatever the widget's
    // size.
    EXPECT_EQ(us, (std::set<float>{0.0f, 0.25f, 0.75f, 1.0f})) << c.w << "x" << c.h;
  }
}

TEST_F(SpriteGeometryTest, ASlicedSpriteIsNotSmallerThanItsBorders) {
  UISprite* s = Sliced(40, 40);
  EXPECT_EQ(s->minWidth(), 16);
  // SetWidth holds to the minimum of 8 + 8 = 16, unlike SetDimensions below.
  s->SetWidth(4);
  EXPECT_EQ(s->width(), 16);
  // Made smaller directly, the borders shrink together.
  s->SetDimensions(8, 40);
  widgets::kit::UIPanel::UpdateAll();
  // The borders want 16 units but get 8, so each is halved to 4. They meet in the middle and no
  // centre column is left.
  EXPECT_EQ(Edges(s->geometry(), 0), (std::set<float>{0.0f, 4.0f, 8.0f}));
}

TEST_F(SpriteGeometryTest, DrawRegionCropsASimpleSpriteAndItsPicture) {
  auto* s = MakeWidget<UISprite>(MakePanel());
  s->SetAtlas(uitest::SolidAtlas("simple", 16, {255, 255, 255, 255}));
  s->SetSpriteName("s");
  s->mPivot = UISprite::Pivot::BottomLeft;
  s->SetDimensions(100, 20);
  s->drawRegion = {0, 0, 0.5f, 1};
  // drawRegion is a plain field, so the sprite has to be told that its geometry is out of date.
  s->MarkAsChanged();
  widgets::kit::UIPanel::UpdateAll();
  const auto& g = s->geometry();
  ASSERT_EQ(g.quadCount(), 1);
  // Half of the 100 unit width remains, and u stops at 0.5 too, so the picture is cut off rather
  // than squeezed.
  EXPECT_EQ(g.verts[2], glm::vec3(50, 20, 0));
  EXPECT_EQ(g.uvs[2], glm::vec2(0.5f, 1.0f));
}

TEST_F(SpriteGeometryTest, MakePixelPerfectTakesTheSpriteSize) {
  auto* s = MakeWidget<UISprite>(MakePanel());
  s->SetAtlas(uitest::SolidAtlas("pp", 24, {255, 255, 255, 255}));
  s->SetSpriteName("s");
  s->transform().SetLocalPosition({3.4f, 7.6f, 0});
  s->MakePixelPerfect();
  EXPECT_EQ(s->width(), 24);
  EXPECT_EQ(s->height(), 24);
  // The position is rounded to the nearest whole unit: 3.4 becomes 3 and 7.6 becomes 8.
  EXPECT_EQ(s->transform().localPosition(), glm::vec3(3, 8, 0));
}

TEST_F(SpriteGeometryTest, AnUnknownSpriteDrawsNothing) {
  auto* s = MakeWidget<UISprite>(MakePanel());
  s->SetAtlas(uitest::SolidAtlas("x", 8, {255, 255, 255, 255}));
  s->SetSpriteName("missing");
  widgets::kit::UIPanel::UpdateAll();
  EXPECT_EQ(s->geometry().quadCount(), 0);
}

TEST(UIAtlasTest, DescriptionErrorsNameTheAtlas) {
  struct Case {
    const char* json;
    const char* wantInError;
  } cases[] = {
      {"[1]", "not a JSON object"},
      {R"({"width":8,"height":8})", "no \"sprites\""},
      {R"({"width":8,"height":8,"sprites":[{"name":"a","x":4,"y":0,"width":8,"height":8}]})",
       "'a' lies outside"},
      {R"({"sprites":[]})", "no image size"},
  };
  for (const Case& c : cases) {
    std::string error;
    // The image passed is empty, so it cannot supply a size the description lacks. In the third
    // case the sprite ends at 4 + 8 = 12, past the width of 8.
    EXPECT_FALSE(widgets::UIAtlas::Parse(c.json, "atlas/x", {}, &error)) << c.json;
    EXPECT_NE(error.find("atlas/x"), std::string::npos) << error;
    EXPECT_NE(error.find(c.wantInError), std::string::npos) << error;
  }
}

}  // namespace
