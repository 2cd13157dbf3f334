#pragma once

#include <glm/glm.hpp>
#include <string_view>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Types.h"

namespace render {

// The layout of a sprite sheet; data only.
enum class FlareTexModel { _2x2 = 0, _4x4 = 1, _Mega = 2, _1L4S = 3, _1L2M8S = 4 };

// One sprite of a flare.
struct FlareSpriteData {
  bool useLightColor = false;
  // Turn the quad with the direction from the screen centre to the source.
  bool useRotation = false;
  int index = 0;
  // Area in the sheet, texture coordinates 0 to 1: x, y, width, height.
  gfx::Rect block{0, 0, 1, 1};
  float scale = 1.0f;
  // Place on the line: 0 the screen centre, 1 the source, negative beyond the centre.
  float offset = 0.0f;
  // Tint in gamma space; alpha is the opacity.
  gfx::Color color{1, 1, 1, 1};
};

// One sheet of flare sprites and the sprites to draw from it, in order.
class FlareAsset : public engine::Object {
 public:
  FlareAsset() : engine::Object("FlareAsset") {}
  std::string_view TypeName() const override { return "FlareAsset"; }

  engine::ObjectRef<gfx::Texture2D> flareSprite;
  std::vector<FlareSpriteData> spriteBlocks;
};

// A flare asset that also names the layout of its sheet.
class FlareAssetModel : public FlareAsset {
 public:
  std::string_view TypeName() const override { return "FlareAssetModel"; }
  FlareTexModel flareTexModel = FlareTexModel::_2x2;
};

}  // namespace render
