/*
 * Tests rendering from the choice of a pipeline asset down to single pixels. Some tests install a
 * recording pipeline and check when it is made, called and disposed; others render a frame, or
 * drive the render context by hand, and then check read-back images, trace events, culling results
 * or shader globals. The screen is 64 pixels square, so pixel (32, 32) serves as the centre and
 * (2, 2) as background. A pipeline asset on a test's stack is handed over as a plain pointer, so
 * it is unset before the test ends.
 */
#include <glm/gtc/quaternion.hpp>
#include <stdexcept>

#include "GfxTestSupport.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Texture.h"

namespace gfxtest {
namespace {

using namespace gfx;

// A pipeline that records what the engine hands it.
struct Record {
  // The record lives outside the pipelines that write to it, so the counts can still be read after
  // a pipeline has been disposed.
  std::vector<std::string> calls;
  int created = 0, disposed = 0;
  // Makes Render throw before it begins the frame, so no begin call is left without its end.
  bool fail = false;
};

class RecordingPipeline : public RenderPipeline {
 public:
  explicit RecordingPipeline(Record* r) : r_(r) {}
  void Render(RenderContext& ctx, std::vector<Camera*>& cameras) override {
    if (r_->fail) throw std::runtime_error("pipeline failed");
    // Begin and end calls are paired around the frame and around each camera. The begin call for a
    // camera is what reaches the listeners of beginCameraRendering, so leaving it out would keep
    // their handlers silent.
    BeginFrameRendering(ctx, cameras);
    for (Camera* c : cameras) {
      BeginCameraRendering(ctx, c);
      r_->calls.push_back("render " + c->sceneObject()->name());
      EndCameraRendering(ctx, c);
    }
    EndFrameRendering(ctx, cameras);
  }
  void Dispose(bool disposing) override {
    ++r_->disposed;
    RenderPipeline::Dispose(disposing);
  }

 private:
  Record* r_;
};

class RecordingAsset : public RenderPipelineAsset {
 public:
  explicit RecordingAsset(Record* r) : r_(r) {}
  std::unique_ptr<RenderPipeline> CreatePipeline() override {
    ++r_->created;
    return std::make_unique<RecordingPipeline>(r_);
  }

