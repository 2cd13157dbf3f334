/*
 * Builds sprite tables from JSON descriptions and keeps the loaded atlases in one registry shared
 * by the whole process. A lookup by name tries the registry first; on a miss the description and
 * the PNG it names are read, decoded and passed on to be checked, and an atlas is handed out when
 * every sprite has passed. The GPU texture is left out of loading: it is made from the kept image
 * when first asked for, so atlases can be loaded before a graphics device runs.
 */
#include "widgets/UIAtlas.h"

#include <filesystem>
#include <nlohmann/json.hpp>

#include "platform/engine/EngineLog.h"
#include "widgets/kit/GpuBridge.h"

namespace widgets {
namespace {
// The map is never deleted, so static destruction at exit does not tear down the atlases it holds
// or their textures.
std::map<std::string, std::shared_ptr<UIAtlas>, std::less<>>& registry() {
  static auto* r = new std::map<std::string, std::shared_ptr<UIAtlas>, std::less<>>();
  return *r;
}

// Missing numbers count as 0. A border that is not a list of exactly four entries is ignored and
// leaves the sprite without one; it does not fail the sprite.
bool ReadSprite(const nlohmann::json& s, UISpriteData* out) {
  if (!s.is_object() || !s.contains("name") || !s["name"].is_string()) return false;
  out->name = s["name"].get<std::string>();
  out->x = s.value("x", 0);
  out->y = s.value("y", 0);
  out->width = s.value("width", 0);
  out->height = s.value("height", 0);
  if (auto b = s.find("border"); b != s.end() && b->is_array() && b->size() == 4) {
    out->borderLeft = (*b)[0].get<int>();
    out->borderBottom = (*b)[1].get<int>();
    out->borderRight = (*b)[2].get<int>();
    out->borderTop = (*b)[3].get<int>();
  }
  return out->width >= 0 && out->height >= 0;
}
}  // namespace

const UISpriteData* UIAtlas::GetSprite(std::string_view name) const {
  auto it = sprites_.find(name);
  return it == sprites_.end() ? nullptr : &it->second;
}

// While no device runs the result is null and nothing is remembered, so a later call tries again.
// An atlas parsed without an image has no texture at any time.
gfx::Texture* UIAtlas::texture() const {
  if (!texture_ && !image_.empty() && widgetkit::GpuBridge::DeviceRunning())
    texture_ = widgetkit::GpuBridge::MakeTexture(image_, name_);
  return texture_.get();
}

std::shared_ptr<UIAtlas> UIAtlas::Parse(std::string_view json, std::string_view origin,
                                        gfx::Image image, std::string* error) {
  auto fail = [&](const std::string& why) -> std::shared_ptr<UIAtlas> {
    if (error) *error = "atlas '" + std::string(origin) + "': " + why;
    return nullptr;
  };
  nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
  if (!doc.is_object()) return fail("not a JSON object");
  auto atlas = std::make_shared<UIAtlas>();
  atlas->name_ = doc.value("name", std::string(origin));
  atlas->width_ = doc.value("width", image.width);
  atlas->height_ = doc.value("height", image.height);
  // A size left out of the description was taken from the image above, so a mismatch can come from
  // a stated size alone. Without an image this check is skipped and the description must give the
  // size itself.
  if (!image.empty() && (image.width != atlas->width_ || image.height != atlas->height_))
    return fail("the image is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                ", the description says " + std::to_string(atlas->width_) + "x" +
                std::to_string(atlas->height_));
  if (atlas->width_ <= 0 || atlas->height_ <= 0) return fail("no image size");
  auto sprites = doc.find("sprites");
  if (sprites == doc.end() || !sprites->is_array()) return fail("no \"sprites\" list");
  for (const auto& s : *sprites) {
    UISpriteData data;
    if (!ReadSprite(s, &data)) return fail("a sprite without a name or with a negative size");
    // A sprite may touch the edge but not cross it: in an image 64 wide, x 0 with width 64 passes,
    // while x 60 with width 8 ends at 68 and fails the whole atlas.
    if (data.x < 0 || data.y < 0 || data.x + data.width > atlas->width_ ||
        data.y + data.height > atlas->height_)
      return fail("sprite '" + data.name + "' lies outside the image");
    // A repeated name replaces the earlier sprite.
    atlas->sprites_[data.name] = data;
  }
  atlas->image_ = std::move(image);
  return atlas;
}

std::shared_ptr<UIAtlas> UIAtlas::Load(const std::string& name, std::string* error) {
  return Load(name, widgetkit::AssetSource::Read, error);
}

std::shared_ptr<UIAtlas> UIAtlas::Load(const std::string& name,
                                       const widgetkit::AssetSource::Reader& read,
                                       std::string* error) {
  std::vector<std::uint8_t> text, png;
  std::string descName = name + ".json";
  if (!read(descName, &text, error)) return nullptr;
  // This first pass just looks for the texture's name. Broken JSON goes on with an empty image,
  // and Parse reports the error.
  nlohmann::json doc = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  gfx::Image image;
  if (doc.is_object() && doc.contains("texture") && doc["texture"].is_string()) {
    // For the name "ui/main" and the texture "main.png" this gives "ui/main.png".
    auto texName =
        (std::filesystem::path(descName).parent_path() / doc["texture"].get<std::string>())
            .generic_string();
    std::string why;
    if (!read(texName, &png, &why) || !widgetkit::GpuBridge::DecodePng(png, &image, &why)) {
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
  // Failures are not stored, so the next request for the same name reads and logs again.
  r[name] = atlas;
  return atlas;
}

void UIAtlas::Register(const std::string& name, std::shared_ptr<UIAtlas> atlas) {
  // Replaces an atlas already registered under the name; holders of the old one keep it alive
  // through their own pointers.
  registry()[name] = std::move(atlas);
}

void UIAtlas::ClearRegistry() {
  registry().clear();
}

}  // namespace widgets
