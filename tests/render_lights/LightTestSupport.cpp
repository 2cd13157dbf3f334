/*
 * Builds small lit scenes for the lighting tests and records what the pipeline worked out about
 * lights for each camera. SetUp() registers a pass that copies the status into seen_ while a frame
 * renders, Render() empties that list beforehand, and tests then read it or sample the screen with
 * PixelAt().
 */
#include "LightTestSupport.h"

#include <cctype>
#include <cmath>
#include <sstream>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/SceneBuilder.h"
#include "render/TQRenderPipeline.h"

namespace lighttest {

// The base set-up comes first, and the asset is adjusted after it. Ambient light is global state;
// black leaves a surface lit by the test's own lights alone.
void LightTest::SetUp() {
  RenderTest::SetUp();
  gfx::RenderSettings::ambientLight = gfx::Color(0.0f, 0.0f, 0.0f, 1.0f);
  // The factory and the pass body both capture this, so the registration must not outlive the
  // fixture.
  statusPass_ = std::make_unique<ScopedPass>(kStatusPass, [this] {
    return std::make_unique<LambdaPass>([this](LambdaPass& pass, render::ContextStatus& status) {
      SeenStatus s;
      gfx::Camera* camera = pass.owner()->camera;
      s.camera = camera && camera->sceneObject() ? camera->sceneObject()->name() : "";
      s.mainLightIndex = status.mainLightIndex;
      s.shadowLightIndex = status.shadowLightIndex;
      s.additionalLightsCount = status.additionalLightsCount;
      // Copied into the record, so it can be examined after the frame has ended.
      s.lightIndexMap = status.cullingResults.GetLightIndexMap();
      s.visibleLights = status.cullingResults.visibleLights();
      seen_.push_back(std::move(s));
    });
  });
  // A new asset has 4096, no bias and a distance of 60, so these four lines decide the shadows the
  // tests see.
  asset().MainLightShadowReslution = render::ShadowResolution::_1024;
  asset().shadowDepthBias = 1.0f;
  asset().shadowNormalBias = 1.0f;
  asset().shadowDistance = 12.0f;
}

// The base tears down while the pass is still registered; the registration goes last.
void LightTest::TearDown() {
  RenderTest::TearDown();
  statusPass_.reset();
}

// Clearing first makes seen() describe the latest frame only.
void LightTest::Render() {
  seen_.clear();
  RenderTest::Render();
}

// Null while the asset has no active pipeline. The pipeline keeps ownership of the result.
render::ScriptableRender* LightTest::renderer() const {
  render::TQRenderPipeline* pipeline = asset().currentActivePipeline;
  return pipeline ? pipeline->renderer.get() : nullptr;
}

// Gives the first pass of that type in PrePasses, or null if there is no renderer or no such pass.
render::DrawMainLightPass* LightTest::mainLightPass() const {
  render::ScriptableRender* r = renderer();
  if (!r) return nullptr;
  for (auto& pass : r->PrePasses)
    if (auto* p = dynamic_cast<render::DrawMainLightPass*>(pass.get())) return p;
  return nullptr;
}

gfx::Camera* LightTest::AddCamera(const std::string& name, glm::vec3 position, glm::vec3 target) {
  auto* c = render::AddCamera(name, position, target);
  c->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  c->SetBackgroundColor({0, 0, 0, 1});
  c->SetFieldOfView(60.0f);
  c->SetFarClipPlane(50.0f);
  return c;
}

gfx::Light* LightTest::AddLight(const std::string& name, gfx::LightType type, glm::vec3 position,
                                glm::vec3 direction, float intensity, gfx::LightShadows shadows) {
  auto* l = render::AddLight(name, type, position, direction);
  l->intensity = intensity;
  l->shadows = shadows;
  return l;
}

gfx::MeshRenderer* LightTest::AddShape(const std::string& name, gfx::Mesh* mesh,
                                       gfx::Material* material, glm::vec3 position,
                                       glm::vec3 scale) {
  return render::Shape(name, mesh, material, position, scale)->GetComponent<gfx::MeshRenderer>();
}

// A new material per call, so recolouring one leaves other shapes alone. Own() takes it over;
// callers must not delete it.
gfx::Material* LightTest::LitMaterial(const gfx::Color& color) {
  auto* m = Own(std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Scene/Lit")));
  m->SetColor(gfx::PropertyToID("_BaseColor"), color);
  return m;
}

// Built on first use and then shared, so editing the mesh changes all shapes made from it.
gfx::Mesh* LightTest::cube() {
  if (!cube_) cube_ = Own(gfx::primitives::Cube(1.0f));
  return cube_.get();
}

gfx::Mesh* LightTest::plane() {
  if (!plane_) plane_ = Own(gfx::primitives::Plane(10.0f));
  return plane_.get();
}

// A point off the screen yields the nearest edge pixel, not a failure. Screen y counts upwards but
// image rows count from the top: at height 64, y = 0 reads row 63. Bytes are scaled to 0..1.
gfx::Color PixelAt(const gfx::Image& screen, const gfx::Camera* camera, glm::vec3 world) {
  const glm::vec3 p = camera->WorldToScreenPoint(world);
  const int x = std::clamp(static_cast<int>(p.x), 0, screen.width - 1);
  const int y = std::clamp(static_cast<int>(p.y), 0, screen.height - 1);
  const std::uint8_t* c = screen.At(x, screen.height - 1 - y);
  return gfx::Color(c[0], c[1], c[2], c[3]) / 255.0f;
}

// "two spots, no sun" becomes "TwoSpotsNoSun". Descriptions that differ only in punctuation or
// spacing give the same name, which gtest rejects within a suite.
std::string CaseName(const char* description) {
  std::string out;
  bool upper = true;
  for (const char* c = description; *c; ++c) {
    // The cast matters because isalnum is undefined for negative char values.
    if (std::isalnum(static_cast<unsigned char>(*c))) {
      out += upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
      upper = false;
    } else {
      upper = true;
    }
  }
  return out;
}

::testing::AssertionResult VecNear(const glm::vec4& actual, const glm::vec4& expected,
                                   float tolerance) {
  bool ok = true;
  for (int i = 0; i < 4; ++i) {
    // Absolute up to 1 and relative above: with 1e-5, an expected 50 allows 5e-4 and an expected
    // 0.2 allows 1e-5.
    const float allowed = tolerance * std::max(1.0f, std::fabs(expected[i]));
    ok = ok && std::fabs(actual[i] - expected[i]) <= allowed;  // false for NaN too
  }
  if (ok) return ::testing::AssertionSuccess();
  std::ostringstream s;
  s << "saw (" << actual.x << ", " << actual.y << ", " << actual.z << ", " << actual.w
    << "), expected (" << expected.x << ", " << expected.y << ", " << expected.z << ", "
    << expected.w << ") within " << tolerance;
  return ::testing::AssertionFailure() << s.str();
}

}  // namespace lighttest
