// The lit content shaders against the main-light interface: the globals and keywords that the
// main-light pass uploads, set here by a stand-in pass in the Pre list, read back as pixels.
#include <glm/gtc/matrix_transform.hpp>

#include "PipelineTestSupport.h"
#include "TestPasses.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;

constexpr const char* kShadows = "_MAIN_LIGHT_SHADOWS";
constexpr const char* kCascade = "_MAIN_LIGHT_SHADOWS_CASCADE";
constexpr const char* kSoft = "_SHADOWS_SOFT";
constexpr const char* kAdditional = "_ADDITIONAL_LIGHTS";

// The shadow map: 64 texels wide, depth 0 (everything shadowed) left of x = 32, 1 (nothing
// shadowed) from there on.
constexpr int kMap = 64;
constexpr float kShadowedU = 10.5f / kMap;
constexpr float kLitU = 33.5f / kMap;

// A world-to-shadow matrix that sends every point to (u, 0.5, 0.5).
glm::mat4 ToTexel(float u) {
  glm::mat4 m(0.0f);
  m[3] = glm::vec4(u, 0.5f, 0.5f, 1.0f);
  return m;
}

// What the stand-in main-light pass uploads for one case.
struct LightInput {
  std::vector<const char*> keywords;
  float strength = 1.0f;
  glm::mat4 cascade0 = ToTexel(kShadowedU);
  glm::mat4 cascade1 = ToTexel(kLitU);
  glm::vec4 sphere0{0, 0, 5, 10};  // around the lit quad
  glm::vec4 sphere1{0, 0, 5, 10};
  bool mapDrawn = true;
  float softOffset = 2.0f / kMap;
};

class LitShaders : public PipelineTest {
 protected:
  void SetUp() override {
    PipelineTest::SetUp();
    gfx::Shader::ResetGlobals();
    gfx::RenderSettings::ambientLight = {0, 0, 0, 1};
    gfx::RenderSettings::ambientMode = gfx::AmbientMode::Flat;
    map_ = Own(std::make_unique<gfx::RenderTexture>(
        gfx::RenderTextureDescriptor(kMap, kMap, gfx::RenderTextureFormat::Shadowmap, 16),
        "_MainLightShadowmapTexture"));
    map_->SetFilterMode(gfx::FilterMode::Point);
    map_->SetShadowSamplingMode(gfx::ShadowSamplingMode::CompareDepths);
    camera_ = AddCamera("camera", 0, CameraClearFlags::SolidColor);
  }
  void TearDown() override {
    gfx::Shader::ResetGlobals();
    PipelineTest::TearDown();
  }

  gfx::Material* Lit(const char* shader) {
    auto m = std::make_unique<gfx::Material>(gfx::Shader::Find(shader), shader);
    m->SetColor("_BaseColor", {1, 1, 1, 1});
    return Own(std::move(m));
  }

  // One frame with `input` uploaded before the camera draws; the centre pixel.
  gfx::Color Draw(const LightInput& input) {
    gfx::RenderTexture* map = map_;
    ScopedPass mainLight("DrawMainLightPass", MakeLambda([&](LambdaPass& pass, auto&) {
                           Upload(*pass.buffer(), input, map);
                         }));
    for (const char* k : {kShadows, kCascade, kSoft, kAdditional}) gfx::Shader::DisableKeyword(k);
    for (const char* k : input.keywords) gfx::Shader::EnableKeyword(k);
    ResetAsset();  // the renderer is built anew with the stand-in pass
    Render({camera_});
    return Pixel(Screen(), kScreen / 2, kScreen / 2);
  }

