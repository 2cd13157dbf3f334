// A font file from a package (TTF/TTC, or any face FreeType reads), by the dynamic font over
// the real FreeType: glyphs rasterised into its texture at a few sizes. A glyph it gives lies
// inside the texture and its quad has the size of its texels; metrics span the font size.
#include <cmath>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/engine/EngineLog.h"
#include "widgets/kit/DynamicFont.h"

namespace {

using widgets::kit::DynamicFont;
using widgets::kit::GlyphInfo;

constexpr char32_t kCharacters[] = {U'A',      U'g', U' ',    U'中',   U'更',
                                    U'\u00e9', U'0', 0x1F600, 0x10FFFF};
constexpr int kSizes[] = {1, 12, 24, 61};
// A small texture: the player's (kTextureSize) would be a 4 MiB image made and cleared for
// each input. Its glyphs of the largest size fill it in a few, so starting over is reached too.
constexpr int kTextureSide = 128;

bool Finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

void RequireGlyph(const GlyphInfo& g, int textureSide) {
  fuzz::Require(
      Finite(g.v0) && Finite(g.v1) && Finite(g.uv0) && Finite(g.uv1) && std::isfinite(g.advance),
      "a glyph's numbers are finite");
  fuzz::Require(g.uv0.x >= 0 && g.uv0.y >= 0 && g.uv1.x <= 1 && g.uv1.y <= 1 &&
                    g.uv0.x <= g.uv1.x && g.uv0.y <= g.uv1.y,
                "a glyph lies inside the font's texture");
  const float S = static_cast<float>(textureSide);
  fuzz::Require(std::fabs((g.uv1.x - g.uv0.x) * S - (g.v1.x - g.v0.x)) < 0.01f &&
                    std::fabs((g.uv1.y - g.uv0.y) * S - (g.v1.y - g.v0.y)) < 0.01f,
                "a glyph's quad has the size of its texels");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool quiet = (engine::EngineLog::SetConsole(false), true);
  (void)quiet;
  std::string error;
  auto font = DynamicFont::FromBytes({data, data + size}, "fuzz.ttf", &error, kTextureSide);
  if (!font) {
    fuzz::Require(error.find("fuzz.ttf") != std::string::npos, "a refused font is named");
    return 0;
  }
  for (int size : kSizes) {
    const widgets::kit::FontMetrics m = font->Metrics(size);
    fuzz::Require(std::isfinite(m.ascent) && std::isfinite(m.descent) &&
                      m.ascent + m.descent == static_cast<float>(size),
                  "the metrics span the font size");
    for (char32_t c : kCharacters) {
      GlyphInfo g, again;
      if (!font->GetGlyph(c, size, &g)) continue;
      RequireGlyph(g, font->textureSize());
      fuzz::Require(font->GetGlyph(c, size, &again) && again.uv0 == g.uv0 && again.uv1 == g.uv1,
                    "a glyph is placed once");
    }
  }
  return 0;
}
