/*
 * Covers how the toolkit itself turns a name into bytes, as opposed to loading an asset through
 * the resource system. The first tests ask the reader and the atlas lookup directly, with distinct
 * text in each source so that the content tells which one answered. The later ones go through
 * widgets: a template whose parts lie in other packages, and a font replaced while a label still
 * prints with it. Reads from a package need that package open, so the tests boot and load before
 * they read.
 */
#include <fstream>

#include "ToolkitAssetsTestSupport.h"
#include "resources/Asset.h"
#include "resources/InstantiateObject.h"
#include "resources/ToolkitAssets.h"
#include "widgets/UIAtlas.h"
#include "widgets/UILabel.h"
#include "widgets/UITexture.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIRoot.h"

namespace toolkitassets {
namespace {

using packages::AssetType;

class Reader : public ToolkitAssetsTest {
 protected:
  // Makes the parent folders first, because ofstream does not create them. The stream is a
  // temporary that closes at the end of its statement, so the text is on disk when Write returns.
  void Write(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
};

TEST_F(Reader, NamesResolveFromOpenPackagesThenTheDataFolderThenTheFileReader) {
  AddPackage("Text/shared", {{"Text/shared", "package", AssetType::Text}});
  BuildAndBoot();
  // The handle stays in scope through the reads below, which expect the package to be open.
  auto held = LoadAndWait("Text/shared", AssetType::Text);  // opens its package
  ASSERT_EQ(held->status, resources::LoadableStatus::Success) << held->error;
  // The same name as the packaged text but other content: a reader that tried the data folder
  // first would return "data folder" for Text/shared.
  Write(builtinDir / "Text/shared", "data folder");
  Write(builtinDir / "Text/loose.json", "data folder");
  Write(dir / "extra/Text/extra.png", "extra folder");
  Write(dir / "secret", "outside");
  widgets::kit::AssetSource::AddFolder((dir / "extra").string());

  // Text/shared.json is in no folder and still gives "package", so an extension does not hide the
  // packaged asset. The file "secret" does exist, one level above the extra folder, so "../secret"
  // and its absolute path must fail because of the name and not for want of a file.
  struct Case {
    std::string name;
    const char* want;  // null: fails with the name in the error
  } cases[] = {
      {"Text/shared", "package"},           {"Text/shared.json", "package"},
      {"Text/loose.json", "data folder"},   {"Text/extra.png", "extra folder"},
      {"Text/none.png", nullptr},           {"../secret", nullptr},
      {(dir / "secret").string(), nullptr},
  };
  for (const Case& c : cases) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    bool read = widgets::kit::AssetSource::Read(c.name, &bytes, &error);
    if (c.want) {
      EXPECT_TRUE(read) << c.name << ": " << error;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), c.want) << c.name;
    } else {
      EXPECT_FALSE(read) << c.name << " read \"" << std::string(bytes.begin(), bytes.end()) << "\"";
      EXPECT_NE(error.find(c.name), std::string::npos) << c.name << ": " << error;
    }
  }
}

TEST_F(Reader, MissingAtlasFailsWithItsName) {
  BuildAndBoot();
  // The two lookups report differently: Load hands its reason back through the string, with the
  // .json file name it looked for, while Find returns null and leaves a log line.
  std::string error;
  EXPECT_FALSE(widgets::UIAtlas::Load("Atlas/none", &error));
  EXPECT_NE(error.find("Atlas/none.json"), std::string::npos) << error;
  EXPECT_FALSE(widgets::UIAtlas::Find("Atlas/none"));
  EXPECT_TRUE(Logged("Atlas/none")) << "Find logs the name it looked for";
}

