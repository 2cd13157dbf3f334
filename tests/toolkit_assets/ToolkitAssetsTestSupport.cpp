/*
 * Builds the scene that the toolkit asset tests draw into and reads the pixels back. SetUp puts a
 * UI root and its camera on top of the base fixture's fresh resource system; a test then declares
 * packages, calls BuildAndBoot, loads, adds widgets under a panel and calls Render. The root's
 * height and the screen's are the same number, which is what lets At turn interface points into
 * pixels by a plain shift.
 */
#include "ToolkitAssetsTestSupport.h"

#include <fstream>
#include <sstream>

#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Pipeline.h"
#include "resources/ToolkitAssets.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIPanel.h"
#include "widgets/kit/UIRoot.h"

namespace toolkitassets {

void ToolkitAssetsTest::SetUp() {
  ResourceTest::SetUp();
  resources::InstallToolkitAssets();
  // The folder list belongs to the process, not to the fixture, so it is emptied before the test
  // as well as after it.
  widgets::kit::AssetSource::ClearFolders();
  std::string error;
  ASSERT_TRUE(gfx::Device::Start({kScreen, kScreen}, &error)) << error;
  gfx::Device::SetScreenSize(kScreen, kScreen);
  root = widgets::kit::UIRoot::CreateHierarchy("UI Root", kScreen)->sceneObject();
  camera = root->transform().Find("Camera")->sceneObject()->GetComponent<gfx::Camera>();
  camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor({0, 0, 1, 1});
}

void ToolkitAssetsTest::TearDown() {
  widgets::kit::AssetSource::ClearFolders();
  ResourceTest::TearDown();
}

void ToolkitAssetsTest::BuildAndBoot() {
  // Touches the packages declared so far, so declarations have to come before this call. A failed
  // build returns before Boot.
  for (auto& package : sources.packages) package.builtin = pack::Builtin::Pack;
  ASSERT_TRUE(Build("1", true).ok());
  Boot();
}

std::shared_ptr<resources::Asset> ToolkitAssetsTest::LoadAndWait(const std::string& path,
                                                                 packages::AssetType type) {
  auto asset = resources::Asset::LoadAsync(path, type);
  // EXPECT, because ASSERT cannot be used in a function that returns a value; after a timeout the
  // caller gets the unfinished asset.
  EXPECT_TRUE(RunUntil([&] { return asset->isDone(); })) << path << " did not finish loading";
  return asset;
}

engine::SceneObject* ToolkitAssetsTest::Panel() {
  auto* panel = engine::SceneObject::Create("panel", root);
  panel->AddComponent<widgets::kit::UIPanel>();
  return panel;
}

gfx::Image ToolkitAssetsTest::Render() {
  // The frame comes before the drawing, so per-frame updates have run on widgets just added or
  // changed.
  engine::FrameLoop::RunFrame();
  gfx::RenderCameras({&camera, 1});
  return gfx::Device::ReadScreen();
}

glm::ivec4 ToolkitAssetsTest::At(const gfx::Image& image, int x, int y) {
  // Moves the origin from the centre to the top left and flips y: (0, 0) is column 32, row 31, and
  // (-16, 16) is column 16, row 15. Both coordinates must lie in -32..31.
  const std::uint8_t* p = image.At(x + kScreen / 2, kScreen / 2 - 1 - y);
  return {p[0], p[1], p[2], p[3]};
}

int ToolkitAssetsTest::WhiteIn(const gfx::Image& image, int x0, int y0, int x1, int y1) {
  int white = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) {
      glm::ivec4 c = At(image, x, y);
      // The blue background has no red or green, so it is not counted.
      if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
    }
  return white;
}

const std::string& FontBytes() {
  // Read once per process and shared by reference. A file that cannot be opened gives an empty
  // string.
  static const std::string bytes = [] {
    std::ifstream in(widgets::kit::DynamicFont::kDefaultFontFile, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }();
  return bytes;
}

std::string Png(int width, int height, glm::u8vec4 left, glm::u8vec4 right, int split) {
  gfx::Image image(width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      glm::u8vec4 c = x < split ? left : right;
      std::uint8_t* p = image.At(x, y);
      for (int i = 0; i < 4; ++i) p[i] = c[i];
    }
  std::vector<std::uint8_t> png;
  gfx::EncodePng(image, &png);
  return std::string(png.begin(), png.end());
}

std::string Png(int width, int height, glm::u8vec4 rgba) {
  // With the split at the full width, each column falls on the left side.
  return Png(width, height, rgba, rgba, width);
}

}  // namespace toolkitassets
