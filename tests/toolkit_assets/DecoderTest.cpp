/*
 * Takes fonts and atlases through the whole path from package to screen. Each test declares its
 * packages first, since BuildAndBoot packs what was declared, then loads by path and checks the
 * decoded object. The successful cases go on to draw a widget that names the asset only by its
 * string, so the registration under that name is tested along with the decoding. The failing cases
 * check that the error tells which asset was at fault.
 */
#include "ToolkitAssetsTestSupport.h"
#include "resources/Asset.h"
#include "resources/ToolkitAssets.h"
#include "widgets/UIAtlas.h"
#include "widgets/UILabel.h"
#include "widgets/UISprite.h"
#include "widgets/kit/DynamicFont.h"

namespace toolkitassets {
namespace {

using packages::AssetType;

using Decoders = ToolkitAssetsTest;

TEST_F(Decoders, PackagedFontIsRegisteredUnderItsNameAndLabelsNamingItPrintWithIt) {
  AddPackage("Font/simhei", {{"Font/simhei", FontBytes(), AssetType::Font}});
  BuildAndBoot();
  auto asset = LoadAndWait("Font/simhei", AssetType::Font);
  ASSERT_EQ(asset->status, resources::LoadableStatus::Success) << asset->error;
  auto* font = asset->Get<resources::FontAsset>();
  ASSERT_TRUE(font) << "decoded as " << asset->asset()->TypeName();
  EXPECT_EQ(font->font()->name(), "Font/simhei");
  EXPECT_EQ(widgets::kit::DynamicFont::Find("Font/simhei"), font->font())
      << "the packaged face, not the system file";

  auto* label = Widget<widgets::UILabel>(
      Panel(), "label", {0, 0},
      {{"font", "Font/simhei"}, {"fontSize", 24}, {"overflowMethod", 2}, {"text", "字"}});
  gfx::Image image = Render();
  EXPECT_EQ(label->trueTypeFont(), font->font());
  // Counts near-white pixels in a 32x32 window around the label's point instead of comparing an
  // exact picture, so the test does not depend on how the glyph's edges are rasterised.
  EXPECT_GT(WhiteIn(image, -16, -16, 16, 16), 20) << "glyph pixels of 字";
}

TEST_F(Decoders, AtlasFromAPackageGivesASpriteItsTexture) {
  const glm::u8vec4 green{0, 255, 0, 255}, red{255, 0, 0, 255};
  // The texture name is relative to the atlas's own folder: "icons.png" in Atlas/icons is the
  // asset Atlas/icons.png. The two sprite rectangles match the split at column 4 of the image
  // packed below, columns 0 to 3 green and 4 to 7 red.
  const std::string description = R"({"name": "icons", "texture": "icons.png", "width": 8,
    "height": 8, "sprites": [{"name": "green", "x": 0, "y": 0, "width": 4, "height": 8},
                             {"name": "red", "x": 4, "y": 0, "width": 4, "height": 8}]})";
  AddPackage("Atlas/icons", {{"Atlas/icons", description, AssetType::Atlas},
                             {"Atlas/icons.png", Png(8, 8, green, red, 4), AssetType::Texture}});
  BuildAndBoot();
  auto asset = LoadAndWait("Atlas/icons", AssetType::Atlas);
  ASSERT_EQ(asset->status, resources::LoadableStatus::Success) << asset->error;
  auto* atlas = asset->Get<resources::AtlasAsset>();
  ASSERT_TRUE(atlas);
  ASSERT_TRUE(atlas->atlas()->texture()) << "the texture of the same package";
  EXPECT_EQ(atlas->atlas()->texture()->width(), 8);
  EXPECT_EQ(widgets::UIAtlas::Find("Atlas/icons"), atlas->atlas());

  auto* panel = Panel();
  // Red goes on the left and green on the right, the reverse of their places in the texture, so
  // drawing the texture without regard to the sprite rectangles would fail the pixel checks.
  for (auto [name, x] : {std::pair{"red", -16}, std::pair{"green", 16}})
    Widget<widgets::UISprite>(
        panel, name, {x, 0},
        {{"atlas", "Atlas/icons"}, {"spriteName", name}, {"width", 16}, {"height", 16}});
  gfx::Image image = Render();
  EXPECT_EQ(At(image, -16, 0), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(At(image, 16, 0), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(At(image, 0, 0), glm::ivec4(0, 0, 255, 255)) << "nothing between the sprites";
}

TEST_F(Decoders, AssetsThatCannotBeDecodedFailWithTheirNames) {
  // A valid 4x4 image. Beside the broken JSON it leaves the description as the sole fault; beside
  // the description that claims 8x8 it is the contradiction, and the error must give the real
  // size, 4x4.
  const std::string png = Png(4, 4, {255, 255, 255, 255});
  struct Case {
    const char* path;
    std::vector<TestAsset> assets;
    AssetType type;
    std::vector<std::string> wantInError;
  } cases[] = {
      {"Font/broken",
       {{"Font/broken", "not a font", AssetType::Font}},
       AssetType::Font,
       {"Font/broken", "not a font file"}},
      {"Atlas/notexture",
       {{"Atlas/notexture", R"({"texture": "gone.png", "width": 4, "height": 4, "sprites": []})",
         AssetType::Atlas}},
       AssetType::Atlas,
       {"Atlas/notexture", "Atlas/gone.png"}},
      {"Atlas/badjson",
       {{"Atlas/badjson", "{", AssetType::Atlas}, {"Atlas/badjson.png", png, AssetType::Texture}},
       AssetType::Atlas,
       {"Atlas/badjson", "not a JSON object"}},
      {"Atlas/wrongsize",
       {{"Atlas/wrongsize",
         R"({"texture": "wrongsize.png", "width": 8, "height": 8, "sprites": []})",
         AssetType::Atlas},
        {"Atlas/wrongsize.png", png, AssetType::Texture}},
       AssetType::Atlas,
       {"Atlas/wrongsize", "4x4"}},
  };
  // The path serves as package name and as asset path. The whole table is packed before the single
  // boot, so the cases share one resource system.
  for (const Case& c : cases) AddPackage(c.path, c.assets);
  BuildAndBoot();
  for (const Case& c : cases) {
    auto asset = LoadAndWait(c.path, c.type);
    EXPECT_EQ(asset->status, resources::LoadableStatus::Failed) << c.path;
    for (const std::string& part : c.wantInError)
      EXPECT_NE(asset->error.find(part), std::string::npos) << c.path << ": " << asset->error;
  }
}

}  // namespace
}  // namespace toolkitassets
