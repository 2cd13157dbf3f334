#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "widgets/kit/DynamicFont.h"

namespace {

using widgets::kit::DynamicFont;

// A bitmap strike (here a BDF face) renders one bit a texel, eight texels a byte of its rows.
const char kBitmapFont[] = R"(STARTFONT 2.1
FONT -wrenhold-test-medium-r-normal--12-120-75-75-c-90-iso10646-1
SIZE 12 75 75
FONTBOUNDINGBOX 9 4 0 0
STARTPROPERTIES 3
PIXEL_SIZE 12
FONT_ASCENT 10
FONT_DESCENT 2
ENDPROPERTIES
CHARS 1
STARTCHAR A
ENCODING 65
SWIDTH 750 0
DWIDTH 9 0
BBX 9 4 0 0
BITMAP
0880
1400
FF80
8080
ENDCHAR
ENDFONT
)";

TEST(BitmapFont, AGlyphOfABitmapStrikeIsCopiedBitForBit) {
  std::string error;
  auto font = DynamicFont::FromBytes(
      std::vector<std::uint8_t>(std::begin(kBitmapFont), std::end(kBitmapFont) - 1), "bdf", &error);
  ASSERT_TRUE(font) << error;
  widgets::kit::GlyphInfo g;
  ASSERT_TRUE(font->GetGlyph(U'A', 12, &g));
  ASSERT_EQ(g.v1 - g.v0, glm::vec2(9, 4));
  const int x0 = static_cast<int>(std::lround(g.uv0.x * DynamicFont::kTextureSize));
  const int y0 = static_cast<int>(std::lround((1 - g.uv1.y) * DynamicFont::kTextureSize));
  const char* rows[] = {"....#...#", "...#.#...", "#########", "#.......#"};
  for (int y = -1; y <= 4; ++y)
    for (int x = -1; x <= 9; ++x) {
      const bool set = y >= 0 && y < 4 && x >= 0 && x < 9 && rows[y][x] == '#';
      EXPECT_EQ(font->atlas().At(x0 + x, y0 + y)[3], set ? 255 : 0) << "texel " << x << "," << y;
      EXPECT_EQ(font->atlas().At(x0 + x, y0 + y)[0], 255) << "the texture stays white";
    }
}

// A glyph larger than the font's texture is not rendered (this damaged face's outlines span
// tens of thousands of texels: FreeType would fill gigabytes to render them).
TEST(BitmapFont, AGlyphLargerThanTheTextureIsNotRendered) {
  std::ifstream in(std::string(WRENHOLD_FIXTURES) + "/fonts/huge_glyph.ttf", std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty());
  std::string error;
  auto font = DynamicFont::FromBytes(std::move(bytes), "huge", &error);
  ASSERT_TRUE(font) << error;
  rusage before{};
  getrusage(RUSAGE_SELF, &before);
  widgets::kit::GlyphInfo g;
  for (int size : {1, 12, 24, 61})
    for (char32_t c : std::u32string_view(U"Ag 中更\u00e90"))
      if (font->GetGlyph(c, size, &g)) {
        EXPECT_LE(g.v1.x - g.v0.x, DynamicFont::kTextureSize);
      }
  rusage after{};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 64 * 1024) << "peak KiB grew";
}

// A texture of another side (a tool that reads many fonts asks for a small one) places glyphs by
// that side and starts over when it is full, like the player's.
TEST(BitmapFont, ASmallTextureStartsOverWhenFullAndPlacesGlyphsByItsOwnSide) {
  std::ifstream in(DynamicFont::kDefaultFontFile, std::ios::binary);
  std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), {});
  ASSERT_FALSE(bytes.empty()) << DynamicFont::kDefaultFontFile;
  constexpr int kSide = 48;
  std::string error;
  auto font = DynamicFont::FromBytes(std::move(bytes), "small", &error, kSide);
  ASSERT_TRUE(font) << error;
  EXPECT_EQ(font->atlas().width, kSide);
  EXPECT_EQ(font->atlas().height, kSide);
  widgets::kit::GlyphInfo g;
  for (char32_t c : std::u32string_view(U"ABCDEFGH")) {
    ASSERT_TRUE(font->GetGlyph(c, 24, &g)) << static_cast<int>(c);
    EXPECT_NEAR((g.uv1.x - g.uv0.x) * kSide, g.v1.x - g.v0.x, 0.01f) << static_cast<int>(c);
    EXPECT_NEAR((g.uv1.y - g.uv0.y) * kSide, g.v1.y - g.v0.y, 0.01f) << static_cast<int>(c);
    EXPECT_GE(g.uv0.x, 0.0f);
    EXPECT_LE(g.uv1.y, 1.0f);
  }
  // Eight capitals of 24 pixels do not fit in 48 x 48 texels.
  EXPECT_GT(font->version(), 0u);
  EXPECT_LT(font->glyphCount(), 8);
}

}  // namespace
