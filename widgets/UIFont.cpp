/*
 * Loads bitmap fonts and answers glyph queries at any size by scaling the native pixel measures. A
 * font is built from its JSON and an atlas, whose sprite holds the glyph images; finished fonts
 * are cached by name. Positions come out relative to the baseline with y upwards, while the
 * description counts downwards from the top.
 */
#include "widgets/UIFont.h"

#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "widgets/kit/AssetSource.h"

namespace widgets {

std::shared_ptr<UIFont> UIFont::Parse(std::string_view json, std::string_view origin,
                                      std::shared_ptr<UIAtlas> atlas, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<UIFont> {
    if (error) *error = "bitmap font '" + std::string(origin) + "': " + why;
    return nullptr;
  };
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object() || !doc.contains("glyphs") || !doc["glyphs"].is_array())
    return fail("not a font description");
  if (!atlas) return fail("no atlas");
  auto font = std::make_shared<UIFont>();
  font->atlas_ = std::move(atlas);
  // Points into the atlas's own sprite map; atlas_ shares ownership of the atlas and so keeps the
  // pointer valid.
  font->sprite_ = font->atlas_->GetSprite(doc.value("sprite", std::string()));
  if (!font->sprite_) return fail("no sprite '" + doc.value("sprite", std::string()) + "'");
  // At least 1, because the glyph and metric scales divide by it. Without a stated ascent, a size
  // of 20 gives 15.
  font->size_ = std::max(1, doc.value("size", 16));
  font->ascent_ = doc.value("ascent", font->size_ * 3 / 4);
  for (const auto& g : doc["glyphs"]) {
    if (!g.is_object() || !g.contains("id")) return fail("a glyph without an id");
    font->glyphs_[static_cast<char32_t>(g["id"].get<int>())] = Glyph{
        g.value("x", 0),       g.value("y", 0),       g.value("width", 0),  g.value("height", 0),
        g.value("offsetX", 0), g.value("offsetY", 0), g.value("advance", 0)};
  }
  return font;
}

std::shared_ptr<UIFont> UIFont::Find(const std::string& name) {
  static auto* cache = new std::map<std::string, std::shared_ptr<UIFont>>();
  if (auto it = cache->find(name); it != cache->end()) return it->second;
  std::vector<std::uint8_t> bytes;
  std::string error;
  std::shared_ptr<UIFont> font;
  if (widgetkit::AssetSource::Read(name + ".json", &bytes, &error)) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto doc = nlohmann::json::parse(text, nullptr, false);
    std::string atlasName = doc.is_object() ? doc.value("atlas", std::string()) : std::string();
    font = Parse(text, name, atlasName.empty() ? nullptr : UIAtlas::Find(atlasName), &error);
  }
  if (!font) engine::EngineLog::Error(error);
  // A failed load is cached as null too, so it is logged once and not tried again.
  return (*cache)[name] = font;
}

bool UIFont::GetGlyph(char32_t c, int size, widgetkit::GlyphInfo* out) {
  auto it = glyphs_.find(c);
  if (it == glyphs_.end() || !sprite_) return false;
  const Glyph& g = it->second;
  float k = static_cast<float>(size) / size_;
  // Height of the glyph's top edge above the baseline. With size 20, ascent 16, offsetY 2 and
  // height 14, asking for size 40 gives k = 2 and top = 14, so the quad runs from y 0 to y 28.
  float top = static_cast<float>(ascent_ - g.offsetY);
  out->v0 = {g.offsetX * k, (top - g.h) * k};
  out->v1 = {(g.offsetX + g.w) * k, top * k};
  out->advance = g.advance * k;
  float W = static_cast<float>(atlas_->width()), H = static_cast<float>(atlas_->height());
  int x = sprite_->x + g.x, y = sprite_->y + g.y;
  // Pixel rows count from the top but v counts from the bottom, hence the flip: rows 0 to 14 of an
  // atlas 64 high become v 0.78125 to 1.
  out->uv0 = {x / W, 1.0f - (y + g.h) / H};
  out->uv1 = {(x + g.w) / W, 1.0f - y / H};
  return true;
}

widgetkit::FontMetrics UIFont::Metrics(int size) {
  float k = static_cast<float>(size) / size_;
  // The second value is the part of the size below the baseline: size 20 with ascent 16 gives 32
  // and 8 at size 40.
  return {ascent_ * k, (size_ - ascent_) * k};
}

}  // namespace widgets
