/*
 * Gives each rendering test a started device and puts process-wide render state back to known
 * values both before and after it. SetUp also installs a fresh pipeline asset, which a test can
 * replace through ResetAsset. Tests then draw with Render and judge the result through Pixel,
 * Events and ColorNear.
 */
#include "support/RenderTest.h"

#include <cmath>
#include <sstream>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/BlurUtils.h"
#include "render/CoreUtils.h"
#include "render/DrawMainLightPass.h"

namespace testing_support {

// These settings are static and outlive a test, so a new global that tests change needs its reset
// here.
void ResetRenderState() {
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  engine::FrameLoop::ResetWorld();
  gfx::RenderSettings::Reset();
  gfx::Shader::ResetGlobals();
  gfx::SystemInfo::ClearOverride();
  render::CoreUtils::ClearFormatAnswers();
  render::BlurUtils::ReleaseRenderTexture();
  render::BlurUtils::CountDown = 0;
  render::BlurUtils::releaseRT = true;
  render::DrawMainLightPass::shadowPointFiltering = false;
  gfx::Trace::Enable(false);
  gfx::Trace::Clear();
}

void RenderTest::SetUp() {
  std::string error;
  gfx::DeviceOptions options;
  options.width = options.height = kScreen;
  ASSERT_TRUE(gfx::Device::Start(options, &error)) << error;
  gfx::Device::SetScreenSize(kScreen, kScreen);
  engine::EngineLog::SetConsole(false);
  ResetRenderState();
  ResetAsset();
}

void RenderTest::TearDown() {
  ResetRenderState();
  // Safe only after ResetRenderState, which has cleared the raw pointer to this asset from the
  // graphics settings.
  asset_.reset();
  // Skips objects that are already gone or being destroyed, so a test may destroy its own.
  for (auto& ref : owned_)
    if (engine::Object* o = ref.get(); o && !o->IsDestroying()) engine::Object::Destroy(o);
  owned_.clear();
  gfx::Assets::FreeDestroyed();
  engine::EngineLog::SetConsole(true);
}

render::TQRenderPipelineAsset& RenderTest::ResetAsset() {
  // Cleared first because the assignment below frees the old asset while the settings would still
  // point to it.
  gfx::GraphicsSettings::SetRenderPipelineAsset(nullptr);
  asset_ = std::make_unique<render::TQRenderPipelineAsset>();
  gfx::GraphicsSettings::SetRenderPipelineAsset(asset_.get());
  return *asset_;
}

void RenderTest::Render() {
  gfx::RenderCameras(gfx::Camera::allCameras());
}

void RenderTest::Render(std::initializer_list<gfx::Camera*> cameras) {
  gfx::RenderCameras({cameras.begin(), cameras.size()});
}

gfx::Color RenderTest::Pixel(const gfx::Image& image, int x, int y) {
  // Here y counts up from the bottom while image rows count down from the top: in a picture 64
  // high, y = 0 reads row 63.
  const std::uint8_t* p = image.At(x, image.height - 1 - y);
  return gfx::Color(p[0], p[1], p[2], p[3]) / 255.0f;
}

std::vector<std::string> RenderTest::Events(gfx::TraceKind kind, bool what) {
  std::vector<std::string> out;
  for (const auto& e : gfx::Trace::OfKind(kind)) out.push_back(what ? e.what : e.detail);
  return out;
}

gfx::Mesh* RenderTest::quadMesh() {
  // Made on first use; later calls return the same mesh.
  if (!quad_) quad_ = Own(gfx::primitives::Quad());
  return quad_.get();
}

::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                     float tolerance) {
  // Written as a negated <= so that a NaN channel fails, which a plain > would let through.
  for (int i = 0; i < 4; ++i)
    if (!(std::fabs(actual[i] - expected[i]) <= tolerance)) {
      std::ostringstream s;
      s << "saw (" << actual.r << ", " << actual.g << ", " << actual.b << ", " << actual.a
        << "), expected (" << expected.r << ", " << expected.g << ", " << expected.b << ", "
        << expected.a << ") within " << tolerance;
      return ::testing::AssertionFailure() << s.str();
    }
  return ::testing::AssertionSuccess();
}

}  // namespace testing_support
