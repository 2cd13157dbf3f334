#pragma once

#include <glm/glm.hpp>

namespace gfx {
class Texture;
}

namespace widgets::kit {

// One printable character: its quad relative to the pen on the baseline (y up), how far the
// pen moves, and where it lies in the font's texture.
struct GlyphInfo {
  glm::vec2 v0{0.0f}, v1{0.0f};
  float advance = 0.0f;
  glm::vec2 uv0{0.0f}, uv1{0.0f};
};

// Where the baseline sits in a line of a font size: `ascent` units below the line's top.
struct FontMetrics {
  float ascent = 0.0f;
  float descent = 0.0f;  // below the baseline, positive
};

// A font the text printer reads glyphs from: a dynamic font or a bitmap font.
class GlyphSource {
 public:
  virtual ~GlyphSource() = default;
  // False when the font has nothing for the character (it is skipped).
  virtual bool GetGlyph(char32_t c, int size, GlyphInfo* out) = 0;
  virtual FontMetrics Metrics(int size) = 0;
  virtual gfx::Texture* texture() = 0;
  // Changes whenever earlier glyph coordinates became invalid (a dynamic font that had to
  // rebuild its texture).
  virtual unsigned version() const { return 0; }
};

}  // namespace widgets::kit