 private:
  Record* r_;
};

class PipelineTest : public GfxTest {};

TEST_F(PipelineTest, TheAssetMakesThePipelineThatGetsTheCamerasByDepth) {
  Record rec;
  RecordingAsset asset(&rec);
  GraphicsSettings::SetRenderPipelineAsset(&asset);
  // Created in the order 3, -1, 0.5 but expected as -1, 0.5, 3, so the result can't come from
  // creation order.
  const float depths[] = {3, -1, 0.5f};
  const char* names[] = {"c3", "cm1", "c05"};
  for (int i = 0; i < 3; ++i) {
    auto* o = engine::SceneObject::Create(names[i]);
    o->AddComponent<Camera>()->SetDepth(depths[i]);
  }
  // Must show up neither in the calls nor in the events: three enabled cameras over two frames
  // make the six entries expected below.
  auto* off = engine::SceneObject::Create("disabled");
  off->AddComponent<Camera>()->SetEnabled(false);
  std::vector<std::string> events;
  auto& m = RenderPipelineManager::beginCameraRendering();
  int id = m.Add([&](RenderContext&, Camera* c) { events.push_back(c->sceneObject()->name()); });
  RenderFrame();
  RenderFrame();
  // The handler refers to the local `events`, so it has to be removed before the test ends.
  m.Remove(id);
  EXPECT_EQ(rec.created, 1) << "one pipeline for many frames";
  EXPECT_EQ(rec.calls, (std::vector<std::string>{"render cm1", "render c05", "render c3",
                                                 "render cm1", "render c05", "render c3"}));
  EXPECT_EQ(events.size(), 6u);

  asset.OnValidate();  // an edit disposes; the next frame makes a new pipeline
  EXPECT_EQ(rec.disposed, 1);
  RenderFrame();
  EXPECT_EQ(rec.created, 2);
  // Unsetting the asset disposes the second pipeline at once, without waiting for another frame,
  // which brings the count to 2.
  GraphicsSettings::SetRenderPipelineAsset(nullptr);
  EXPECT_EQ(rec.disposed, 2);
  EXPECT_EQ(RenderPipelineManager::currentPipeline(), nullptr);
}

TEST_F(PipelineTest, AFailingPipelineLosesTheFrameNotThePlayer) {
  Record rec;
  rec.fail = true;
  RecordingAsset asset(&rec);
  GraphicsSettings::SetRenderPipelineAsset(&asset);
  MakeCamera();
  RenderFrame();
  // The exception stays inside RenderFrame and is logged once with its own text. If it escaped,
  // the test would end at the call above.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("pipeline failed"), std::string::npos);
  GraphicsSettings::SetRenderPipelineAsset(nullptr);
}

TEST_F(PipelineTest, BuiltInRendererClearsDrawsAndTraces) {
  Camera* cam = MakeCamera({0, 0, 1, 1});
  MakeQuad("quad", {0, 0, 5}, 1, ColorMaterial({1, 0, 0, 1}));
  Trace::Enable(true);
  RenderFrame();
  Image img = Device::ReadScreen();
  // A quad 1 unit wide, 5 units away under a 60 degree field of view, covers about 64 / (2 * 5 *
  // tan 30) = 11 pixels. It therefore holds the centre and leaves pixel (2, 2) to the blue
  // background.
  EXPECT_EQ(At(img, 32, 32), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(At(img, 2, 2), glm::ivec4(0, 0, 255, 255));
  auto targets = Trace::OfKind(TraceKind::SetTarget);
  ASSERT_FALSE(targets.empty()) << Trace::Dump();
  // Only the last target matters here, so a renderer may set others earlier in the frame.
  EXPECT_EQ(targets.back().what, "CameraTarget");
  auto draws = Trace::OfKind(TraceKind::Draw);
  ASSERT_EQ(draws.size(), 1u) << Trace::Dump();
  EXPECT_EQ(draws[0].what, "Unlit/Color/Unlit");
  EXPECT_EQ(draws[0].detail, "quad");
  EXPECT_EQ(Trace::events().back().kind, TraceKind::Submit);

  // A camera with a target texture draws there, not on the screen.
  RenderTexture rt(RenderTextureDescriptor(32, 32, RenderTextureFormat::ARGB32, 24), "camera rt");
  cam->SetTargetTexture(&rt);
  cam->SetBackgroundColor({0, 1, 0, 1});
  RenderFrame();
  EXPECT_EQ(At(Device::ReadPixels(&rt), 2, 2), glm::ivec4(0, 255, 0, 255));
  EXPECT_EQ(At(Device::ReadPixels(&rt), 16, 16), glm::ivec4(255, 0, 0, 255));
  // Blue is left over from the first frame; green would mean that the second one had cleared the
  // screen as well.
  EXPECT_EQ(At(Device::ReadScreen(), 2, 2), glm::ivec4(0, 0, 255, 255)) << "screen untouched";
}

TEST_F(PipelineTest, SkyIsDrawnOnlyForSkyboxCameras) {
  Camera* cam = MakeCamera({0, 0, 0, 1});
  auto sky = std::make_unique<Material>(Shader::Find("Skybox/Gradient"));
  // All three parts of the gradient get the same green and the sun gets no size, so the centre
  // pixel doesn't depend on where the horizon lies or where a sun would appear.
  sky->SetColor("_SkyColor", {0, 1, 0, 1});
  sky->SetColor("_HorizonColor", {0, 1, 0, 1});
  sky->SetColor("_GroundColor", {0, 1, 0, 1});
  sky->SetFloat("_SunSize", 0.0f);
  RenderSettings::SetSkybox(sky.get());
  struct Case {
    CameraClearFlags flags;
    glm::ivec4 expect;
  } cases[] = {{CameraClearFlags::Skybox, {0, 255, 0, 255}},
               {CameraClearFlags::SolidColor, {0, 0, 0, 255}}};
  for (const Case& c : cases) {
    cam->SetClearFlags(c.flags);
    RenderFrame();
    EXPECT_EQ(At(Device::ReadScreen(), 32, 32), c.expect) << static_cast<int>(c.flags);
  }
}

// A light shining straight down (+Y to -Y in the world).
Light* MakeSun(LightShadows shadows = LightShadows::Hard) {
  auto* o = engine::SceneObject::Create("Sun");
  // A light shines along its local +Z. A quarter turn about +X takes (0, 0, 1) to (0, -1, 0),
  // which is straight down.
  o->transform().SetLocalRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(1, 0, 0)));
  auto* l = o->AddComponent<Light>();
  l->type = LightType::Directional;
  l->shadows = shadows;
  return l;
}

TEST_F(PipelineTest, DrawShadowsWritesTheCastersIntoTheShadowMap) {
  Camera* cam = MakeCamera();
  cam->transform().SetLocalPosition({0, 3, -6});
  MakeSun();
  auto cube = primitives::Cube(1.0f);
  auto lit = std::make_unique<Material>(Shader::Find("Standard/Lit"));
  auto* o = engine::SceneObject::Create("caster");
  o->transform().SetLocalPosition({0, 1, 0});
  auto* r = o->AddComponent<MeshRenderer>();
  r->SetMesh(cube.get());
  r->SetMaterial(lit.get());

  // No frame is run here, so the test itself opens and closes the render call around the culling,
  // the command buffer and the shadow drawing.
  RenderContext& ctx = frameContext();
  ctx.BeginRenderCall();
  ScriptableCullingParameters p;
  ASSERT_TRUE(cam->TryGetCullingParameters(false, &p));
  p.shadowDistance = 20.0f;
  CullingResults cull = ctx.Cull(p);
  ASSERT_EQ(cull.visibleLights().size(), 1u);
  Bounds casters;
  // The 0 is a position in visibleLights(), where the sun is the only entry, and not an identity
  // of the light itself.
  ASSERT_TRUE(cull.GetShadowCasterBounds(0, &casters));
  EXPECT_NEAR(casters.center.y, 1.0f, 1e-4f);
  glm::mat4 view, proj;
  ShadowSplitData split;
  ASSERT_TRUE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(
      0, 0, 1, glm::vec3(1, 0, 0), 64, 0.2f, &view, &proj, &split));
  EXPECT_GT(split.cullingSphere.w, 0.0f);
  RenderTexture map(RenderTextureDescriptor(64, 64, RenderTextureFormat::Shadowmap, 16), "map");
  // Target, clear and light matrices go into one buffer that is executed before DrawShadows, so
  // that the casters land in a cleared map and are seen from the light.
  CommandBuffer cmd("shadow");
  cmd.SetRenderTarget(&map);
  cmd.ClearRenderTarget(true, false, Color(0.0f));
  cmd.SetViewProjectionMatrices(view, proj);
  ctx.ExecuteCommandBuffer(cmd);
  ShadowDrawingSettings s(cull, 0);
  s.splitData = split;
  ctx.DrawShadows(s);
  ctx.EndRenderCall();
  // Where the cube's centre projects, the map holds something nearer than the far plane.
  glm::vec4 c = proj * view * glm::vec4(0, 1, 0, 1);
  // Maps -1..1 to 0..64 and then flips y, because rows count from the top. A caster projected to
  // (0, 0) gives x = 32 and row 63 - 32 = 31.
  int x = static_cast<int>((c.x / c.w * 0.5f + 0.5f) * 64);
  int y = 63 - static_cast<int>((c.y / c.w * 0.5f + 0.5f) * 64);
  // The clear leaves 1 wherever nothing is drawn, so a smaller depth at the cube's centre must
  // come from the cube, and the untouched corner must still read 1.
  FloatImage depth = Device::ReadPixelsFloat(&map);
  EXPECT_LT(depth.At(x, y)[0], 0.99f);
  EXPECT_NEAR(depth.At(0, 0)[0], 1.0f, 1e-4f) << "corner without caster";
}

