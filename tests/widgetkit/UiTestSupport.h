#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Input.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Image.h"
#include "support/WorldTest.h"
#include "widgets/UIAtlas.h"
#include "widgets/kit/UICamera.h"
#include "widgets/kit/UIPanel.h"

namespace uitest {

// Fresh world, fixed 20 ms frames, quiet console; the panel counters start at zero.
class UiTest : public ::testing::Test {
 public:
  static constexpr int kScreen = 64;

 protected:
  // With a graphics device: textures exist and batches get renderers.
  explicit UiTest(bool withDevice = false) : withDevice_(withDevice) {}

  void SetUp() override {
    testing_support::ResetEngine();
    engine::EngineLog::SetConsole(false);
    widgets::kit::UIPanel::stats() = {};
    widgets::kit::UICamera::ResetInput();
    if (withDevice_) {
      std::string error;
      ASSERT_TRUE(gfx::Device::Start({kScreen, kScreen}, &error)) << error;
      gfx::Device::SetScreenSize(kScreen, kScreen);
    }
  }
  void TearDown() override {
    testing_support::ResetEngine();
    engine::EngineLog::SetConsole(true);
  }

  // An object with a panel, at the top of the scene.
  engine::SceneObject* MakePanel(const std::string& name = "panel", int depth = 0) {
    auto* o = engine::SceneObject::Create(name);
    o->AddComponent<widgets::kit::UIPanel>()->SetDepth(depth);
    return o;
  }
  template <class T>
  T* MakeWidget(engine::SceneObject* parent, const std::string& name = "w") {
    return engine::SceneObject::Create(name, parent)->AddComponent<T>();
  }

 private:
  bool withDevice_;
};

// An atlas of one `size` x `size` sprite "s" (borders as given) in a solid-colour image.
inline std::shared_ptr<widgets::UIAtlas> SolidAtlas(const std::string& name, int size,
                                                    glm::u8vec4 rgba, int border = 0) {
  gfx::Image image(size, size);
  for (int i = 0; i < size * size; ++i)
    for (int c = 0; c < 4; ++c) image.rgba[i * 4 + c] = rgba[c];
  std::string b = std::to_string(border);
  std::string json =
      "{\"name\":\"" + name + "\",\"width\":" + std::to_string(size) +
      ",\"height\":" + std::to_string(size) +
      ",\"sprites\":[{\"name\":\"s\",\"x\":0,\"y\":0,\"width\":" + std::to_string(size) +
      ",\"height\":" + std::to_string(size) + ",\"border\":[" + b + "," + b + "," + b + "," + b +
      "]}]}";
  std::string error;
  auto atlas = widgets::UIAtlas::Parse(json, name, std::move(image), &error);
  EXPECT_TRUE(atlas) << error;
  return atlas;
}

}  // namespace uitest