// A template whose atlas, texture and font are only in the packages it depends on: nothing
// loads them as assets; the toolkit reads them from the open packages.
TEST_F(Reader, TemplateFromAPackageFindsItsAtlasTextureAndFontInItsDependencies) {
  const int ui = widgets::kit::UIRoot::uiLayer();
  // The extra braces around the components matter: nlohmann turns a list of string-keyed pairs
  // into an object and other lists into an array, so {{{"type", ...}}} is an array holding one
  // object.
  nlohmann::json panel = {
      {"name", "Panel"},
      {"layer", ui},
      {"components", {{{"type", "UIPanel"}}}},
      {"children",
       {{{"name", "sprite"},
         {"layer", ui},
         {"position", {-16, 16, 0}},
         {"components",
          {{{"type", "UISprite"},
            {"fields",
             {{"atlas", "Atlas/frame"}, {"spriteName", "s"}, {"width", 16}, {"height", 16}}}}}}},
        {{"name", "texture"},
         {"layer", ui},
         {"position", {16, 16, 0}},
         {"components",
          {{{"type", "UITexture"},
            {"fields", {{"texture", "Texture/photo"}, {"width", 16}, {"height", 16}}}}}}},
        {{"name", "label"},
         {"layer", ui},
         {"position", {0, -14, 0}},
         {"components",
          {{{"type", "UILabel"},
            {"fields",
             {{"font", "Font/face"},
              {"fontSize", 24},
              {"overflowMethod", 2},
              {"text", "字"}}}}}}}}}};
  AddPackage("Atlas/frame", {{"Atlas/frame", R"({"texture": "frame.png", "width": 4, "height": 4,
                   "sprites": [{"name": "s", "x": 0, "y": 0, "width": 4, "height": 4}]})",
                              AssetType::Atlas},
                             {"Atlas/frame.png", Png(4, 4, {0, 255, 0, 255}), AssetType::Texture}});
  AddPackage("Texture/photo", {{"Texture/photo", Png(4, 4, {255, 0, 0, 255}), AssetType::Texture}});
  AddPackage("Font/face", {{"Font/face", FontBytes(), AssetType::Font}});
  // The last argument lists the packages this one depends on. The panel's fields name the same
  // three, but as plain strings to the toolkit.
  AddPackage("Prefabs/Panel", {{"Prefabs/Panel", panel.dump(), AssetType::Template}},
             pack::Builtin::Pack, 1, {"Atlas/frame", "Texture/photo", "Font/face"});
  BuildAndBoot();

  auto made = resources::InstantiateObject::InstantiateAsync("Prefabs/Panel", &root->transform());
  // Instantiation moves on with the frames, so they have to run until it is done; made->status is
  // settled only then.
  ASSERT_TRUE(RunUntil([&] { return made->isDone(); }));
  ASSERT_EQ(made->status, resources::OperationStatus::Success) << made->error;
  gfx::Image image = Render();
  EXPECT_EQ(At(image, -16, 16), glm::ivec4(0, 255, 0, 255)) << "the sprite's atlas";
  EXPECT_EQ(At(image, 16, 16), glm::ivec4(255, 0, 0, 255)) << "the texture";
  // The window is 32x32 around the label's point (0, -14): y runs from -30 up to, but not
  // including, 2.
  EXPECT_GT(WhiteIn(image, -16, -30, 16, 2), 20) << "glyph pixels of 字";
  auto* label = made->instanceObject()->transform().Find("label")->sceneObject();
  auto font = label->GetComponent<widgets::UILabel>()->trueTypeFont();
  ASSERT_TRUE(font);
  EXPECT_EQ(font->name(), "Font/face");
  EXPECT_FALSE(resources::Asset::Find("Atlas/frame")) << "read from the open package, not loaded";
  // Turns each captured log line into a failure, so a complaint about a lookup is seen even when
  // the pixels come out right.
  for (const auto& line : logs) ADD_FAILURE() << "logged: " << line;
}

// A packaged font that replaces one under the same name leaves the labels that print with the
// old one working: their new glyphs still reach its texture.
TEST_F(Reader, LabelsOfAFontReplacedUnderItsNameStillGetTheirNewGlyphs) {
  std::string error;
  auto first = widgets::kit::DynamicFont::FromBytes(
      std::vector<std::uint8_t>(FontBytes().begin(), FontBytes().end()), "Font/swap", &error);
  ASSERT_TRUE(first) << error;
  // Registered and printed with before the package is loaded, so the label already holds this face
  // when the name passes to another.
  widgets::kit::DynamicFont::Register("Font/swap", first);
  auto* label = Widget<widgets::UILabel>(
      Panel(), "label", {0, 0},
      {{"font", "Font/swap"}, {"fontSize", 24}, {"overflowMethod", 2}, {"text", "一"}});
  ASSERT_GT(WhiteIn(Render(), -16, -16, 16, 16), 10) << "glyph pixels of 一";
  AddPackage("Font/swap", {{"Font/swap", FontBytes(), AssetType::Font}});
  BuildAndBoot();
  auto asset = LoadAndWait("Font/swap", AssetType::Font);
  ASSERT_EQ(asset->status, resources::LoadableStatus::Success) << asset->error;
  // Guards the rest of the test: had the name not changed hands, the checks below would hold
  // without showing anything about a replaced font.
  ASSERT_NE(widgets::kit::DynamicFont::Find("Font/swap"), first)
      << "the packaged face took the name";
  // This character was not in the label before, so its pixels need a glyph added to the old face
  // after the swap; keeping the glyphs already drawn would not be enough.
  label->SetText("田");
  gfx::Image image = Render();
  EXPECT_EQ(label->trueTypeFont(), first);
  EXPECT_GT(WhiteIn(image, -16, -16, 16, 16), 40) << "glyph pixels of 田";
}

}  // namespace
}  // namespace toolkitassets
