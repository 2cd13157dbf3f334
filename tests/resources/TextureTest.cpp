/*
 * Loads a small PNG package onto scene objects through AssetTools and checks what reaches the
 * object, its widget and the asset's reference count. The fixture builds the package into the
 * installed version and boots; each test then starts a load and runs frames until its callback has
 * fired. The asset found by its path is shared state: binding it to an object takes a reference,
 * and destroying the object gives it back.
 */
#include "ResourceTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "resources/Asset.h"
#include "resources/AssetObjects.h"
#include "resources/AssetTools.h"
#include "resources/InstantiateAsset.h"
#include "widgets/UITexture.h"

namespace resourcestest {
namespace {

using resources::AssetTools;

std::string Png(int width, int height) {
  gfx::Image image(width, height);
  // Byte i holds i modulo 256, so the pixels are the same on each run.
  for (std::size_t i = 0; i < image.rgba.size(); ++i) image.rgba[i] = static_cast<std::uint8_t>(i);
  std::vector<std::uint8_t> png;
  gfx::EncodePng(image, &png);
  return std::string(png.begin(), png.end());
}

class Textures : public ResourceTest {
 protected:
  void SetUp() override {
    ResourceTest::SetUp();
    AddPackage("Texture/bg_denglu",
               {{"Texture/bg_denglu", Png(8, 4), packages::AssetType::Texture}},
               pack::Builtin::Pack);
    Build("1", true);
    Boot();
  }
};

TEST_F(Textures, ObjectWithoutATextureWidgetGetsNothingButTheCallbackRuns) {
  auto* go = engine::SceneObject::Create("bg");
  // Switched off beforehand, so the check below can tell whether the load switched it on.
  go->SetActive(false);
  int calls = 0;
  AssetTools::LoadTextureByRelateName(go, "Texture/bg_denglu", false, [&] { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
  EXPECT_EQ(calls, 1);
  EXPECT_FALSE(go->activeSelf()) << "only an object with a texture widget is switched on";
  auto asset = resources::Asset::Find("Texture/bg_denglu");
  ASSERT_TRUE(asset);
  auto* texture = asset->Get<resources::TextureAsset>();
  ASSERT_TRUE(texture);
  EXPECT_EQ(texture->width(), 8);
  EXPECT_EQ(texture->height(), 4);
}

TEST_F(Textures, SecondLoadForTheSameObjectReusesTheBoundAssetAtOnce) {
  auto* go = engine::SceneObject::Create("bg");
  int calls = 0;
  AssetTools::LoadTextureByRelateName(go, "Texture/bg_denglu", false, [&] { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
  auto asset = resources::Asset::Find("Texture/bg_denglu");
  const auto count = asset->Count;
  AssetTools::LoadTextureByRelateName(go, "Texture/bg_denglu", false, [&] { ++calls; });
  // No frame has run since the second call, so a count of 2 means its callback fired before it
  // returned.
  EXPECT_EQ(calls, 2) << "completed inside the call";
  EXPECT_EQ(asset->Count, count) << "no second reference";
}

TEST_F(Textures, BoundTextureIsReleasedWithItsObject) {
  auto* go = engine::SceneObject::Create("bg");
  bool done = false;
  AssetTools::LoadTextureByRelateName(go, "Texture/bg_denglu", false, [&] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  auto asset = resources::Asset::Find("Texture/bg_denglu");
  EXPECT_EQ(asset->Count, 1);
  engine::Object::Destroy(go);
  // The count is read after one more frame, which lets the destruction take its course.
  RunFrames(1);
  EXPECT_EQ(asset->Count, 0);
}

TEST_F(Textures, MissingTextureLeavesTheWidgetAndStillCallsBack) {
  auto* go = engine::SceneObject::Create("bg");
  int calls = 0;
  AssetTools::LoadTextureByRelateName(go, "Texture/none", true, [&] { ++calls; });
  ASSERT_TRUE(RunUntil([&] { return calls > 0; }));
  // Without an object there is nothing to wait for: the callback has to run inside this call, as
  // no frames follow.
  AssetTools::LoadTextureByRelateName(nullptr, "Texture/bg_denglu", false, [&] { ++calls; });
  EXPECT_EQ(calls, 2) << "a missing object still gets its callback";
}

TEST_F(Textures, WidgetTakesTheTextureAndItsPixelSize) {
  std::string error;
  if (!gfx::Device::Start({16, 16}, &error)) GTEST_SKIP() << "no graphics device: " << error;
  auto* go = engine::SceneObject::Create("bg");
  auto* widget = go->AddComponent<widgets::UITexture>();
  go->SetActive(false);
  bool done = false;
  // With true as the third argument the widget is expected to take the picture's own size, 8 by 4.
  AssetTools::LoadTextureByRelateName(go, "Texture/bg_denglu", true, [&] { done = true; });
  ASSERT_TRUE(RunUntil([&] { return done; }));
  ASSERT_TRUE(widget->mainTexture());
  EXPECT_EQ(widget->mainTexture()->width(), 8);
  EXPECT_EQ(widget->width(), 8);
  EXPECT_EQ(widget->height(), 4);
  EXPECT_TRUE(go->activeSelf());
  widget->SetDimensions(100, 50);
  EXPECT_EQ(widget->width(), 100) << "a later explicit size wins";
}

}  // namespace
}  // namespace resourcestest
