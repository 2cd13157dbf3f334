/*
 * Builds bitmap fonts whose glyphs are rectangles within one sprite of an atlas, and scales them
 * to the size asked for. Find reads the description, gets the atlas through UIAtlas::Find and
 * leaves the checking to Parse. Parse accepts a glyph only if it lies inside the sprite, and
 * GetGlyph relies on that for its integer sums. GetGlyph and Metrics share one scale, the
 * requested size over the font's own size.
 */
#include "widgets/UIFont.h"

#include <cstdint>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "widgets/kit/AssetSource.h"

namespace widgets {

namespace {
// Empty when `key` of `object` is missing or a text (written to `out`); otherwise why not.
std::string OptionalText(const nlohmann::json& object, const char* key, std::string& out) {
  // A missing key leaves `out` as the caller set it.
  auto it = object.find(key);
  if (it == object.end()) return {};
  if (!it->is_string()) return std::string("\"") + key + "\" is not a text";
  out = it->get<std::string>();
  return {};
}
}  // namespace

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
  // The font shares ownership of the atlas because sprite_ points into the atlas's sprite map.
  font->atlas_ = std::move(atlas);
  std::string spriteName;
  if (std::string why = OptionalText(doc, "sprite", spriteName); !why.empty()) return fail(why);
  font->sprite_ = font->atlas_->GetSprite(spriteName);
  if (!font->sprite_) return fail("no sprite '" + spriteName + "'");
  int size = 16;
  if (std::string why = engine::ReadOptionalJsonNumber(doc, "size", size); !why.empty())
    return fail(why);
  // At least 1, since GetGlyph and Metrics divide by it.
  font->size_ = std::max(1, size);
  // The default ascent is three quarters of the size, 12 for a size of 16; 64 bits keep the
  // product from overflowing. It is set before the description's own value is read, which may
  // replace it.
  font->ascent_ = static_cast<int>(std::int64_t{font->size_} * 3 / 4);
  if (std::string why = engine::ReadOptionalJsonNumber(doc, "ascent", font->ascent_); !why.empty())
    return fail(why);
  const UISpriteData& sprite = *font->sprite_;
  for (const auto& g : doc["glyphs"]) {
    if (!g.is_object() || !g.contains("id")) return fail("a glyph without an id");
    std::uint32_t id = 0;
    if (std::string why = engine::ReadJsonNumber(g["id"], "id", id); !why.empty())
      return fail("a glyph: " + why);
    // 0x10FFFF is the highest Unicode code point.
    if (id > 0x10FFFF) return fail("glyph " + std::to_string(id) + " is not a character");
    Glyph glyph{};
    std::pair<const char*, int*> fields[] = {{"x", &glyph.x},
                                             {"y", &glyph.y},
                                             {"width", &glyph.w},
                                             {"height", &glyph.h},
                                             {"offsetX", &glyph.offsetX},
                                             {"offsetY", &glyph.offsetY},
                                             {"advance", &glyph.advance}};
    for (auto [key, field] : fields)
      if (std::string why = engine::ReadOptionalJsonNumber(g, key, *field); !why.empty())
        return fail("glyph " + std::to_string(id) + ": " + why);
    // Its rectangle is read from the sprite's pixels: it must lie inside the sprite.
    auto inside = [](int start, int length, int limit) {
      return start >= 0 && length >= 0 && start <= limit && length <= limit - start;
    };
    // Glyph positions count from the sprite's corner, not the atlas's, hence the sprite's size as
    // the limit.
    if (!inside(glyph.x, glyph.w, sprite.width) || !inside(glyph.y, glyph.h, sprite.height))
      return fail("glyph " + std::to_string(id) + " lies outside sprite '" + sprite.name + "'");
    // A repeated id replaces the earlier glyph.
    font->glyphs_[static_cast<char32_t>(id)] = glyph;
  }
  return font;
}

std::shared_ptr<UIFont> UIFont::Find(const std::string& name) {
  static auto* cache = new std::map<std::string, std::shared_ptr<UIFont>>();
  if (auto it = cache->find(name); it != cache->end()) return it->second;
  std::vector<std::uint8_t> bytes;
  std::string error;
  std::shared_ptr<UIFont> font;
  if (widgets::kit::AssetSource::Read(name + ".json", &bytes, &error)) {
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    auto doc = nlohmann::json::parse(text, nullptr, false);
    std::string atlasName;
    if (doc.is_object() && doc.contains("atlas") && doc["atlas"].is_string())
      atlasName = doc["atlas"].get<std::string>();
    // An atlas that is not named or cannot be loaded arrives as null, which Parse turns into an
    // error.
    font = Parse(text, name, atlasName.empty() ? nullptr : UIAtlas::Find(atlasName), &error);
  }
  if (!font) engine::EngineLog::Error(error);
  // Failures are cached as null too, so a bad font is read and logged once, and later requests for
  // it return null without another try.
  return (*cache)[name] = font;
}

bool UIFont::GetGlyph(char32_t c, int size, widgets::kit::GlyphInfo* out) {
  auto it = glyphs_.find(c);
  // On false `out` is left untouched.
  if (it == glyphs_.end() || !sprite_) return false;
  const Glyph& g = it->second;
  float k = static_cast<float>(size) / size_;
  // In floats: the description's values may be any ints, and their sums need not fit one.
  float top = static_cast<float>(ascent_) - static_cast<float>(g.offsetY);
  float left = static_cast<float>(g.offsetX);
  // y grows upwards here, so v0 is the lower left corner. With size_ 16, ascent 12, offsetY 2 and
  // height 10, a request for 32 gives k = 2 and top = 10, so the glyph spans y from 0 to 20.
  out->v0 = {left * k, (top - g.h) * k};
  out->v1 = {(left + g.w) * k, top * k};
  out->advance = g.advance * k;
  float W = static_cast<float>(atlas_->width()), H = static_cast<float>(atlas_->height());
  // Inside the sprite, which lies inside the atlas: these sums fit.
  int x = sprite_->x + g.x, y = sprite_->y + g.y;
  // Atlas rows count from the top but v from the bottom, hence the flip. In an atlas 64 high, a
  // glyph at y = 16 with height 16 gets v from 0.5 to 0.75.
  out->uv0 = {x / W, 1.0f - (y + g.h) / H};
  out->uv1 = {(x + g.w) / W, 1.0f - y / H};
  return true;
}

widgets::kit::FontMetrics UIFont::Metrics(int size) {
  float k = static_cast<float>(size) / size_;
  // The parts above and below the baseline add up to the requested size: 24 and 8 for a request of
  // 32 with size_ 16 and ascent 12. The subtraction is done in floats because the ascent may be
  // any int.
  return {ascent_ * k, (static_cast<float>(size_) - static_cast<float>(ascent_)) * k};
}

}  // namespace widgets
