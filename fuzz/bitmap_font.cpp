// A bitmap font description ("Font/<name>.json") from a downloaded package, over an atlas of
// two sprites; every glyph it names is then asked for at a few sizes.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "FuzzSupport.h"
#include "widgets/UIFont.h"

namespace {

bool Finite(glm::vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // Built on the first input and shared by the later ones. The "font" sprite touches the atlas's
  // right and bottom edges (16 + 48 = 64, 8 + 24 = 32), so a glyph that runs one texel past it
  // there also leaves [0, 1] and is noticed below.
  static auto atlas = widgets::UIAtlas::Parse(
      R"({"width":64,"height":32,"sprites":[{"name":"font","x":16,"y":8,"width":48,"height":24},
          {"name":"edge","x":63,"y":31,"width":1,"height":1}]})",
      "Atlas/font", {}, nullptr);
  const std::string_view text = fuzz::Text(data, size);
  std::string error;
  auto font = widgets::UIFont::Parse(text, "Font/f", atlas, &error);
  fuzz::Require(font || !error.empty(), "a font or a reason");
  if (!font) return 0;
  fuzz::Require(font->defaultSize() >= 1, "a font has a size");
  // A second, non-throwing parse of the same text, just to learn which ids to ask the font for.
  const auto doc = nlohmann::json::parse(text, nullptr, false);
  for (int px : {1, font->defaultSize(), 64}) {
    widgets::kit::FontMetrics m = font->Metrics(px);
    fuzz::Require(std::isfinite(m.ascent) && std::isfinite(m.descent), "metrics are numbers");
    for (const auto& g : doc["glyphs"]) {
      // An id of another type would make the get below throw and end the run. A larger unsigned id
      // is cut to 32 bits: 4294967361 asks for 65.
      if (!g.contains("id") || !g["id"].is_number_unsigned()) continue;
      widgets::kit::GlyphInfo info;
      if (!font->GetGlyph(static_cast<char32_t>(g["id"].get<std::uint32_t>()), px, &info)) continue;
      fuzz::Require(Finite(info.v0) && Finite(info.v1) && std::isfinite(info.advance),
                    "glyph geometry is numbers");
      // Inside the atlas: texture coordinates within [0, 1].
      for (glm::vec2 uv : {info.uv0, info.uv1})
        fuzz::Require(uv.x >= 0 && uv.x <= 1 && uv.y >= 0 && uv.y <= 1,
                      "an accepted glyph lies inside its atlas");
    }
  }
  return 0;
}
