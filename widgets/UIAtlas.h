#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/gfx/Image.h"
#include "platform/gfx/Texture.h"
#include "widgets/kit/AssetSource.h"

namespace widgets {

// One sprite of an atlas, in pixels of the atlas image (x, y from its top-left corner) with the
// borders that a sliced sprite keeps unscaled.
struct UISpriteData {
  std::string name;
  int x = 0, y = 0, width = 0, height = 0;
  int borderLeft = 0, borderBottom = 0, borderRight = 0, borderTop = 0;
  bool hasBorder() const { return borderLeft | borderBottom | borderRight | borderTop; }
};

// Sprites packed into one texture, read from a JSON description and a PNG:
//   {"name": "zjm_skilldi", "texture": "zjm_skilldi.png", "width": 64, "height": 64,
//    "sprites": [{"name": "zjm_skilldi", "x": 0, "y": 0, "width": 64, "height": 40,
//                 "border": [left, bottom, right, top]}]}
// The texture is named relative to the description. Width and height give the image size and
// must match the PNG when it is read.
class UIAtlas {
 public:
  const std::string& name() const { return name_; }
  int width() const { return width_; }
  int height() const { return height_; }
  const UISpriteData* GetSprite(std::string_view name) const;
  const std::map<std::string, UISpriteData, std::less<>>& sprites() const { return sprites_; }
  const gfx::Image& image() const { return image_; }
  // The GPU texture, made on first use while a graphics device runs; null otherwise.
  gfx::Texture* texture() const;

  // From the description's text (and the decoded image, when `image` is given).
  static std::shared_ptr<UIAtlas> Parse(std::string_view json, std::string_view origin,
                                        gfx::Image image, std::string* error);
  // Reads "<name>.json" and its PNG through the asset source.
  static std::shared_ptr<UIAtlas> Load(const std::string& name, std::string* error);
  // The same through `read` in place of the asset source.
  static std::shared_ptr<UIAtlas> Load(const std::string& name,
                                       const widgets::kit::AssetSource::Reader& read,
                                       std::string* error);
  // A loaded atlas by name; loads it on first request (null, with a log line, on failure).
  static std::shared_ptr<UIAtlas> Find(const std::string& name);
  static void Register(const std::string& name, std::shared_ptr<UIAtlas> atlas);
  static void ClearRegistry();

 private:
  std::string name_;
  int width_ = 0, height_ = 0;
  std::map<std::string, UISpriteData, std::less<>> sprites_;
  gfx::Image image_;
  mutable std::unique_ptr<gfx::Texture2D> texture_;
};

}  // namespace widgets
