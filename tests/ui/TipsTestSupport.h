/*
 * Builds the scene that tests of the tips pool run in, and clears its shared hooks afterwards.
 * SetUp goes from clock and content folder to the UI root, then the layers, the colour lookup and
 * the parsed template. The pool comes last, once its template source is installed. The hooks are
 * static, so they would outlive a test if TearDown did not reset them.
 */
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Singleton.h"
#include "core/UtilityColor.h"
#include "resources/AssetObjects.h"
#include "ui/UILayerMgr.h"
#include "ui/UITipsViewPool.h"
#include "widgetkit/UiTestSupport.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/UIRoot.h"

namespace uitest {

// "UI Root" with its layers, the tips pool under "GameManager" reading the demo tip template,
// and a colour table of three rows.
class TipsTest : public UiTest {
 protected:
  static constexpr const char* kContent = WRENHOLD_SOURCE_DIR "/content/ui";

  void SetUp() override {
    UiTest::SetUp();
    // A step of 1/64 second is exact in binary, so summed frame times carry no rounding error.
    engine::FrameLoop::UseFixedStep(1.0 / 64);
    widgets::kit::AssetSource::ClearFolders();
    widgets::kit::AssetSource::AddFolder(kContent);
    core::Singleton<ui::UILayerMgr>::SetInstance(nullptr);
    root = widgets::kit::UIRoot::CreateHierarchy()->sceneObject();
    ui::UILayerMgr::Instance().LayerInit();
    core::UtilityColor::SetColorCodeLookup([](std::int32_t type) -> std::string {
      switch (type) {
        case 1:
          return "[f5f5f5]";
        case 12:
          return "[00ff00]";
        case 16:
          return "[ff0000]";
      }
      return "";
    });
    std::ifstream in(std::string(kContent) + "/Prefabs/UITipsView.json");
    std::stringstream text;
    text << in.rdbuf();
    std::string error;
    tipTemplate = resources::TemplateAsset::Parse("Prefabs/UITipsView", text.str(), "test", &error);
    ASSERT_TRUE(tipTemplate) << error;
    // The lambda keeps a raw pointer, so tipTemplate must stay alive until TearDown clears the
    // source.
    ui::UITipsViewPool::SetTemplateSource(
        [t = tipTemplate.get()](engine::SceneObject* parent) { return t->Instantiate(parent); });
    pool = ui::UITipsViewPool::Create();
  }
  void TearDown() override {
    ui::UITipsViewPool::SetTemplateSource(nullptr);
    core::UtilityColor::SetColorCodeLookup(nullptr);
    UiTest::TearDown();
    core::Singleton<ui::UILayerMgr>::SetInstance(nullptr);
  }
  // Rounds to the nearest frame: 0.1 s gives 6.4 + 0.5, cut to 6 frames.
  static void Seconds(float s) { engine::FrameLoop::RunFrames(static_cast<int>(s * 64 + 0.5f)); }
  engine::SceneObject* Layer(ui::UILayerType type) {
    return ui::UILayerMgr::Instance().GetParent(type);
  }

  engine::SceneObject* root = nullptr;
  ui::UITipsViewPool* pool = nullptr;
  std::unique_ptr<resources::TemplateAsset> tipTemplate;
};

}  // namespace uitest