TEST_F(PipelineTest, VisibleLightsPutDirectionalFirstAndTheIndexMapRoundTrips) {
  Camera* cam = MakeCamera();
  auto point = [&](const char* name, glm::vec3 pos) {
    auto* o = engine::SceneObject::Create(name);
    o->transform().SetLocalPosition(pos);
    auto* l = o->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 3.0f;
    return l;
  };
  // The far light is made before the near one and the sun last, so the expected order of sun,
  // near, far is the reverse of creation order.
  Light* farPoint = point("far", {0, 0, 20});
  Light* nearPoint = point("near", {0, 0, 5});
  point("behind", {0, 0, -30});  // outside the frustum by more than its range
  Light* sun = MakeSun(LightShadows::None);
  sun->intensity = 2.0f;
  ScriptableCullingParameters p;
  ASSERT_TRUE(cam->TryGetCullingParameters(false, &p));
  CullingResults cull = frameContext().Cull(p);
  const auto& v = cull.visibleLights();
  // Four lights exist; the one behind the camera is culled, which leaves three.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].light, sun);
  EXPECT_EQ(v[1].light, nearPoint);
  EXPECT_EQ(v[2].light, farPoint);
  // The final colour has the intensity multiplied in and isn't clamped: an intensity of 2 reads as
  // 2.
  EXPECT_FLOAT_EQ(v[0].finalColor.r, 2.0f);
  // Until it is replaced, the map sends each visible light to its own position.
  EXPECT_EQ(cull.GetLightIndexMap(), (std::vector<int>{0, 1, 2}));
  const int map[] = {-1, 0, 1};
  cull.SetLightIndexMap(map);
  EXPECT_EQ(cull.GetLightIndexMap(), (std::vector<int>{-1, 0, 1}));
  glm::mat4 view, proj;
  EXPECT_FALSE(cull.ComputeDirectionalShadowMatricesAndCullingPrimitives(
      1, 0, 1, glm::vec3(1, 0, 0), 64, 0.2f, &view, &proj, nullptr))
      << "a point light has no directional cascades";
  // The same scene gives three lights without this cap, so the single one left is due to the
  // limit.
  p.maximumVisibleLights = 1;
  EXPECT_EQ(frameContext().Cull(p).visibleLights().size(), 1u);
}

