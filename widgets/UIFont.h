#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "widgets/UIAtlas.h"
#include "widgets/kit/GlyphSource.h"

namespace widgets {

// A bitmap font: glyphs drawn into a sprite of an atlas, described by JSON:
//   {"atlas": "name", "sprite": "font", "size": 20, "ascent": 16,
//    "glyphs": [{"id": 65, "x": 0, "y": 0, "width": 10, "height": 14,
//                "offsetX": 0, "offsetY": 2, "advance": 11}]}
// Glyph rectangles are in pixels of the sprite from its top-left; offsetY is from the line's
// top. Other sizes are the native size scaled.
class UIFont : public widgets::kit::GlyphSource {
 public:
  static std::shared_ptr<UIFont> Parse(std::string_view json, std::string_view origin,
                                       std::shared_ptr<UIAtlas> atlas, std::string* error);
  // Reads "<name>.json" through the asset source and finds its atlas.
  static std::shared_ptr<UIFont> Find(const std::string& name);

  bool GetGlyph(char32_t c, int size, widgets::kit::GlyphInfo* out) override;
  widgets::kit::FontMetrics Metrics(int size) override;
  gfx::Texture* texture() override { return atlas_ ? atlas_->texture() : nullptr; }
  int defaultSize() const { return size_; }

 private:
  struct Glyph {
    int x, y, w, h, offsetX, offsetY, advance;
  };
  std::shared_ptr<UIAtlas> atlas_;
  const UISpriteData* sprite_ = nullptr;
  int size_ = 16;
  int ascent_ = 12;
  std::map<char32_t, Glyph> glyphs_;
};

}  // namespace widgets
