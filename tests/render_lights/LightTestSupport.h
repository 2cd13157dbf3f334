#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/MeshRenderer.h"
#include "render/ContextStatus.h"
#include "render/DrawMainLightPass.h"
#include "render/PassRegistry.h"
#include "render/ScriptablePass.h"
#include "render/ScriptableRender.h"
#include "render/TQRenderPipelineAsset.h"
#include "support/RenderTest.h"
#include "support/ScopedPass.h"

namespace lighttest {

using testing_support::ScopedPass;

// What a camera's status held when the Main list ran (after the main-light pass).
struct SeenStatus {
  std::string camera;
  int mainLightIndex = -1;
  int shadowLightIndex = -1;
  int additionalLightsCount = -1;
  std::vector<int> lightIndexMap;
  std::vector<gfx::VisibleLight> visibleLights;
};

// A fresh world on the headless device with a pipeline asset of the test's own (small shadow
// map, biases against acne, no ambient light). The screen is 64 x 64. A pass of the Main list
// records every camera's status into seen().
class LightTest : public testing_support::RenderTest {
 public:
  static constexpr const char* kStatusPass = "DrawAfterOpaquePass";

 protected:
  void SetUp() override;
  void TearDown() override;

  // One render call with every active camera.
  using RenderTest::Render;
  void Render();
  render::ScriptableRender* renderer() const;
  render::DrawMainLightPass* mainLightPass() const;
  const std::vector<SeenStatus>& seen() const { return seen_; }

  gfx::Camera* AddCamera(const std::string& name, glm::vec3 position, glm::vec3 target);
  // A light shining along `direction` from `position`.
  gfx::Light* AddLight(const std::string& name, gfx::LightType type, glm::vec3 position,
                       glm::vec3 direction, float intensity,
                       gfx::LightShadows shadows = gfx::LightShadows::None);
  gfx::MeshRenderer* AddShape(const std::string& name, gfx::Mesh* mesh, gfx::Material* material,
                              glm::vec3 position, glm::vec3 scale = glm::vec3(1.0f));
  // The scene's lit content surface ("TQ/Scene/Lit"), which also casts shadows.
  gfx::Material* LitMaterial(const gfx::Color& color);
  gfx::Mesh* cube();
  gfx::Mesh* plane();

 private:
  std::unique_ptr<ScopedPass> statusPass_;
  std::vector<SeenStatus> seen_;
  engine::ObjectRef<gfx::Mesh> cube_;
  engine::ObjectRef<gfx::Mesh> plane_;
};

// A pass whose body is a function of the test.
class LambdaPass : public render::ScriptablePass {
 public:
  using Body = std::function<void(LambdaPass&, render::ContextStatus&)>;
  explicit LambdaPass(Body body) : body_(std::move(body)) {}
  void Excute(gfx::RenderContext&, render::ContextStatus& status) override { body_(*this, status); }
  render::ScriptableRender* owner() const { return renderer; }

 private:
  Body body_;
};

// The screen pixel where `camera` sees `world`.
gfx::Color PixelAt(const gfx::Image& screen, const gfx::Camera* camera, glm::vec3 world);

// A parameterised test's name from its case's `name`: the words run together, capitalised.
std::string CaseName(const char* description);
struct ByCaseName {
  template <class P>
  std::string operator()(const ::testing::TestParamInfo<P>& info) const {
    return CaseName(info.param.name);
  }
};

// Prints a case by its description (test output and test lists); bring it into a test's
// namespace with `using lighttest::PrintTo;`.
template <class Case>
requires requires(const Case& c) {
  c.name;
}
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Expects `actual` within `tolerance` (per channel, 0..1) of `expected`.
inline ::testing::AssertionResult ColorNear(const gfx::Color& actual, const gfx::Color& expected,
                                            float tolerance = 3.0f / 255.0f) {
  return testing_support::ColorNear(actual, expected, tolerance);
}
::testing::AssertionResult VecNear(const glm::vec4& actual, const glm::vec4& expected,
                                   float tolerance = 1e-5f);

}  // namespace lighttest