TEST_F(PipelineTest, DestroyedAssetsAreFreedAtTheEndOfTheFrameAndDrawNothing) {
  Camera* cam = MakeCamera();
  // Adopted by Assets and not kept in the fixture's `materials`, so the engine may free it. After
  // the frame `m` dangles, and only `ref` may be asked whether the material still exists.
  Material* m = Assets::Adopt(std::make_unique<Material>(Shader::Find("Unlit/Color")));
  engine::ObjectRef<Material> ref(m);
  MakeQuad("quad", {0, 0, 5}, 1, m);
  const std::size_t before = Assets::count();
  engine::Object::Destroy(m);
  RenderFrame();
  EXPECT_FALSE(ref) << "freed by the frame";
  EXPECT_EQ(Assets::count(), before - 1);
  // The quad still exists but its material was destroyed before the frame, so the renderer has to
  // skip it and the black background shows.
  EXPECT_EQ(At(Device::ReadScreen(), 32, 32), glm::ivec4(0, 0, 0, 255));
  (void)cam;
}

TEST_F(PipelineTest, RegionUpdatesReachTheTexture) {
  Texture2D tex(8, 8, TextureFormat::RGBA32, "atlas");
  // Point filtering keeps each of the 8 by 8 texels apart in the copy, so the edges of the region
  // can be checked exactly.
  tex.SetFilterMode(FilterMode::Point);
  tex.Apply();
  std::vector<std::uint8_t> red(2 * 3 * 4);
  // Each texel takes four bytes. Setting the first and the last and leaving the middle two at zero
  // gives opaque red for all 2 * 3 texels.
  for (std::size_t i = 0; i < red.size(); i += 4) red[i] = red[i + 3] = 255;
  EXPECT_TRUE(tex.UpdateRegion(5, 1, 2, 3, red));
  // Columns 7 and 8 are asked for, but the last column is 7, so the update is refused and not cut
  // to fit.
  EXPECT_FALSE(tex.UpdateRegion(7, 1, 2, 3, red)) << "past the right edge";
  RenderTexture rt(RenderTextureDescriptor(8, 8, RenderTextureFormat::ARGB32), "copy");
  CommandBuffer cmd("copy");
  cmd.Blit(&tex, &rt);
  frameContext().ExecuteCommandBuffer(cmd);
  frameContext().Submit();
  Image img = Device::ReadPixels(&rt);
  // Texel (x, y) from the bottom is image row 7 - y.
  EXPECT_EQ(At(img, 5, 7 - 1), glm::ivec4(255, 0, 0, 255));
  EXPECT_EQ(At(img, 6, 7 - 3), glm::ivec4(255, 0, 0, 255));
  // The region covers x 5 to 6 and y 1 to 3. The two pixels above are its opposite corners; this
  // one and the next lie just outside it, to the left and above.
  EXPECT_EQ(At(img, 4, 7 - 1), glm::ivec4(0, 0, 0, 0));
  EXPECT_EQ(At(img, 5, 7 - 4), glm::ivec4(0, 0, 0, 0));
  EXPECT_EQ(tex.GetPixel(6, 2), Color(1, 0, 0, 1)) << "the CPU copy follows";
}

