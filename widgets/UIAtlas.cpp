/*
 * Reads sprite atlases from a JSON description and an optional PNG, checks them and shares them by
 * name. Load fetches the description, decodes the image it names and passes both to Parse, which
 * returns either a fully checked atlas or null with a message. Find puts a registry in front of
 * Load, so users of one name share one atlas. The GPU texture is not part of loading: it is made
 * from the kept image when first asked for.
 */
#include "widgets/UIAtlas.h"

#include <filesystem>
#include <nlohmann/json.hpp>
#include <utility>

#include "platform/engine/EngineLog.h"
#include "platform/engine/JsonNumber.h"
#include "widgets/kit/GpuBridge.h"

namespace widgets {
namespace {
// Allocated once and never deleted, so static destruction at exit does not tear down the atlases
// it holds.
std::map<std::string, std::shared_ptr<UIAtlas>, std::less<>>& registry() {
  static auto* r = new std::map<std::string, std::shared_ptr<UIAtlas>, std::less<>>();
  return *r;
}

// Empty when `s` is a sprite (written to `out`); otherwise what is wrong with it.
std::string ReadSprite(const nlohmann::json& s, UISpriteData* out) {
  if (!s.is_object() || !s.contains("name") || !s["name"].is_string())
    return "a sprite without a name";
  out->name = s["name"].get<std::string>();
  std::string why;
  for (auto [key, field] : {std::pair{"x", &out->x}, std::pair{"y", &out->y},
                            std::pair{"width", &out->width}, std::pair{"height", &out->height}})
    if (why = engine::ReadOptionalJsonNumber(s, key, *field); !why.empty()) break;
  // An earlier bad number skips the border, so the message names the first fault found.
  if (auto b = s.find("border"); why.empty() && b != s.end()) {
    if (!b->is_array() || b->size() != 4)
      return "sprite '" + out->name + "': \"border\" is not 4 numbers";
    // The list order is left, bottom, right, top: [4, 6, 5, 8] gives a bottom border of 6 and a
    // top border of 8.
    int* sides[] = {&out->borderLeft, &out->borderBottom, &out->borderRight, &out->borderTop};
    for (std::size_t i = 0; i < 4 && why.empty(); ++i)
      why = engine::ReadJsonNumber((*b)[i], "border[" + std::to_string(i) + "]", *sides[i]);
  }
  if (!why.empty()) return "sprite '" + out->name + "': " + why;
  if (out->width < 0 || out->height < 0) return "sprite '" + out->name + "' has a negative size";
  return {};
}

// Whether [start, start + length) lies inside [0, limit), without overflowing.
bool Inside(int start, int length, int limit) {
  // Once start is known to lie in 0..limit, limit - start cannot overflow, while start + length
  // could. With limit 64 and start 60, a length of 4 passes and 5 fails.
  return start >= 0 && length >= 0 && start <= limit && length <= limit - start;
}
}  // namespace

// The pointer goes into the atlas's own map, so a caller that keeps it must keep the atlas alive
// too.
const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

gfx::Texture* UIAtlas::texture() const {
  // While texture_ is null, a later call tries again, so asking before the device runs does no
  // lasting harm. An atlas parsed without an image stays without a texture.
  if (!texture_ && !image_.empty() && widgets::kit::GpuBridge::DeviceRunning())
    texture_ = widgets::kit::GpuBridge::MakeTexture(image_, name_);
  return texture_.get();
}

std::shared_ptr<UIAtlas> UIAtlas::Parse(std::string_view json, std::string_view origin,
                                        gfx::Image image, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<UIAtlas> {
    if (error) *error = "atlas '" + std::string(origin) + "': " + why;
    return nullptr;
  };
  // With exceptions switched off, malformed text yields a discarded value, which fails the object
  // test below.
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return fail("not a JSON object");
  auto atlas = std::make_shared<UIAtlas>();
  atlas->name_ = std::string(origin);
  if (auto n = doc.find("name"); n != doc.end()) {
    if (!n->is_string()) return fail("\"name\" is not a text");
    atlas->name_ = n->get<std::string>();
  }
  // The image's size is the starting value, which the description may replace; the two are
  // compared afterwards. Without an image the description has to supply both sizes.
  atlas->width_ = image.width;
  atlas->height_ = image.height;
  for (auto [key, field] :
       {std::pair{"width", &atlas->width_}, std::pair{"height", &atlas->height_}})
    if (std::string why = engine::ReadOptionalJsonNumber(doc, key, *field); !why.empty())
      return fail(why);
  if (!image.empty() && (image.width != atlas->width_ || image.height != atlas->height_))
    return fail("the image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                ", the description says " + std::to_string(atlas->width_) + "x" +
                std::to_string(atlas->height_));
  if (atlas->width_ <= 0 || atlas->height_ <= 0) return fail("no image size");
  auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_array()) return fail("no \"sprites\" list");
  for (const auto& s : *sprites) {
    UISpriteData data;
    if (std::string why = ReadSprite(s, &data); !why.empty()) return fail(why);
    if (!Inside(data.x, data.width, atlas->width_) || !Inside(data.y, data.height, atlas->height_))
      return fail("sprite '" + data.name + "' lies outside the image");
    // A repeated sprite name replaces the earlier entry.
    atlas->sprites_[data.name] = data;
  }
  atlas->image_ = std::move(image);
  return atlas;
}

std::shared_ptr<UIAtlas> UIAtlas::Load(const std::string& name, std::string* error) {
  return Load(name, widgets::kit::AssetSource::Read, error);
}

std::shared_ptr<UIAtlas> UIAtlas::Load(const std::string& name,
                                       const widgets::kit::AssetSource::Reader& read,
                                       std::string* error) {
  std::vector<std::uint8_t> text, png;
  std::string descName = name + ".json";
  if (!read(descName, &text, error)) return nullptr;
  // Parsed here only to find the texture's name. A malformed description leaves the image empty
  // and is reported by Parse.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  gfx::Image image;
  if (doc.is_object() && doc.contains("texture") && doc["texture"].is_string()) {
    // For the atlas "ui/tips", the texture "tips.png" becomes "ui/tips.png".
    auto texName =
        (std::filesystem::path(descName).parent_path() / doc["texture"].get<std::string>())
            .generic_string();
    std::string why;
    if (!read(texName, &png, &why) || !widgets::kit::GpuBridge::DecodePng(png, &image, &why)) {
      if (error) *error = "atlas '" + name + "': " + why;
      return nullptr;
    }
  }
  return Parse(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), name,
               std::move(image), error);
}

std::shared_ptr<UIAtlas> UIAtlas::Find(const std::string& name) {
  auto& r = registry();
  if (auto it = r.find(name); it != r.end()) return it->second;
  std::string error;
  auto atlas = Load(name, &error);
  if (!atlas) {
    engine::EngineLog::Error(error);
    return nullptr;
  }
  // Only successes are stored: a failed name is read and logged again on the next request.
  r[name] = atlas;
  return atlas;
}

// Replaces an entry of the same name; holders of the old atlas keep it alive through their own
// pointers.
void UIAtlas::Register(const std::string& name, std::shared_ptr<UIAtlas> atlas) {
  registry()[name] = std::move(atlas);
}

void UIAtlas::ClearRegistry() {
  registry().clear();
}

}  // namespace widgets
