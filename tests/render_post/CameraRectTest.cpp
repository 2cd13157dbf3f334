// Cameras that share the screen side by side each keep their pixel rectangle through
// post-processing, and a camera with nothing of the 3D scene to show runs none.
#include "PostTestSupport.h"
#include "platform/engine/SceneObject.h"
#include "render/CameraCommandBufferEvent.h"
#include "render/TQPipelineEffectProfile.h"

namespace {

using posttest::ColorNear;
using posttest::PostTest;

// The colours stay below the bloom threshold, so that a glow of one half cannot reach the other.
const gfx::Color kLeft{0.6f, 0.1f, 0.1f, 1.0f};
const gfx::Color kRight{0.1f, 0.5f, 0.2f, 1.0f};

struct RectCase {
  const char* name;
  bool profile;        // the settings name a profile
  bool effects;        // bloom and grading on in it (else every effect off)
  bool noPostEffect;   // post-processing off for the pipeline
  bool copies = true;  // the colour and depth copies on (off, nothing reads the image)
  friend void PrintTo(const RectCase& c, std::ostream* os) { *os << c.name; }
};

class SideBySide : public PostTest, public ::testing::WithParamInterface<RectCase> {
 protected:
  void Configure(const RectCase& c) {
    asset().gammaSpaceUI = false;
    asset().noPostEffect = c.noPostEffect;
    asset().generateOpaqueTexture = asset().generateDepthTexture = c.copies;
    if (c.profile) asset().effectSetting = c.effects ? Profile("effects") : PlainProfile("plain");
  }
  // A camera far out on the x axis that sees only a wall of its colour.
  gfx::Camera* WallCamera(const std::string& name, float x, const gfx::Color& color) {
    AddQuad(name + " wall", color, {x, 0, 5}, 40.0f);
    return AddCamera(name, 0, gfx::CameraClearFlags::SolidColor, {x, 0, 0});
  }
  // What a camera shows alone on the whole screen: the colour its half must show.
  gfx::Color Alone(gfx::Camera* camera) {
    Render({camera});
    return Pixel(Screen(), kScreen / 2, kScreen / 2);
  }
};

TEST_P(SideBySide, EachCameraKeepsItsHalf) {
  const RectCase& c = GetParam();
  Configure(c);
  gfx::Camera* left = WallCamera("left", -100.0f, kLeft);
  gfx::Camera* right = WallCamera("right", 100.0f, kRight);
  const gfx::Color leftAlone = Alone(left), rightAlone = Alone(right);
  ASSERT_FALSE(ColorNear(leftAlone, rightAlone, 0.1f)) << c.name << ": the walls must differ";

  left->SetRect({0.0f, 0.0f, 0.5f, 1.0f});
  right->SetRect({0.5f, 0.0f, 0.5f, 1.0f});
  Render({left, right});
  const gfx::Image shot = Screen();
  for (int y : {4, kScreen / 2, kScreen - 5}) {
    EXPECT_TRUE(ColorNear(Pixel(shot, kScreen / 4, y), leftAlone)) << c.name << ", left, y " << y;
    EXPECT_TRUE(ColorNear(Pixel(shot, 3 * kScreen / 4, y), rightAlone))
        << c.name << ", right, y " << y;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cameras, SideBySide,
    ::testing::Values(RectCase{"composite_of_a_profile_with_every_effect_off", true, false, false},
                      RectCase{"bloom_and_grading", true, true, false},
                      RectCase{"post_processing_off_for_the_pipeline", true, true, true},
                      RectCase{"no_profile", false, false, false},
                      RectCase{"straight_to_the_screen", false, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// The black camera behind the start-up screens sees every layer but draws only the interface.
class UiOnlyFrame : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    asset().effectSetting = Profile("effects");
    camera = AddCamera("behind the interface", 0);
    const int ui = engine::LayerNames::NameToLayer("UI");
    AddQuad("panel", {0.9f, 0.9f, 0.9f, 1}, {0, 0, 5}, 1.0f, ui);
  }
  static int Ran(const std::string& pass) { return Count(gfx::TraceKind::Sample, "begin " + pass); }

 public:
  void AddSceneObject() { AddQuad("ground", {0.3f, 0.3f, 0.3f, 1}, {0, -2, 6}, 2.0f); }
  gfx::Camera* camera = nullptr;
};

TEST_F(UiOnlyFrame, RunsNoPostProcessingWithNothingOfTheSceneInView) {
  Render();
  EXPECT_EQ(Ran("DrawBloomPass"), 0);
  EXPECT_EQ(Ran("UberPass"), 0);
  EXPECT_EQ(Count(gfx::TraceKind::Keyword, "+COLORGRADING_ENABLE"), 0);
  EXPECT_EQ(Ran("DrawOnlyUIPass"), 1) << "the interface is still drawn";
  EXPECT_TRUE(ColorNear(Pixel(Screen(), kScreen / 2, kScreen / 2), {0.9f, 0.9f, 0.9f, 1}, 0.02f));
  // Without the copies, as the player ships, such a frame needs no target at all.
  asset().generateOpaqueTexture = asset().generateDepthTexture = false;
  gfx::Trace::Clear();
  Render();
  EXPECT_EQ(Events(gfx::TraceKind::GetTemporary), std::vector<std::string>{});
  EXPECT_TRUE(ColorNear(Pixel(Screen(), kScreen / 2, kScreen / 2), {0.9f, 0.9f, 0.9f, 1}, 0.02f));
}

struct PictureCase {
  const char* name;
  // Adds what makes a picture; returns what to undo afterwards.
  std::function<std::function<void()>(UiOnlyFrame&)> add;
};

class UiOnlyFrameWith : public UiOnlyFrame, public ::testing::WithParamInterface<PictureCase> {};

TEST_P(UiOnlyFrameWith, PostProcessingRuns) {
  const std::function<void()> undo = GetParam().add(*this);
  Render();
  if (undo) undo();
  EXPECT_EQ(Ran("DrawBloomPass"), 1) << GetParam().name;
  EXPECT_EQ(Ran("UberPass"), 1) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, UiOnlyFrameWith,
    ::testing::Values(PictureCase{"an_object_of_the_scene_in_view",
                                  [](UiOnlyFrame& t) -> std::function<void()> {
                                    t.AddSceneObject();
                                    return nullptr;
                                  }},
                      PictureCase{"the_sky",
                                  [](UiOnlyFrame& t) -> std::function<void()> {
                                    t.camera->SetClearFlags(gfx::CameraClearFlags::Skybox);
                                    return nullptr;
                                  }},
                      // Other code may draw into the scene's image at any stage.
                      PictureCase{"an_injected_buffer",
                                  [](UiOnlyFrame&) -> std::function<void()> {
                                    using render::CameraCommandBufferEvent;
                                    constexpr auto stage =
                                        render::CommandBufferEventType::AfterOpaque;
                                    gfx::CommandBuffer* b =
                                        CameraCommandBufferEvent::AddCommandBuffer("x", stage);
                                    return [b]() mutable {
                                      CameraCommandBufferEvent::RemoveCommandBuffer(b, stage);
                                    };
                                  }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
