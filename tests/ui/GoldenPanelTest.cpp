/*
 * Builds one small interface panel, draws it and compares the pixels with a stored PNG. SetUp
 * builds the scene anew for each test, Render runs a frame and reads the screen back, and the two
 * tests differ in who draws: the engine's own renderer, held to a tight tolerance, or the
 * installed render pipeline, held to a looser one. Both rest on the same golden image, which the
 * first test may write and the second must be able to load. Positions are in interface units,
 * which match pixels one to one here.
 */
#include <gtest/gtest.h>

#include "support/Golden.h"

#include <cstdlib>
#include <filesystem>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Texture.h"
#include "render/InstallPipeline.h"
#include "widgetkit/UiTestSupport.h"
#include "widgets/UILabel.h"
#include "widgets/UISlider.h"
#include "widgets/UISprite.h"
#include "widgets/UITexture.h"
#include "widgets/kit/AssetSource.h"
#include "widgets/kit/BoxCollider.h"
#include "widgets/kit/DynamicFont.h"
#include "widgets/kit/UIButton.h"
#include "widgets/kit/UIRoot.h"

namespace {

using namespace widgets;

constexpr int kSize = 128;
constexpr const char* kGolden = WRENHOLD_FIXTURES "/ui/golden_panel.png";
// Each channel of each pixel within this of the golden image.
constexpr int kTolerance = 6;

// A 128x128 screen showing 128 interface units over a dark grey background: a panel with a
// texture, a label, a slider at 0.5 and a button, built from the demo atlas and the CJK font.
class GoldenPanelTest : public uitest::UiTest {
 protected:
  GoldenPanelTest() : UiTest(true) {}
  void SetUp() override {
    UiTest::SetUp();
    gfx::Device::SetScreenSize(kSize, kSize);
    // Drops folders registered earlier, so that content/ui is the only one when BuildPanel looks
    // up its atlas and font.
    widgets::kit::AssetSource::ClearFolders();
    widgets::kit::AssetSource::AddFolder(WRENHOLD_SOURCE_DIR "/content/ui");
    auto* root = widgets::kit::UIRoot::CreateHierarchy("UI Root", kSize)->sceneObject();
    camera = root->transform().Find("Camera")->sceneObject()->GetComponent<gfx::Camera>();
    camera->SetClearFlags(gfx::CameraClearFlags::SolidColor);
    camera->SetBackgroundColor({0.15f, 0.15f, 0.18f, 1});
    BuildPanel(root);
  }
  void TearDown() override {
    // Runs after both tests, even the one that installs nothing, so that a pipeline installed here
    // cannot draw for a later test. The screen size is global too and goes back to kScreen before
    // the base class tears down.
    render::UninstallPipeline();
    gfx::Device::SetScreenSize(kScreen, kScreen);
    UiTest::TearDown();
  }