  static void Upload(gfx::CommandBuffer& cmd, const LightInput& in, gfx::RenderTexture* map) {
    using gfx::PropertyToID;
    cmd.SetRenderTarget(gfx::RenderTargetIdentifier(map));
    cmd.ClearRenderTarget(true, false, gfx::Color(0.0f), 1.0f);
    cmd.EnableScissorRect({0, 0, kMap / 2, static_cast<float>(kMap)});
    cmd.ClearRenderTarget(true, false, gfx::Color(0.0f), 0.0f);
    cmd.DisableScissorRect();
    cmd.SetGlobalTexture(PropertyToID("_MainLightShadowmapTexture"),
                         gfx::RenderTargetIdentifier(map));
    cmd.SetGlobalVector(PropertyToID("_MainLightPosition"), {0, 0, -1, 0});  // towards the camera
    cmd.SetGlobalVector(PropertyToID("_MainLightColor"), {0.8f, 0.8f, 0.8f, 1});
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowParams"), {in.strength, 1, 0, 0});
    const glm::mat4 matrices[5] = {in.cascade0, in.cascade1, ToTexel(kLitU), ToTexel(kLitU),
                                   ToTexel(kLitU)};
    cmd.SetGlobalMatrixArray(PropertyToID("_MainLightWorldToShadow"), matrices);
    cmd.SetGlobalVector(PropertyToID("_CascadeShadowSplitSpheres0"), {glm::vec3(in.sphere0), 0});
    cmd.SetGlobalVector(PropertyToID("_CascadeShadowSplitSpheres1"), {glm::vec3(in.sphere1), 0});
    cmd.SetGlobalVector(PropertyToID("_CascadeShadowSplitSpheres2"), glm::vec4(0));
    cmd.SetGlobalVector(PropertyToID("_CascadeShadowSplitSpheres3"), glm::vec4(0));
    cmd.SetGlobalVector(PropertyToID("_CascadeShadowSplitSphereRadii"),
                        {in.sphere0.w * in.sphere0.w, in.sphere1.w * in.sphere1.w, 0, 0});
    const float u = 1.0f / kMap;
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowmapSize"),
                        in.mapDrawn ? glm::vec4(u, u, kMap, kMap) : glm::vec4(0));
    const float o = in.softOffset;
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowOffset0"), {-o, 0, 0, 0});
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowOffset1"), {o, 0, 0, 0});
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowOffset2"), {-o, 0, 0, 0});
    cmd.SetGlobalVector(PropertyToID("_MainLightShadowOffset3"), {o, 0, 0, 0});
  }

  gfx::RenderTexture* map_ = nullptr;
  gfx::Camera* camera_ = nullptr;
};

struct ShadowCase {
  const char* name;
  LightInput input;
  float lightShare;  // of the main light's 0.8 that reaches the pixel
};

TEST_F(LitShaders, MainLightShadowsFollowTheKeywords) {
  const glm::vec4 away{100, 0, 0, 1};  // a culling sphere that misses the quad
  const std::vector<ShadowCase> cases = {
      {"shadows off: the map is not read", {{}}, 1.0f},
      {"hard shadow", {{kShadows}}, 0.0f},
      {"hard shadow of strength 0.6", {{kShadows}, 0.6f}, 0.4f},
      {"lit texel", {{kShadows}, 1.0f, ToTexel(kLitU)}, 1.0f},
      {"soft: two of four taps shadowed", {{kShadows, kSoft}, 1.0f, ToTexel(kLitU)}, 0.5f},
      {"no map drawn yet",
       {{kShadows}, 1.0f, ToTexel(kShadowedU), ToTexel(kLitU), {}, {}, false},
       1.0f},
      {"cascades: in the first sphere",
       {{kShadows, kCascade}, 1.0f, ToTexel(kShadowedU), ToTexel(kLitU)},
       0.0f},
      {"cascades: only in the second sphere",
       {{kShadows, kCascade}, 1.0f, ToTexel(kShadowedU), ToTexel(kLitU), away},
       1.0f},
      {"cascades: second sphere shadowed",
       {{kShadows, kCascade}, 1.0f, ToTexel(kLitU), ToTexel(kShadowedU), away},
       0.0f},
      {"cascades: beyond every sphere",
       {{kShadows, kCascade}, 1.0f, ToTexel(kShadowedU), ToTexel(kShadowedU), away, away},
       1.0f},
  };
  for (const char* shader : {"TQ/Scene/Lit", "TQ/Character/Toon"}) {
    gfx::MeshRenderer* quad = AddQuad("quad", Lit(shader), {0, 0, 5}, 4.0f);
    if (std::string(shader) == "TQ/Character/Toon") {
      // Light bands: white where lit, the shade colour (here black) in the shade band.
      quad->sharedMaterial()->SetColor("_ShadeColor", {0, 0, 0, 1});
    }
    for (const ShadowCase& c : cases) {
      const float v = 0.8f * c.lightShare;
      EXPECT_TRUE(ColorNear(Draw(c.input), {v, v, v, 1}, 3.0f / 255.0f))
          << shader << ": " << c.name;
    }
    quad->sceneObject()->SetActive(false);
  }
}

