#include <memory>

#include "InfoTestSupport.h"
#include "platform/device/QualitySettings.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Display.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/Trace.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

using device::QualitySettings;
using render::MsaaQuality;
using render::TQRenderPipelineAsset;

constexpr int kVeryLow = 0;  // shadows to 15, render scale 0.5, one cascade, no multisampling
constexpr int kUltra = 5;    // 150, full scale, four cascades, 4x multisampling

class QualityReachesThePipeline : public infotest::InfoTest {
 protected:
  void SetUp() override {
    InfoTest::SetUp();
    std::string error;
    ASSERT_TRUE(gfx::Device::Start({64, 64}, &error)) << error;
    gfx::Device::SetScreenSize(64, 64);
    gfx::Trace::Enable(true);
    auto* o = engine::SceneObject::Create("camera");
    camera_ = o->AddComponent<gfx::Camera>();
    camera_->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  }
  void TearDown() override {
    gfx::Trace::Enable(false);
    gfx::Trace::Clear();
    gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
    asset_.reset();
    InfoTest::TearDown();
  }
  TQRenderPipelineAsset& Install() {
    asset_ = std::make_unique<TQRenderPipelineAsset>();
    gfx::GraphicsSettings::SetRenderPipelineAsset(asset_.get());
    return *asset_;
  }
  // The size of the camera's colour target in one rendered frame ("32x32").
  std::string RenderTargetSize() {
    gfx::Trace::Clear();
    gfx::RenderCameras({&camera_, 1});
    for (const auto& e : gfx::Trace::OfKind(gfx::TraceKind::GetTemporary))
      if (e.what == "_ColorTarget0") return e.detail.substr(0, e.detail.find(' '));
    return "none";
  }

  gfx::Camera* camera_ = nullptr;
  std::unique_ptr<TQRenderPipelineAsset> asset_;
};

TEST_F(QualityReachesThePipeline, CheapValuesAtOnceTheExpensiveOnesAtTheNextPipeline) {
  TQRenderPipelineAsset& asset = Install();
  // This first frame makes the pipeline, which the later comparison with currentPipeline needs.
  ASSERT_EQ(RenderTargetSize(), "64x64");
  ASSERT_TRUE(asset.useCascades);
  gfx::RenderPipeline* first = gfx::RenderPipelineManager::currentPipeline();

  QualitySettings::SetQualityLevel(kVeryLow, false);
  EXPECT_EQ(asset.shadowDistance, 15);
  // Half of the 64 pixel screen, from the level's render scale of 0.5.
  EXPECT_EQ(RenderTargetSize(), "32x32") << "the render scale reaches the next frame";
  EXPECT_EQ(gfx::RenderPipelineManager::currentPipeline(), first) << "no new pipeline";
  EXPECT_TRUE(asset.useCascades) << "held until the pipeline is made again";
  EXPECT_EQ(gfx::Display::vSyncCount(), 0);

  asset.OnValidate();
  // Called only for the frame it renders, which makes the new pipeline after OnValidate; the size
  // is not needed.
  RenderTargetSize();
  EXPECT_FALSE(asset.useCascades) << "the next pipeline takes what was held";
}

TEST_F(QualityReachesThePipeline, ExpensiveChangesRemakeThePipelineForTheNextFrame) {
  TQRenderPipelineAsset& asset = Install();
  RenderTargetSize();
  QualitySettings::SetQualityLevel(kVeryLow, true);
  // No frame lies between the change and this check: with the expensive flag the asset has the
  // value immediately.
  EXPECT_FALSE(asset.useCascades);
  EXPECT_EQ(gfx::RenderPipelineManager::currentPipeline(), nullptr) << "disposed";
  QualitySettings::SetQualityLevel(kUltra, true);
  EXPECT_EQ(asset.msaaQuality, MsaaQuality::_4x);
  EXPECT_TRUE(asset.useCascades);
  EXPECT_EQ(asset.shadowDistance, 150);
  // This render makes the new pipeline, so the check for a non-null one has to come after it.
  EXPECT_EQ(RenderTargetSize(), "64x64");
  EXPECT_NE(gfx::RenderPipelineManager::currentPipeline(), nullptr);
}

TEST_F(QualityReachesThePipeline, AChangeWithoutAPipelineWaitsForTheFirstOne) {
  // No asset is installed yet, so the change has nothing to act on and must be remembered.
  QualitySettings::SetQualityLevel(kVeryLow, true);
  TQRenderPipelineAsset& asset = Install();
  EXPECT_EQ(asset.renderScale, 1) << "the file's value until a pipeline is made";
  EXPECT_EQ(RenderTargetSize(), "32x32");
  EXPECT_FALSE(asset.useCascades);
  EXPECT_EQ(asset.shadowDistance, 15);
}

}  // namespace
