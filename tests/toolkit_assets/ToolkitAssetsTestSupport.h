#pragma once

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ResourceTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Image.h"
#include "resources/Asset.h"

namespace toolkitassets {

using resourcestest::TestAsset;
namespace fs = std::filesystem;

// The resource tests' fresh resource system with the toolkit's decoders and reader installed,
// no asset folder, and a 64x64 screen showing 64 interface units (one unit a pixel, origin at
// the centre) cleared to blue.
class ToolkitAssetsTest : public resourcestest::ResourceTest {
 public:
  static constexpr int kScreen = 64;

 protected:
  void SetUp() override;
  void TearDown() override;

  // Packs what was declared into the read-only folder and runs the boot steps.
  void BuildAndBoot();
  // Loads an asset through the resource system and runs frames until it has finished.
  std::shared_ptr<resources::Asset> LoadAndWait(const std::string& path, packages::AssetType type);

  // An object with a panel under the root.
  engine::SceneObject* Panel();
  // A widget at interface point `at` under `parent`, set up from template fields.
  template <class T>
  T* Widget(engine::SceneObject* parent, const char* name, glm::vec2 at,
            const nlohmann::json& fields) {
    auto* o = engine::SceneObject::Create(name, parent);
    o->transform().SetLocalPosition({at, 0});
    T* widget = o->AddComponent<T>();
    widget->ReadFields(fields);
    return widget;
  }

  gfx::Image Render();
  // Read-back pixel at interface point (x, y).
  static glm::ivec4 At(const gfx::Image& image, int x, int y);
  // Pixels in [x0, x1) x [y0, y1) that are near white.
  static int WhiteIn(const gfx::Image& image, int x0, int y0, int x1, int y1);

  engine::SceneObject* root = nullptr;
  gfx::Camera* camera = nullptr;
};

// The bytes of the CJK face installed with the system.
const std::string& FontBytes();
// A PNG of `width` x `height`, the left `split` columns `left`, the others `right`.
std::string Png(int width, int height, glm::u8vec4 left, glm::u8vec4 right, int split);
std::string Png(int width, int height, glm::u8vec4 rgba);

}  // namespace toolkitassets