TEST_F(PipelineTest, ShaderDescriptionErrorsNameTheLineAndCompileErrorsTheShader) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"Shader \"A\"\nPass\n  Cull Sideways\n  Program unlit.glsl\n", "line 3"},
      {"Shader \"A\"\nPass\n  Program nothing.glsl\n", "nothing.glsl"},
      {"Pass\n  Program unlit.glsl\n", "no Shader line"},
      {"Shader \"A\"\n", "no pass"},
      {"Shader \"A\"\nPass\n  GLSL\nvoid main() {}\n", "ENDGLSL"},
  };
  // Each text must give a null shader and a message containing the listed fragment. In the first
  // case the bad cull word stands on the third line, so lines are counted from 1.
  for (const Case& c : cases) {
    std::string error;
    EXPECT_EQ(Shader::FromSource(c.text, &error), nullptr) << c.text;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.text << " gave: " << error;
  }
  // The description itself is well formed, so a shader is returned. The undeclared name `oops`
  // only comes to light when the program is compiled for drawing.
  auto broken = Shader::FromSource(
      "Shader \"Test/Broken\"\nPass\n  GLSL\n#ifdef VERTEX\nvoid main() { gl_Position = oops; }\n"
      "#endif\n#ifdef FRAGMENT\nout vec4 o; void main() { o = vec4(1); }\n#endif\n  ENDGLSL\n");
  ASSERT_TRUE(broken);
  Camera* cam = MakeCamera();
  auto m = std::make_unique<Material>(broken.get());
  MakeQuad("quad", {0, 0, 5}, 1, m.get());
  // Drawn twice on purpose: the second frame must neither report the failed variant again nor draw
  // the quad.
  RenderFrame();
  RenderFrame();
  ASSERT_EQ(errors.size(), 1u) << "one report per variant";
  EXPECT_NE(errors[0].find("Test/Broken"), std::string::npos) << errors[0];
  EXPECT_EQ(At(Device::ReadScreen(), 32, 32), glm::ivec4(0, 0, 0, 255));
  (void)cam;
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(PipelineTest, CameraGlobalsFollowTheDepthDirection) {
  Camera* cam = MakeCamera();
  cam->SetNearClipPlane(0.5f);
  cam->SetFarClipPlane(100.0f);
  const int zbuf = PropertyToID("_ZBufferParams"), proj = PropertyToID("_ProjectionParams");
  // With near 0.5 and far 100, a = 1 - 200 = -199 and b = 200. The normal direction expects (-199,
  // 200, -1.99, 2), the reversed one (199, 1, 1.99, 0.01).
  const float a = 1.0f - 100.0f / 0.5f, b = 100.0f / 0.5f;
  struct Case {
    bool reversed;
    glm::vec4 expect;
  } cases[] = {{false, {a, b, a / 100.0f, b / 100.0f}},
               {true, {-a, b + a, -a / 100.0f, b / 100.0f + a / 100.0f}}};
  for (const Case& c : cases) {
    // Starts from the probed capabilities and changes only the depth direction, so the rest still
    // describes the real device.
    Capabilities caps = SystemInfo::probed();
    caps.usesReversedZBuffer = c.reversed;
    SystemInfo::Override(caps);
    frameContext().SetupCameraProperties(cam);
    frameContext().Submit();
    glm::vec4 z = Shader::GetGlobalVector(zbuf);
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(z[i], c.expect[i]) << c.reversed << " " << i;
  }
  SystemInfo::ClearOverride();
  cam->SetFarClipPlane(0.0f);  // a degenerate far plane: no infinities
  frameContext().SetupCameraProperties(cam);
  frameContext().Submit();
  // A far distance of 0 must not be divided by. In the cases above z is a divided by the far
  // distance, which would be infinite here.
  EXPECT_EQ(Shader::GetGlobalVector(proj).w, 0.0f);
  EXPECT_TRUE(std::isfinite(Shader::GetGlobalVector(zbuf).z));
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

TEST_F(PipelineTest, BuiltInRendererShadowsTheGroundUnderACaster) {
  RenderSettings::ambientLight = {0.2f, 0.2f, 0.2f, 1};
  auto* camObj = engine::SceneObject::Create("Camera");
  camObj->transform().SetLocalPosition({2, 8, 0});
  // The camera looks straight down, so +Y can't serve as the up direction; +Z is used and points
  // to the top of the picture.
  camObj->transform().SetLocalRotation(glm::quatLookAtLH(glm::vec3(0, -1, 0), glm::vec3(0, 0, 1)));
  auto* cam = camObj->AddComponent<Camera>();
  cam->SetClearFlags(CameraClearFlags::SolidColor);
  auto* sunObj = engine::SceneObject::Create("Sun");
  // Light travels down and along +X: a caster at x 0, 2 above the ground, shades x 2.
  sunObj->transform().SetLocalRotation(
      glm::quatLookAtLH(glm::normalize(glm::vec3(1, -1, 0)), glm::vec3(0, 1, 0)));
  auto* sun = sunObj->AddComponent<Light>();
  sun->type = LightType::Directional;
  sun->shadows = LightShadows::Hard;
  sun->shadowStrength = 1.0f;
  auto cube = primitives::Cube(1.0f);
  auto plane = primitives::Plane(20.0f);
  auto white = std::make_unique<Material>(Shader::Find("Standard/Lit"));
  // Keeps a highlight out of the picture, so the expected value can be worked out from ambient and
  // diffuse light alone.
  white->SetFloat("_Smoothness", 0.0f);
  auto place = [&](const char* name, Mesh* mesh, glm::vec3 pos) {
    auto* o = engine::SceneObject::Create(name);
    o->transform().SetLocalPosition(pos);
    auto* r = o->AddComponent<MeshRenderer>();
    r->SetMesh(mesh);
    r->SetMaterial(white.get());
  };
  place("caster", cube.get(), {0, 2, 0});
  place("ground", plane.get(), {0, 0, 0});
  RenderFrame();
  Image img = Device::ReadScreen();
  // The cube reaches only from z -0.5 to 0.5, so its shadow covers the ground at z 0 but not at z
  // 3.
  glm::ivec2 shaded = ScreenPixel(*cam, {2, 0, 0}), lit = ScreenPixel(*cam, {2, 0, 3});
  glm::ivec4 s = At(img, shaded.x, shaded.y), l = At(img, lit.x, lit.y);
  // Lit: ambient 0.2 plus cos 45 of white light; shaded: ambient alone.
  EXPECT_NEAR(l.r, 255 * (0.2f + 0.7071f), 4) << "lit ground";
  // About 51 here against about 231 on the lit ground, so the tolerance of 4 can't confuse the
  // two.
  EXPECT_NEAR(s.r, 255 * 0.2f, 4) << "shadowed ground";
}

}  // namespace
}  // namespace gfxtest