  // Makes a child of `parent` and puts a widget of type T on it. `pos` is relative to the parent,
  // so nested widgets move with it.
  template <class T>
  T* At(engine::SceneObject* parent, const char* name, glm::vec2 pos, int depth) {
    auto* o = engine::SceneObject::Create(name, parent);
    o->transform().SetLocalPosition({pos, 0});
    T* w = o->AddComponent<T>();
    w->SetDepth(depth);
    return w;
  }
  // Returns void because the ASSERT macros need it. SetUp calls this, so a missing atlas or font
  // is a fatal failure there and googletest skips the test body.
  void BuildPanel(engine::SceneObject* root) {
    auto* panel = engine::SceneObject::Create("panel", root);
    panel->AddComponent<widgets::kit::UIPanel>()->SetDepth(10);
    auto atlas = UIAtlas::Find("Atlas/zjm_skilldi");
    ASSERT_TRUE(atlas);
    auto font = widgets::kit::DynamicFont::Find("Font/simhei");
    ASSERT_TRUE(font);

    auto* frame = At<UISprite>(panel, "frame", {0, 0}, 0);
    frame->SetAtlas(atlas);
    frame->SetSpriteName("zjm_skilldi");
    frame->SetType(UISprite::Type::Sliced);
    frame->SetDimensions(120, 120);

    // A texture: a 16x16 colour ramp drawn at 32x32.
    gfx::Image ramp(16, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) {
        std::uint8_t* p = ramp.At(x, y);
        // 17 is 255 / 15, so the 16 steps span the whole byte: x = 0 gives 0 and x = 15 gives 255.
        // Red grows with x and green with y, so a flipped or mirrored texture shows up in the
        // comparison.
        p[0] = static_cast<std::uint8_t>(x * 17);
        p[1] = static_cast<std::uint8_t>(y * 17);
        p[2] = 200;
        p[3] = 255;
      }
    // The fixture owns the texture, since the widget below gets only a raw pointer; a local would
    // be destroyed before Render draws it.
    texture = std::make_unique<gfx::Texture2D>(16, 16, gfx::TextureFormat::RGBA32, "ramp");
    // At 32x32 each texel covers 2x2 pixels; point sampling keeps the edges hard instead of
    // blending neighbours.
    texture->SetFilterMode(gfx::FilterMode::Point);
    texture->LoadImage(ramp);
    auto* tex = At<UITexture>(panel, "texture", {-36, 34}, 1);
    tex->SetMainTexture(texture.get());
    tex->SetDimensions(32, 32);

    auto* label = At<UILabel>(panel, "label", {16, 34}, 2);
    label->SetTrueTypeFont(font);
    label->SetOverflow(UILabel::Overflow::ResizeFreely);
    label->SetFontSize(18);
    label->effectStyle = UILabel::Effect::Outline;
    label->SetText("音量[ffd700]50[-]");

    auto* sliderObject = engine::SceneObject::Create("slider", panel);
    sliderObject->transform().SetLocalPosition({0, -4, 0});
    auto* track = sliderObject->AddComponent<UISprite>();
    track->SetAtlas(atlas);
    track->SetSpriteName("zjm_skilldi");
    track->SetType(UISprite::Type::Sliced);
    track->SetDimensions(96, 24);
    track->SetDepth(1);
    auto* fill = At<UISprite>(sliderObject, "fill", {0, 0}, 2);
    fill->SetAtlas(uitest::SolidAtlas("fill", 4, {80, 200, 120, 255}));
    fill->SetSpriteName("s");
    // The full bar is centred and spans x -44 to 44. At 0.5 only the left half stays, which the
    // pipeline test probes at x -20 and 20.
    fill->SetDimensions(88, 12);
    auto* slider = sliderObject->AddComponent<widgets::UISlider>();
    slider->foregroundWidget = fill->sceneObject();
    slider->SetValue(0.5f);

    auto* button = At<UISprite>(panel, "button", {0, -40}, 1);
    button->SetAtlas(atlas);
    button->SetSpriteName("zjm_skilldi");
    button->SetType(UISprite::Type::Sliced);
    button->SetDimensions(72, 28);
    button->SetColor({0.9f, 0.6f, 0.3f, 1});
    button->sceneObject()->AddComponent<widgets::kit::BoxCollider>();
    // Comes after the size is set and the collider is added, so there is a 72x28 widget and a box
    // to fit to it.
    button->ResizeCollider();
    button->sceneObject()->AddComponent<widgets::kit::UIButton>();
    // A child of the button, so {0, 0} is the button's own position, (0, -40) in the panel.
    auto* caption = At<UILabel>(button->sceneObject(), "caption", {0, 0}, 3);
    caption->SetTrueTypeFont(font);
    caption->SetOverflow(UILabel::Overflow::ResizeFreely);
    caption->SetFontSize(16);
    caption->SetText("确定");
  }
  // The order matters: the frame updates the widgets, the camera then draws them, and only then
  // does the screen hold the image to read back.
  gfx::Image Render() {
    engine::FrameLoop::RunFrame();
    gfx::RenderCameras({&camera, 1});
    return gfx::Device::ReadScreen();
  }

  // Belongs to the scene; SetUp finds it again for each test.
  gfx::Camera* camera = nullptr;
  std::unique_ptr<gfx::Texture2D> texture;
};

TEST_F(GoldenPanelTest, MatchesTheGoldenImage) {
  gfx::Image img = Render();
  ASSERT_EQ(img.width, kSize);
  auto result = testing_support::CompareWithGolden(
      img, kGolden, kTolerance, 0.0,
      (std::filesystem::temp_directory_path() / "golden_panel.").string());
  // A golden image written by this very run proves nothing about the drawing, so the test counts
  // as skipped, not passed.
  if (result.rewritten) GTEST_SKIP() << "golden image written to " << kGolden;
  EXPECT_TRUE(result.match);
}

TEST_F(GoldenPanelTest, ThePipelinesUiPassDrawsThePanel) {
  std::string error;
  ASSERT_TRUE(render::InstallPipeline(WRENHOLD_SOURCE_DIR "/content/render/pipeline.json", &error))
      << error;
  gfx::Image img = Render();
  gfx::Image golden;
  ASSERT_TRUE(gfx::LoadPng(kGolden, &golden, &error)) << error;
  // The slider's green fill: left half filled, right half not.
  auto px = [&](const gfx::Image& im, int x, int y) {
    // Turns interface units, with the origin in the centre and y up, into image columns and rows
    // counted from the top left: (-20, -4) reads column 44, row 67.
    const std::uint8_t* p = im.At(x + kSize / 2, kSize / 2 - 1 - y);
    return glm::ivec3(p[0], p[1], p[2]);
  };
  EXPECT_GT(px(img, -20, -4).g, 150);
  EXPECT_LT(px(img, 20, -4).g, 120);
  int close = 0;
  // Covers the 120x120 frame and leaves out the border. More than 12960 of the 14400 pixels must
  // be within 24 in each channel, which leaves room for small differences between the two
  // renderers, such as at edges.
  for (int y = -60; y < 60; ++y)
    for (int x = -60; x < 60; ++x) {
      glm::ivec3 d = glm::abs(px(img, x, y) - px(golden, x, y));
      if (std::max({d.x, d.y, d.z}) <= 24) ++close;
    }
  EXPECT_GT(close, 120 * 120 * 9 / 10) << "the pipeline draws what the engine's renderer draws";
}

}  // namespace