struct PointCase {
  const char* name;
  bool keyword;
  float z;      // of the light, on the quad's axis; the quad is at 5
  float green;  // of the light's colour
  float expectedGreen;
};

TEST_F(LitShaders, AdditionalLightsAddTheirLightWithTheKeyword) {
  AddQuad("quad", Lit("TQ/Scene/Lit"), {0, 0, 5}, 4.0f);
  // A sun (visible index 0, the main light of the draw) and a point light of range 10 (index 1,
  // which the index map sends to slot 0 of the arrays). Attenuation as the main-light pass
  // uploads it: x 1/range², y 1/0.36, so the fade runs from 80 % of the range to nothing.
  auto* sun = engine::SceneObject::Create("sun")->AddComponent<gfx::Light>();
  sun->type = gfx::LightType::Directional;
  auto* pointObject = engine::SceneObject::Create("point");
  auto* point = pointObject->AddComponent<gfx::Light>();
  point->type = gfx::LightType::Point;
  point->range = 10.0f;
  const std::vector<PointCase> cases = {
      {"keyword off: nothing added", false, 4, 0.15f, 0.0f},
      {"one unit away: inverse square of 1, no fade", true, 4, 0.15f, 0.15f},
      // d² = 81: (1 - 0.81) / 0.36 of the inverse square.
      {"at 90 % of the range: faded", true, -4, 20.0f, 20.0f * (0.19f / 0.36f) / 81.0f},
  };
  for (const PointCase& c : cases) {
    pointObject->transform().SetLocalPosition({0, 0, c.z});
    ScopedPass lights("DrawMainLightPass", MakeLambda([&](LambdaPass& pass, auto& status) {
                        Upload(*pass.buffer(), LightInput{}, map_);
                        const int map[] = {-1, 0};
                        status.cullingResults.SetLightIndexMap(map);
                        using gfx::PropertyToID;
                        const glm::vec4 position[] = {{0, 0, c.z, 1}};
                        const glm::vec4 color[] = {{0, c.green, 0, 1}};
                        const glm::vec4 attenuation[] = {{1.0f / 100.0f, 1.0f / 0.36f, 0, 1}};
                        const glm::vec4 spot[] = {{0, 0, 1, 0}};
                        auto& b = *pass.buffer();
                        b.SetGlobalVectorArray(PropertyToID("_AdditionalLightsPosition"), position);
                        b.SetGlobalVectorArray(PropertyToID("_AdditionalLightsColor"), color);
                        b.SetGlobalVectorArray(PropertyToID("_AdditionalLightsAttenuation"),
                                               attenuation);
                        b.SetGlobalVectorArray(PropertyToID("_AdditionalLightsSpotDir"), spot);
                        b.SetGlobalFloat(PropertyToID("_AdditionalLightsCount"), 1.0f);
                      }));
    for (const char* k : {kShadows, kCascade, kSoft, kAdditional}) gfx::Shader::DisableKeyword(k);
    if (c.keyword) gfx::Shader::EnableKeyword(kAdditional);
    ResetAsset();
    Render({camera_});
    EXPECT_TRUE(ColorNear(Pixel(Screen(), kScreen / 2, kScreen / 2),
                          {0.8f, 0.8f + c.expectedGreen, 0.8f, 1}, 3.0f / 255.0f))
        << c.name;
  }
}

}  // namespace
