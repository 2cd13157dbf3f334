#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Image.h"
#include "platform/packages/Formats.h"
#include "platform/packages/Package.h"

namespace engine {
class SceneObject;
}
namespace gfx {
class Texture2D;
}

namespace resources {

// The engine objects that assets load into. An asset owns its object; users borrow it while
// they hold the asset.

// Text or raw bytes (tables, code modules, and fonts, atlases and materials until a decoder
// of their own is registered).
class TextAsset : public engine::Object {
 public:
  TextAsset(std::string name, std::vector<std::uint8_t> bytes);
  const std::vector<std::uint8_t>& bytes() const { return bytes_; }
  std::string text() const { return std::string(bytes_.begin(), bytes_.end()); }
  std::string_view TypeName() const override { return "TextAsset"; }
  std::size_t RuntimeMemoryBytes() const override;

 private:
  std::vector<std::uint8_t> bytes_;
};

// A decoded PNG. Its GPU texture is made on first request once a device exists.
class TextureAsset : public engine::Object {
 public:
  TextureAsset(std::string name, gfx::Image image);
  ~TextureAsset() override;
  const gfx::Image& image() const { return image_; }
  int width() const { return image_.width; }
  int height() const { return image_.height; }
  // The uploaded texture; null while no graphics device is started.
  gfx::Texture2D* texture();
  std::string_view TypeName() const override { return "TextureAsset"; }
  std::size_t RuntimeMemoryBytes() const override;

 private:
  gfx::Image image_;
  std::unique_ptr<gfx::Texture2D> texture_;
};

// A template: a JSON tree of scene objects with their components and serialized fields.
//   { "name": "Panel", "active": true, "layer": 5,
//     "position": [x, y, z], "rotation": [x, y, z] (degrees) or [x, y, z, w], "scale": [x, y, z],
//     "components": [ { "type": "UIPanel", "enabled": true, "fields": { ... } } ],
//     "children": [ { ...the same... } ] }
// Only "name" is required. Component types are looked up in engine::ComponentRegistry.
class TemplateAsset : public engine::Object {
 public:
  // False with the reason (naming `origin`) when the JSON is not a template.
  static std::unique_ptr<TemplateAsset> Parse(std::string name, std::string_view text,
                                              const std::string& origin, std::string* error);

  // Builds the tree under `parent` (null: a scene root); the root is named "<name>(Clone)".
  // Components get their callbacks only once the whole tree exists; with `active` false the
  // root stays inactive.
  engine::SceneObject* Instantiate(engine::SceneObject* parent, bool active = true) const;

  const nlohmann::json& root() const { return root_; }
  std::string_view TypeName() const override { return "TemplateAsset"; }

 private:
  TemplateAsset(std::string name, nlohmann::json root);
  nlohmann::json root_;
};

// Turns an asset's bytes into its object; other layers register decoders for their types
// (fonts, atlases, materials). `package` is the open package the bytes come from, so that an
// asset may read the others it is made of (an atlas its texture); errors begin with its
// origin(). Null with the reason on failure.
using AssetDecoder = std::function<std::unique_ptr<engine::Object>(
    const packages::AssetEntry& entry, std::vector<std::uint8_t> bytes,
    const packages::Package& package, std::string* error)>;
void RegisterAssetDecoder(packages::AssetType type, AssetDecoder decoder);
std::unique_ptr<engine::Object> DecodeAsset(const packages::AssetEntry& entry,
                                            std::vector<std::uint8_t> bytes,
                                            const packages::Package& package, std::string* error);

}  // namespace resources
