#pragma once

// Fonts and atlases of packages for the widget toolkit, and the toolkit's reader of named
// files through the resource system.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "widgets/UIAtlas.h"
#include "widgets/kit/DynamicFont.h"

namespace resources {

// A font asset (TTF/TTC): the dynamic font made from its bytes, registered with the toolkit
// under the asset's name when decoded, so that labels naming "Font/simhei" print with the
// packaged face.
class FontAsset : public engine::Object {
 public:
  FontAsset(std::string name, std::shared_ptr<widgets::kit::DynamicFont> font);
  const std::shared_ptr<widgets::kit::DynamicFont>& font() const { return font_; }
  std::string_view TypeName() const override { return "FontAsset"; }
  std::size_t RuntimeMemoryBytes() const override;

 private:
  std::shared_ptr<widgets::kit::DynamicFont> font_;
};

// An atlas asset: its description with the texture it names, read from the same package;
// registered with the toolkit under the asset's name when decoded.
class AtlasAsset : public engine::Object {
 public:
  AtlasAsset(std::string name, std::shared_ptr<widgets::UIAtlas> atlas);
  const std::shared_ptr<widgets::UIAtlas>& atlas() const { return atlas_; }
  std::string_view TypeName() const override { return "AtlasAsset"; }
  std::size_t RuntimeMemoryBytes() const override;

 private:
  std::shared_ptr<widgets::UIAtlas> atlas_;
};

// Registers the font and atlas decoders and makes ReadToolkitAsset the toolkit's reader.
// The boot calls it once, before the first package loads; calling it again changes nothing.
void InstallToolkitAssets();

// The toolkit's reader. `name` ("Atlas/zjm_skilldi.json", "Texture/bg_denglu.png") is looked
// for in the packages the resource system holds open (those of loaded assets and their
// dependencies), also as the asset named without the extension; then as a loose file of the
// read-only data folder; then by the toolkit's file reader. Names that are not plain relative
// names (absolute, "..") are refused: they come from package content. False with an error
// that names `name`.
bool ReadToolkitAsset(std::string_view name, std::vector<std::uint8_t>* out, std::string* error);

}  // namespace resources