namespace gfxtest {
namespace {

// Draws the object's light count and first light index as colours (red = count/8, green =
// index/8) so the per-object light data can be read back.
constexpr const char* kLightProbeShader = R"(Shader "Test/ObjectLights"
Pass
  GLSL
#include "gfx.glsl"
uniform vec4 engine_LightData;
uniform vec4 engine_LightIndices0;
#ifdef VERTEX
void main() { gl_Position = ObjectToClip(a_Position); }
#endif
#ifdef FRAGMENT
layout(location = 0) out vec4 o_Color;
void main() { o_Color = vec4(engine_LightData.x / 8.0, engine_LightIndices0.x / 8.0, 0.0, 1.0); }
#endif
  ENDGLSL
)";

TEST_F(PipelineTest, PerObjectLightsFollowTheIndexMapAndLeaveTheMainLightOut) {
  Camera* cam = MakeCamera();
  auto shader = Shader::FromSource(kLightProbeShader);
  ASSERT_TRUE(shader);
  auto m = std::make_unique<Material>(shader.get());
  MakeQuad("quad", {0, 0, 5}, 2, m.get());
  auto* sunObj = engine::SceneObject::Create("Sun");
  sunObj->AddComponent<Light>()->type = LightType::Directional;
  // Both points sit half a unit in front of the quad with a range of 2, so both reach it and the
  // expected count is 2.
  for (float x : {-1.0f, 1.0f}) {
    auto* o = engine::SceneObject::Create("point");
    o->transform().SetLocalPosition({x, 0, 4.5f});
    auto* l = o->AddComponent<Light>();
    l->type = LightType::Point;
    l->range = 2.0f;
  }
  auto* farObj = engine::SceneObject::Create("far point");
  farObj->transform().SetLocalPosition({0, 0, 40});
  farObj->AddComponent<Light>()->type = LightType::Point;  // range 10: does not reach the quad
  struct Case {
    bool remap;
    glm::ivec2 expect;  // count/8, first index/8 as bytes
  } cases[] = {{false, {64, 32}}, {true, {64, 0}}};
  // The count gives 2 / 8 * 255, about 64, in both cases. The first point light has index 1, which
  // gives 1 / 8 * 255, about 32; after the remap its index is 0 and green is 0.
  for (const Case& c : cases) {
    RenderContext& ctx = frameContext();
    ctx.BeginRenderCall();
    ScriptableCullingParameters p;
    ASSERT_TRUE(cam->TryGetCullingParameters(false, &p));
    CullingResults cull = ctx.Cull(p);
    ASSERT_EQ(cull.visibleLights().size(), 4u);
    if (c.remap) {
      // The sun comes first among the visible lights. Mapping it to -1 takes it out of the
      // per-object lists, and the other lights move down by one.
      const int map[] = {-1, 0, 1, 2};
      cull.SetLightIndexMap(map);
    }
    ctx.SetupCameraProperties(cam);
    // The probe shader's pass names no tag of its own and is drawn under this one.
    DrawingSettings d(ShaderTagId("DefaultUnlit"), SortingSettings(cam));
    d.perObjectData = PerObjectData::LightData | PerObjectData::LightIndices;
    // An index into the visible lights, here the sun. Without the remap, this setting is what
    // keeps it out of the quad's count.
    d.mainLightIndex = 0;
    ctx.DrawRenderers(cull, d, FilteringSettings(RenderQueueRange::all()));
    ctx.EndRenderCall();
    glm::ivec4 px = At(Device::ReadScreen(), 32, 32);
    EXPECT_EQ(glm::ivec2(px.r, px.g), c.expect) << "remap " << c.remap;
  }
}

}  // namespace
}  // namespace gfxtest
