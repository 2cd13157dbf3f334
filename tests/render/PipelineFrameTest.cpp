/*
 * Checks the render pipeline from the outside: which passes run for a camera and in what order,
 * which render-texture formats are picked, what the shader globals hold and what status a pass
 * receives. The usual path is to add cameras, change the asset, call Render, and then read the
 * trace or the values caught by a pass swapped in through ScopedPass. The order and status suites
 * are tables whose setup function runs after the cameras exist and before they render. Asset
 * fields, shader keywords and device capabilities are shared state, so a pass is swapped in before
 * the asset is reset or the pipeline disposed, and overrides are undone before results are
 * compared.
 */
#include <algorithm>
#include <cmath>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <set>

#include "PipelineTestSupport.h"
#include "TestPasses.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/Time.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Pipeline.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Shader.h"
#include "render/CameraPostProcess.h"
#include "render/CoreUtils.h"
#include "render/KeywordIds.h"
#include "render/KeywordStrings.h"
#include "render/PipelineConstants.h"
#include "render/TQRenderPipeline.h"

namespace {

using namespace rendertest;
using gfx::CameraClearFlags;
using render::KeywordIds;

// The passes the order cases compare. A pass outside this set may run without disturbing an
// expected list, but a new scene pass has to be added here before the cases can notice it.
const std::set<std::string> kScenePasses = {
    "DrawRTPass",          "DrawOpaquePass",      "DrawOutlinePass",       "DrawSkyboxPass",
    "DrawDiyCloudPass",    "DrawAfterOpaquePass", "BeforeTransParentPass", "CopyColorAndDepthPass",
    "DrawTransparentPass", "DrawOnlyUIPass"};

// The script restricted to the cameras and the passes named in `keep`.
std::vector<std::string> Filtered(const std::set<std::string>& keep) {
  std::vector<std::string> out;
  // rfind with position 0 is a prefix test. Camera lines are kept whatever `keep` holds, so a
  // camera that runs none of the named passes still shows up as a line of its own.
  for (const std::string& s : PipelineTest::PassScript())
    if (s.rfind("camera ", 0) == 0 || keep.count(s)) out.push_back(s);
  return out;
}

// The 3D list with the outline on and the dynamic sky off. The other expected lists are derived
// from it or spelled out in OrderCases.
const std::vector<std::string> kMain3D = {
    "DrawOpaquePass",        "DrawOutlinePass",       "DrawSkyboxPass",     "DrawAfterOpaquePass",
    "BeforeTransParentPass", "CopyColorAndDepthPass", "DrawTransparentPass"};

// `a` is taken by value, so appending to it leaves the caller's list as it was.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

struct OrderCase {
  const char* name;
  // Runs once the camera exists and before it renders, so it may change both the camera and the
  // asset.
  std::function<void(gfx::Camera*, render::TQRenderPipelineAsset&)> setup;
  std::vector<std::string> expected;
  // Found by GoogleTest through the argument type. Without it a failing case would be printed as
  // raw bytes instead of its name.
  friend void PrintTo(const OrderCase& c, std::ostream* os) { *os << c.name; }
};

// The render target of the case that asks for one, freed with the case.
std::unique_ptr<gfx::RenderTexture>& CaseTarget() {
  // The camera is handed a raw pointer and the setup function returns before Render, so the owner
  // has to live outside both. A function-local static does that.
  static std::unique_ptr<gfx::RenderTexture> target;
  return target;
}

class PassOrder : public PipelineTest, public ::testing::WithParamInterface<OrderCase> {
 protected:
  void TearDown() override {
    // The base teardown goes first, so the texture is still alive while it runs. For cases that
    // asked for no target the reset does nothing.
    PipelineTest::TearDown();
    CaseTarget().reset();
  }
};

TEST_P(PassOrder, ListsRunByCameraKind) {
  // With no mask given the camera gets -1, which is all layers. That is why the first case needs
  // no setup to see both the 3D and the UI list.
  gfx::Camera* camera = AddCamera("c", 0, CameraClearFlags::SolidColor);
  GetParam().setup(camera, asset());
  Render({camera});
  EXPECT_EQ(Filtered(kScenePasses), GetParam().expected) << gfx::Trace::Dump();
}

// Builds the expected lists from one another, so a change to kMain3D carries over to the cases
// based on it. The cloud list is written out because its extra pass sits in the middle.
std::vector<OrderCase> OrderCases() {
  auto main = Join({"camera c"}, kMain3D);
  auto withUI = Join(main, {"DrawOnlyUIPass"});
  auto rt = [](gfx::Camera* c, render::TQRenderPipelineAsset&) {
    CaseTarget() = std::make_unique<gfx::RenderTexture>(
        gfx::RenderTextureDescriptor(16, 16, gfx::RenderTextureFormat::ARGB32, 24), "rt");
    c->SetTargetTexture(CaseTarget().get());
  };
  std::vector<std::string> cloud = {
      "camera c",           "DrawOpaquePass",      "DrawOutlinePass",       "DrawSkyboxPass",
      "DrawDiyCloudPass",   "DrawAfterOpaquePass", "BeforeTransParentPass", "CopyColorAndDepthPass",
      "DrawTransparentPass"};
  std::vector<std::string> noOutline = main;
  // Relies on the outline pass being in kMain3D: if it were dropped there, find would return end()
  // and erasing that is undefined.
  noOutline.erase(std::find(noOutline.begin(), noOutline.end(), "DrawOutlinePass"));
  return {
      {"3D and UI layers: Main then UI", [](gfx::Camera*, auto&) {}, withUI},
      {"3D only: Main",
       [](gfx::Camera* c, auto&) { c->SetCullingMask(KeywordIds::Get().exceptUILayer); }, main},
      {"UI only: the UI list alone",
       [](gfx::Camera* c, auto&) { c->SetCullingMask(KeywordIds::Get().uiLayer); },
       {"camera c", "DrawOnlyUIPass"}},
      {"neither: targets only", [](gfx::Camera* c, auto&) { c->SetCullingMask(0); }, {"camera c"}},
      {"render to texture: the RT list alone", rt, {"camera c", "DrawRTPass"}},
      {"a texture on a preview camera renders as an ordinary camera",
       [rt](gfx::Camera* c, auto& a) {
         // Uses the same texture as the case above and then changes only the camera type and mask,
         // so the two cases together show that the type decides between DrawRTPass and the
         // ordinary list. The mask leaves the UI list out, which makes the expected result `main`.
         rt(c, a);
         c->SetCameraType(gfx::CameraType::Preview);
         c->SetCullingMask(KeywordIds::Get().exceptUILayer);
       },
       main},
      {"dynamic sky: clouds after the sky",
       [](gfx::Camera* c, auto& a) {
         // Differs from the 3D-only case in this one switch, which adds DrawDiyCloudPass between
         // the sky and DrawAfterOpaquePass.
         a.dynamicSkyEnabled = true;
         c->SetCullingMask(KeywordIds::Get().exceptUILayer);
       },
       cloud},
      {"no post effect: no outline",
       [](gfx::Camera* c, auto& a) {
         a.noPostEffect = true;
         c->SetCullingMask(KeywordIds::Get().exceptUILayer);
       },
       noOutline},
      {"no post effect, outline forced on",
       [](gfx::Camera* c, auto& a) {
         a.noPostEffect = true;
         // Overrides the effect of noPostEffect on the outline: the expected list is the full one
         // again, not noOutline.
         a.outlineForceOn = true;
         c->SetCullingMask(KeywordIds::Get().exceptUILayer);
       },
       main},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, PassOrder, ::testing::ValuesIn(OrderCases()));

using PipelineFrame = PipelineTest;

TEST_F(PipelineFrame, APassSwitchedOffForOneCameraRunsForTheOther) {
  // The first argument is the body of the pass, left empty here; the second decides per camera
  // whether it runs, and refuses camera A.
  ScopedPass pass("SSAOPass", MakeLambda(nullptr, [](LambdaPass& p) { return p.camera() != "A"; }));
  ResetAsset();
  gfx::Camera* a = AddCamera("A", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  gfx::Camera* b = AddCamera("B", 1, CameraClearFlags::Depth, KeywordIds::Get().exceptUILayer);
  Render({a, b});
  std::vector<std::string> ssao;
  for (const std::string& s : Filtered({"SSAOPass"})) ssao.push_back(s);
  // Position in the script tells whose pass it was. Nothing stands between the two camera lines,
  // so A skipped the pass, and the single entry after "camera B" belongs to B.
  EXPECT_EQ(ssao, (std::vector<std::string>{"camera A", "camera B", "SSAOPass"}));
}

TEST_F(PipelineFrame, CamerasAreSortedByWholeDepth) {
  // The cameras are passed in scrambled order. By whole part their depths are 1, 0, -1 and 0, so
  // the expected order is c1, then c2a and c2b, then c3. The mask of 0 leaves them nothing to
  // draw.
  gfx::Camera* c3 = AddCamera("c3", 1.5f, CameraClearFlags::SolidColor, 0);
  gfx::Camera* c2a = AddCamera("c2a", 0.9f, CameraClearFlags::Nothing, 0);
  gfx::Camera* c1 = AddCamera("c1", -1.0f, CameraClearFlags::SolidColor, 0);
  gfx::Camera* c2b = AddCamera("c2b", 0.3f, CameraClearFlags::Nothing, 0);
  Render({c3, c2a, c1, c2b});
  auto order = Events(gfx::TraceKind::SetupCamera);
  // Has to be fatal, because the lines below index four entries.
  ASSERT_EQ(order.size(), 4u) << gfx::Trace::Dump();
  EXPECT_EQ(order[0], "c1");
  // Compared as a set, so the order of the two tied cameras is left open.
  EXPECT_EQ(std::set<std::string>(order.begin() + 1, order.begin() + 3),
            (std::set<std::string>{"c2a", "c2b"}))
      << "0.3 and 0.9 compare as equal";
  EXPECT_EQ(order[3], "c3");
}

// --- Format probing -------------------------------------------------------------------------

using F = gfx::RenderTextureFormat;

// One device as the probe would find it, followed by everything the probe is expected to leave
// behind: three formats, two switches, the light limit and the exact log.
struct FormatCase {
  const char* name;
  std::vector<F> unsupported;
  gfx::GraphicsDeviceType device;
  F color, depth, shadow;
  bool noPostEffect;
  bool lowPrecisionKeyword;
  int lightLimit;                   // the asset holds 8 before the probe
  std::vector<std::string> logged;  // errors and information lines, in order
  friend void PrintTo(const FormatCase& c, std::ostream* os) { *os << c.name; }
};

// Has to match the pipeline's message character for character, since the logged lines are compared
// as whole strings.
std::string Unsupported(const char* f) {
  return std::string("Error!,Current Platform DO NOT support RenderTextureFormat: ") + f + " !";
}
// The three choices form a single log entry with line breaks inside, so a case lists it as one
// element.
std::string Chosen(const char* c, const char* d, const char* s) {
  return std::string("Set colorFormat: ") + c + "\nSet depthFormat: " + d +
         "\nSet shadowFormat: " + s;
}

class FormatProbe : public PipelineTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FormatProbe, ChoosesFormatsAndReportsThem) {
  const FormatCase& c = GetParam();
  gfx::Capabilities caps = gfx::SystemInfo::probed();
  // Turns every format on and then removes the ones the case names, so the result does not depend
  // on what the machine running the test supports.
  for (F f : gfx::kAllRenderTextureFormats) caps.SetRenderTextureFormat(f, true);
  for (F f : c.unsupported) caps.SetRenderTextureFormat(f, false);
  caps.deviceType = c.device;
  gfx::SystemInfo::Override(caps);
  // Format answers are cleared here and again after the override is lifted, so that none obtained
  // under one set of capabilities is used under another.
  render::CoreUtils::ClearFormatAnswers();
  // The keyword is global. It is switched off first so that finding it on afterwards can only come
  // from this probe.
  gfx::Shader::DisableKeyword(render::KeywordStrings::LOW_PRECISION_RT);
  // Starts at 8 so that a lowered limit of 4 can be told from one left alone.
  asset().additionalLightsPerObjectLimit = 8;

  std::vector<std::string> logged;
  {
    // The capture starts before the pipeline is constructed, because the constructor does the
    // probing. The lines are read while the pipeline still exists, so nothing logged by its
    // destruction is counted. Warnings are left out.
    LogCapture log;
    render::TQRenderPipeline pipeline;
    for (const auto& l : log.lines())
      if (l.type == engine::LogType::Error || l.type == engine::LogType::Log)
        logged.push_back(l.text);
  }
  gfx::SystemInfo::ClearOverride();
  render::CoreUtils::ClearFormatAnswers();
  // Read before the next line switches the keyword off again for later tests.
  const bool keyword = gfx::Shader::IsKeywordEnabled(render::KeywordStrings::LOW_PRECISION_RT);
  gfx::Shader::DisableKeyword(render::KeywordStrings::LOW_PRECISION_RT);

  // The chosen formats are read after ClearFormatAnswers, so that function must leave these three
  // values in place.
  EXPECT_EQ(render::CoreUtils::colorFormat, c.color);
  EXPECT_EQ(render::CoreUtils::depthFormat, c.depth);
  EXPECT_EQ(render::CoreUtils::shadowFormat, c.shadow);
  EXPECT_EQ(asset().noPostEffect, c.noPostEffect);
  EXPECT_EQ(keyword, c.lowPrecisionKeyword);
  EXPECT_EQ(asset().additionalLightsPerObjectLimit, c.lightLimit);
  EXPECT_EQ(logged, c.logged);
}

// The cases walk the fallback chains. Colour goes from RGB111110Float to ARGB32, depth from RFloat
// through RHalf and R16 to ARGB32, and shadow from Shadowmap to Depth. Low precision and
// noPostEffect come on only when R16 is the depth choice; falling further to ARGB32 leaves them
// off. With neither Shadowmap nor Depth the probe ends early: the shadow format reads RFloat, the
// limit stays at 8 and no summary of the chosen formats is logged.
std::vector<FormatCase> FormatCases() {
  using D = gfx::GraphicsDeviceType;
  return {
      {"everything",
       {},
       D::OpenGLES3,
       F::RGB111110Float,
       F::RFloat,
       F::Shadowmap,
       false,
       false,
       4,
       {Chosen("RGB111110Float", "RFloat", "Shadowmap")}},
      {"Direct3D 11 keeps the light limit",
       {},
       D::Direct3D11,
       F::RGB111110Float,
       F::RFloat,
       F::Shadowmap,
       false,
       false,
       8,
       {Chosen("RGB111110Float", "RFloat", "Shadowmap")}},
      {"no packed float colour, no 32-bit float",
       {F::RGB111110Float, F::RFloat},
       D::OpenGLES3,
       F::ARGB32,
       F::RHalf,
       F::Shadowmap,
       false,
       false,
       4,
       {Unsupported("RGB111110Float"), Unsupported("RFloat"),
        Chosen("ARGB32", "RHalf", "Shadowmap")}},
      {"only a 16-bit depth copy: low precision",
       {F::RFloat, F::RHalf},
       D::OpenGLES3,
       F::RGB111110Float,
       F::R16,
       F::Shadowmap,
       true,
       true,
       4,
       {Unsupported("RFloat"), Unsupported("RHalf"), "当前平台只支持低精度RT格式[R16]",
        Chosen("RGB111110Float", "R16", "Shadowmap")}},
      {"no single-channel format at all",
       {F::RFloat, F::RHalf, F::R16},
       D::OpenGLES3,
       F::RGB111110Float,
       F::ARGB32,
       F::Shadowmap,
       false,
       false,
       4,
       {Unsupported("RFloat"), Unsupported("RHalf"), Unsupported("R16"),
        Chosen("RGB111110Float", "ARGB32", "Shadowmap")}},
      {"no shadow-map format",
       {F::Shadowmap},
       D::OpenGLES3,
       F::RGB111110Float,
       F::RFloat,
       F::Depth,
       false,
       false,
       4,
       {Unsupported("Shadowmap"), Chosen("RGB111110Float", "RFloat", "Depth")}},
      {"no depth format: not supported, nothing more",
       {F::Shadowmap, F::Depth},
       D::OpenGLES3,
       F::RGB111110Float,
       F::RFloat,
       F::RFloat,
       false,
       false,
       8,
       {Unsupported("Shadowmap"), Unsupported("Depth"),
        "This pipeline is NOT supported in Current Platform!"}},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatProbe, ::testing::ValuesIn(FormatCases()));

// --- Shader globals -------------------------------------------------------------------------

const char* kProbeShader = R"(Shader "Test/GlobalsProbe"
Pass "Probe"
  Cull Off
  ZTest Always
  ZWrite Off
  GLSL
#include "fullscreen.glsl"
#ifdef FRAGMENT
uniform vec4 _GlossyEnvironmentColor;
uniform vec4 _SubtractiveShadowColor;
uniform vec4 _Time;
uniform vec4 _SinTime;
uniform vec4 _CosTime;
uniform vec4 engine_DeltaTime;
uniform vec4 _TimeParameters;
uniform vec4 _ScaledScreenParams;
uniform vec4 _WorldSpaceCameraPos;
uniform vec4 _ScreenParams;
uniform vec4 _ZBufferParams;
uniform vec4 _ProjectionParams;
uniform vec4 engine_OrthoParams;
uniform mat4 engine_WorldToCamera;
uniform mat4 engine_CameraToWorld;
uniform mat4 TQ_MatrixV;
uniform mat4 TQ_MatrixP;
uniform mat4 TQ_MatrixVP;
uniform mat4 TQ_MatrixInvV;
uniform mat4 TQ_MatrixInvP;
uniform mat4 TQ_MatrixInvVP;
void main() {
  int i = int(gl_FragCoord.x);
  vec4 v = vec4(0.0);
  if (i == 0) v = _GlossyEnvironmentColor;
  else if (i == 1) v = _SubtractiveShadowColor;
  else if (i == 2) v = _Time;
  else if (i == 3) v = _SinTime;
  else if (i == 4) v = _CosTime;
  else if (i == 5) v = engine_DeltaTime;
  else if (i == 6) v = _TimeParameters;
  else if (i == 7) v = _ScaledScreenParams;
  else if (i == 8) v = _WorldSpaceCameraPos;
  else if (i == 9) v = _ScreenParams;
  else if (i == 10) v = _ZBufferParams;
  else if (i == 11) v = _ProjectionParams;
  else if (i == 12) v = engine_OrthoParams;
  else if (i < 17) v = engine_WorldToCamera[i - 13];
  else if (i < 21) v = engine_CameraToWorld[i - 17];
  else if (i < 25) v = TQ_MatrixV[i - 21];
  else if (i < 29) v = TQ_MatrixP[i - 25];
  else if (i < 33) v = TQ_MatrixVP[i - 29];
  else if (i < 37) v = TQ_MatrixInvV[i - 33];
  else if (i < 41) v = TQ_MatrixInvP[i - 37];
  else if (i < 45) v = TQ_MatrixInvVP[i - 41];
  o_Color = v;
}
#endif
ENDGLSL
EndPass
)";

// Reads shader globals back by drawing them into a row of pixels, one vec4 per pixel. The frames
// have to be rendered first; Probe then sees what the last camera left set.
class GlobalsProbe : public PipelineTest {
 protected:
  // 13 vectors in slots 0 to 12, then 8 matrices of 4 columns each: 13 + 32 = 45. It has to match
  // the chain of comparisons in kProbeShader, so a new global changes both.
  static constexpr int kSlots = 45;
  void SetUp() override {
    PipelineTest::SetUp();
    std::string error;
    shader_ = gfx::Shader::FromSource(kProbeShader, &error);
    // A fatal failure in SetUp keeps the test body from running, so Probe is not reached without a
    // shader.
    ASSERT_TRUE(shader_) << error;
    material_ = std::make_unique<gfx::Material>(shader_.get());
  }
  // Every probed global, slot by slot.
  std::vector<glm::vec4> Probe() {
    // A float format keeps values outside 0 to 1, such as a far plane of 200 or a negative
    // position, which an 8-bit target would clamp.
    gfx::RenderTexture target(gfx::RenderTextureDescriptor(kSlots, 1, F::ARGBFloat), "probe");
    gfx::CommandBuffer cmd("probe");
    // Only recorded here; the draw happens when the buffer is executed between BeginRenderCall and
    // EndRenderCall, and the pixels are read after that.
    cmd.Blit(gfx::Texture2D::whiteTexture(), &target, material_.get(), 0);
    gfx::RenderContext& ctx = gfx::frameContext();
    ctx.BeginRenderCall();
    ctx.ExecuteCommandBuffer(cmd);
    ctx.EndRenderCall();
    gfx::FloatImage image = gfx::Device::ReadPixelsFloat(&target);
    std::vector<glm::vec4> out;
    for (int i = 0; i < kSlots; ++i) out.push_back(glm::make_vec4(image.At(i, 0)));
    return out;
  }
  static void ExpectVec(const glm::vec4& actual, const glm::vec4& expected, const char* what) {
    // The tolerance is relative for large values and absolute below 1: an expected 200 allows
    // 0.002, an expected 0.25 allows 0.00001.
    for (int k = 0; k < 4; ++k)
      EXPECT_NEAR(actual[k], expected[k], 1e-5f * std::max(1.0f, std::fabs(expected[k])))
          << what << " component " << k;
  }
  static void ExpectMat(const std::vector<glm::vec4>& v, int first, const glm::mat4& m,
                        const char* what) {
    // Indexing a matrix gives a column both in GLSL and in glm, so slot first + c is compared with
    // column c without a transpose.
    for (int c = 0; c < 4; ++c) ExpectVec(v[first + c], m[c], what);
  }
  std::unique_ptr<gfx::Shader> shader_;
  // Declared after the shader it was built from, so it is destroyed before it.
  std::unique_ptr<gfx::Material> material_;
};

TEST_F(GlobalsProbe, PerFrameAndPerCameraValues) {
  asset().renderScale = 0.5f;
  gfx::RenderSettings::reflectionIntensity = 0.5f;
  gfx::RenderSettings::subtractiveShadowColor = {0.4f, 0.5f, 0.6f, 0.7f};
  gfx::Camera* camera = AddCamera("c", 0, CameraClearFlags::SolidColor);
  camera->transform().SetLocalPosition({1, 2, -3});
  camera->SetNearClipPlane(0.5f);
  camera->SetFarClipPlane(200.0f);
  // Three fixed steps of a quarter second give a time and a frame time above zero, which the
  // reciprocals below need.
  engine::FrameLoop::UseFixedStep(0.25);
  engine::FrameLoop::SetRenderHook([camera] { gfx::RenderCameras({camera}); });
  engine::FrameLoop::RunFrames(3);
  // The hook holds a raw camera pointer, so it is removed as soon as the frames are done.
  engine::FrameLoop::SetRenderHook(nullptr);
  auto v = Probe();

  // No frame runs between the last rendered one and this read, so the clock still shows the values
  // the globals were set from.
  const float t = engine::Time::time(), dt = engine::Time::deltaTime(),
              sdt = engine::Time::smoothDeltaTime();
  ASSERT_GT(dt, 0.0f);
  const glm::vec3 probe = gfx::RenderSettings::ambientProbeConstant();
  glm::vec4 glossy(probe * 0.5f, 0.5f);
  // In gamma space the expected colour goes through the linear-to-sRGB curve: 0.002 takes the
  // straight part and becomes 0.02584, 0.25 takes the power part and becomes about 0.537. Alpha
  // holds the plain reflection intensity and is not converted.
  if (gfx::SystemInfo::activeColorSpace() == gfx::ColorSpace::Gamma)
    for (int k = 0; k < 3; ++k)
      glossy[k] = glossy[k] <= 0.0031308f ? glossy[k] * 12.92f
                                          : 1.055f * std::pow(glossy[k], 1 / 2.4f) - 0.055f;
  ExpectVec(v[0], glossy, "_GlossyEnvironmentColor");
  // Only the gamma case is checked, where the colour is expected to arrive unchanged.
  if (gfx::SystemInfo::activeColorSpace() == gfx::ColorSpace::Gamma)
    ExpectVec(v[1], {0.4f, 0.5f, 0.6f, 0.7f}, "_SubtractiveShadowColor");
  ExpectVec(v[2], {t / 20, t, 2 * t, 3 * t}, "_Time");
  ExpectVec(v[3], {std::sin(t / 8), std::sin(t / 4), std::sin(t / 2), std::sin(t)}, "_SinTime");
  ExpectVec(v[4], {std::cos(t / 8), std::cos(t / 4), std::cos(t / 2), std::cos(t)}, "_CosTime");
  ExpectVec(v[5], {dt, 1 / dt, sdt, sdt > 0 ? 1 / sdt : 0}, "engine_DeltaTime");
  ExpectVec(v[6], {t, std::sin(t), std::cos(t), 0}, "_TimeParameters");

  // The near and far values repeat those set on the camera above and have to be changed together
  // with them.
  const float w = kScreen, h = kScreen, n = 0.5f, f = 200.0f;
  // For a 64-pixel screen at half scale this is 32, 32, 1.03125 and 1.03125, while _ScreenParams
  // below stays at the unscaled 64 and 1.015625.
  ExpectVec(v[7], {w * 0.5f, h * 0.5f, 1 + 1 / (w * 0.5f), 1 + 1 / (h * 0.5f)},
            "_ScaledScreenParams");
  ExpectVec(v[8], {1, 2, -3, 0}, "_WorldSpaceCameraPos");
  ExpectVec(v[9], {w, h, 1 + 1 / w, 1 + 1 / h}, "_ScreenParams");
  // With near 0.5 and far 200, f / n is 400, so the vector is -399, 400, -1.995 and 2.
  const float a = 1 - f / n, b = f / n;
  ExpectVec(v[10], {a, b, a / f, b / f}, "_ZBufferParams");
  ExpectVec(v[11], {1, n, f, 1 / f}, "_ProjectionParams");
  // The test sets no orthographic size, so the 5 is the value a new camera starts with; the width
  // is that times the aspect ratio.
  ExpectVec(v[12], {w / h * 5.0f, 5.0f, 0, 0}, "engine_OrthoParams");
  const glm::mat4 view = camera->worldToCameraMatrix();
  // Scaling on the left negates the z row of the view matrix, so a view-space z of -5 reads as 5.
  // TQ_MatrixV below is the view without this flip.
  const glm::mat4 w2c = glm::scale(glm::mat4(1.0f), glm::vec3(1, 1, -1)) * view;
  ExpectMat(v, 13, w2c, "engine_WorldToCamera");
  ExpectMat(v, 17, glm::inverse(w2c), "engine_CameraToWorld");
  const glm::mat4 p = camera->projectionMatrix();
  ExpectMat(v, 21, view, "TQ_MatrixV");
  ExpectMat(v, 25, p, "TQ_MatrixP");
  ExpectMat(v, 29, p * view, "TQ_MatrixVP");
  ExpectMat(v, 33, glm::inverse(view), "TQ_MatrixInvV");
  ExpectMat(v, 37, glm::inverse(p), "TQ_MatrixInvP");
  // The inverse of a product reverses its order: the inverse of p * view is inverse(view) *
  // inverse(p).
  ExpectMat(v, 41, glm::inverse(view) * glm::inverse(p), "TQ_MatrixInvVP");
}

// Drives the divisions by frame time and by viewport size with zero divisors and expects finite
// globals from all of them.
TEST_F(GlobalsProbe, ZeroFrameTimeAndEmptyViewportStayFinite) {
  gfx::Camera* camera = AddCamera("empty", 0, CameraClearFlags::SolidColor);
  camera->SetRect({0, 0, 0, 0});
  engine::FrameLoop::UseFixedStep(0.0);
  engine::FrameLoop::SetRenderHook([camera] { gfx::RenderCameras({camera}); });
  engine::FrameLoop::RunFrames(2);
  engine::FrameLoop::SetRenderHook(nullptr);
  // Makes sure the clock really stood still; otherwise the zero case below would not be tested.
  ASSERT_EQ(engine::Time::deltaTime(), 0.0f);
  auto v = Probe();
  for (int i = 0; i < kSlots; ++i)
    for (int k = 0; k < 4; ++k)
      ASSERT_TRUE(std::isfinite(v[i][k])) << "slot " << i << " component " << k;
  const float sdt = engine::Time::smoothDeltaTime();
  // The reciprocal of a zero frame time is expected as 0, not infinity. The smoothed time need not
  // be zero, so its reciprocal is taken from SafeReciprocal.
  ExpectVec(v[5], {0, 0, sdt, render::SafeReciprocal(sdt)}, "engine_DeltaTime");
  // The same rule gives 1 + 0 = 1 for the last two components when width and height are 0.
  ExpectVec(v[7], {0, 0, 1, 1}, "_ScaledScreenParams");
  ExpectVec(v[9], {0, 0, 1, 1}, "_ScreenParams");
  for (const std::string& size : Events(gfx::TraceKind::GetTemporary, false))
    EXPECT_EQ(size.find("0x"), std::string::npos) << "a 0 x 0 target: " << size;
  // The empty camera must also return each temporary target it took.
  EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
}

TEST(KeywordIds, MissingLayerIsBit31NeverANegativeShift) {
  // Only the low five bits of the layer count: -1 becomes 31, which is the top bit, and 33 becomes
  // 1, which gives 2.
  EXPECT_EQ(KeywordIds::LayerMask(-1), static_cast<int>(0x80000000u));
  EXPECT_EQ(KeywordIds::LayerMask(0), 1);
  EXPECT_EQ(KeywordIds::LayerMask(5), 32);
  EXPECT_EQ(KeywordIds::LayerMask(33), 2);
  EXPECT_EQ(KeywordIds::Get().uiLayer, 1 << engine::LayerNames::NameToLayer("UI"));
  EXPECT_EQ(KeywordIds::Get().exceptUILayer, ~KeywordIds::Get().uiLayer);
  // Whether a HUD layer exists depends on the project's layers, so the mask for a missing one is
  // checked only when it is absent.
  if (engine::LayerNames::NameToLayer("HUD") < 0) {
    EXPECT_EQ(KeywordIds::Get().hudLayer, static_cast<int>(0x80000000u));
  }
}

}  // namespace

namespace {

using rendertest::PipelineTest;

TEST_F(PipelineFrame, ANameWithoutAFactoryIsSkippedWithOneLine) {
  // A null factory keeps the name known while giving the pipeline nothing to build for it.
  rendertest::ScopedPass missing("DrawOutlinePass", nullptr);
  ResetAsset();
  rendertest::LogCapture log;
  gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor, KeywordIds::Get().exceptUILayer);
  Render({c});
  // The second render shows that the message is logged once and not once per frame. The script
  // covers both frames, hence the two sky passes expected below.
  Render({c});
  EXPECT_EQ(log.Count("Render pass \"DrawOutlinePass\" is not available"), 1) << log.Dump();
  auto script = PassScript();
  EXPECT_EQ(std::count(script.begin(), script.end(), "DrawOutlinePass"), 0);
  EXPECT_EQ(std::count(script.begin(), script.end(), "DrawSkyboxPass"), 2) << "the list goes on";
}

// What the passes of a camera see in its status.
struct StatusCase {
  const char* name;
  // Receives the second camera. The first stays an ordinary base camera in each case.
  std::function<void(PipelineTest&, gfx::Camera* second, render::TQRenderPipelineAsset&)> setup;
  std::function<void(const render::ContextStatus&)> check;
  friend void PrintTo(const StatusCase& c, std::ostream* os) { *os << c.name; }
};

class CameraStatus : public PipelineTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(CameraStatus, IsBuiltFromCameraAndAsset) {
  // Declared before the pass that captures it by reference, so it outlives the lambda. Each status
  // is stored as a copy, because it is checked only after rendering has ended.
  std::vector<render::ContextStatus> seen;
  rendertest::ScopedPass probe(
      "SSAOPass", rendertest::MakeLambda([&seen](rendertest::LambdaPass&,
                                                 render::ContextStatus& s) { seen.push_back(s); }));
  ResetAsset();
  gfx::Camera* first = AddCamera("first", 0, CameraClearFlags::SolidColor);
  gfx::Camera* second = AddCamera("second", 1, CameraClearFlags::Depth);
  // Something of the scene in view: a camera that shows only its background gets no profile.
  AddQuad("in view", Unlit({0.5f, 0.5f, 0.5f, 1}, 2000), {0, 0, 5});
  GetParam().setup(*this, second, asset());
  Render({first, second});
  // One status per camera. The second camera has depth 1 and sorts after the first, so seen[1] is
  // its status.
  ASSERT_EQ(seen.size(), 2u);
  GetParam().check(seen[1]);
}

// Each case changes one thing against the first, which records the defaults: a 64-pixel target
// without depth bits, one sample, no profile, and both scene and UI drawn because the mask is all
// layers.
std::vector<StatusCase> StatusCases() {
  using S = render::ContextStatus;
  auto none = [](PipelineTest&, gfx::Camera*, auto&) {};
  return {
      {"a later camera clearing depth only is not base", none,
       [](const S& s) {
         EXPECT_FALSE(s.isBaseCamera);
         EXPECT_TRUE(s.rendering3DScene);
         EXPECT_TRUE(s.renderingUI);
         EXPECT_TRUE(s.useBuildinCameraTarget);
         EXPECT_FALSE(s.differentRTForUI);
         EXPECT_EQ(s.effectSetting, nullptr) << "no profile anywhere";
         EXPECT_EQ(s.targetDescriptor.width, 64);
         EXPECT_EQ(s.targetDescriptor.depthBufferBits, 0);
         EXPECT_EQ(s.targetDescriptor.msaaSamples, 1);
         EXPECT_EQ(s.pixelRect.width, 64.0f);
       }},
      {"clearing to a colour makes it base",
       [](PipelineTest&, gfx::Camera* c, auto&) { c->SetClearFlags(CameraClearFlags::SolidColor); },
       [](const S& s) { EXPECT_TRUE(s.isBaseCamera); }},
      {"render scale below 1 with full-size UI",
       [](PipelineTest&, gfx::Camera*, auto& a) { a.renderScale = 0.5f; },
       [](const S& s) {
         EXPECT_TRUE(s.differentRTForUI);
         EXPECT_EQ(s.targetDescriptor.width, 32);
         EXPECT_EQ(s.pixelRect.width, 64.0f) << "unscaled";
       }},
      {"render scale without the UI switch",
       [](PipelineTest&, gfx::Camera*, auto& a) {
         a.renderScale = 0.3f;
         a.renderScaleWithOutUI = false;
       },
       [](const S& s) {
         EXPECT_FALSE(s.differentRTForUI);
         EXPECT_EQ(s.targetDescriptor.width, 19) << "64 x 0.3 truncated";
       }},
      {"colour correction keeps every camera off the built-in target",
       [](PipelineTest&, gfx::Camera*, auto& a) { a.HasColorCorrectionForUIAndScene = true; },
       [](const S& s) { EXPECT_FALSE(s.useBuildinCameraTarget); }},
      {"no post effect keeps it off too",
       [](PipelineTest&, gfx::Camera*, auto& a) { a.noPostEffect = true; },
       [](const S& s) { EXPECT_FALSE(s.useBuildinCameraTarget); }},
      {"msaa sets the sample count",
       [](PipelineTest&, gfx::Camera*, auto& a) { a.msaaQuality = render::MsaaQuality::_4x; },
       [](const S& s) { EXPECT_EQ(s.targetDescriptor.msaaSamples, 4); }},
      {"the asset's profile by default",
       [](PipelineTest& t, gfx::Camera*, auto& a) {
         a.effectSetting = t.OwnProfile("asset profile");
       },
       [](const S& s) {
         ASSERT_NE(s.effectSetting, nullptr);
         EXPECT_EQ(s.effectSetting->name(), "asset profile");
       }},
      {"the camera's own profile wins",
       [](PipelineTest& t, gfx::Camera* c, auto& a) {
         // Both profiles are set, so the result shows which one takes precedence and not merely
         // which one exists.
         a.effectSetting = t.OwnProfile("asset profile");
         c->sceneObject()->AddComponent<render::CameraPostProcess>()->profile = t.OwnProfile("own");
       },
       [](const S& s) {
         ASSERT_NE(s.effectSetting, nullptr);
         EXPECT_EQ(s.effectSetting->name(), "own");
       }},
      {"a component without a profile falls back to the asset's",
       [](PipelineTest& t, gfx::Camera* c, auto& a) {
         a.effectSetting = t.OwnProfile("asset profile");
         c->sceneObject()->AddComponent<render::CameraPostProcess>();
       },
       [](const S& s) {
         ASSERT_NE(s.effectSetting, nullptr);
         EXPECT_EQ(s.effectSetting->name(), "asset profile");
       }},
      {"a destroyed profile counts as none",
       [](PipelineTest& t, gfx::Camera* c, auto&) {
         auto* own = t.OwnProfile("own");
         c->sceneObject()->AddComponent<render::CameraPostProcess>()->profile = own;
         // The component still points at the destroyed profile when the camera renders. The asset
         // has none to fall back on, so the status has to hold null.
         engine::Object::Destroy(own);
       },
       [](const S& s) { EXPECT_EQ(s.effectSetting, nullptr); }},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, CameraStatus, ::testing::ValuesIn(StatusCases()));

TEST_F(PipelineFrame, FullSizeUITargetOnlyWithAReducedScale) {
  for (bool reduced : {false, true}) {
    asset().renderScale = reduced ? 0.5f : 1.0f;
    std::vector<int> before, after;
    // Stands in for the pass that asks for the UI target and notes the colour target first, since
    // the request may replace it.
    rendertest::ScopedPass uber("UberPass", rendertest::MakeLambda([&](rendertest::LambdaPass& p,
                                                                       render::ContextStatus& s) {
                                  before.push_back(p.owner()->colorTarget().id());
                                  after.push_back(p.owner()->GetUberToUIRT(s).id());
                                }));
    // Each round starts with a new pipeline and an empty trace, so neither the earlier scale nor
    // its targets show up in the results.
    gfx::RenderPipelineManager::DisposePipeline();
    gfx::Trace::Clear();
    gfx::Camera* c = AddCamera("c", 0, CameraClearFlags::SolidColor);
    Render({c});
    ASSERT_EQ(after.size(), 1u);
    // Two views of the same events, names and descriptions, in the same order. The index found in
    // one is therefore used in the other.
    auto gets = Events(gfx::TraceKind::GetTemporary);
    auto sizes = Events(gfx::TraceKind::GetTemporary, false);
    auto ui = std::find(gets.begin(), gets.end(), "_UITarget");
    if (reduced) {
      EXPECT_EQ(after[0], KeywordIds::Get()._UITarget);
      ASSERT_NE(ui, gets.end());
      // The scene is drawn at 32 x 32 in this round, yet the UI target has to be full size.
      EXPECT_EQ(sizes[ui - gets.begin()].rfind("64x64", 0), 0u) << sizes[ui - gets.begin()];
    } else {
      EXPECT_EQ(after[0], before[0]) << "nothing changes";
      EXPECT_EQ(ui, gets.end());
    }
    EXPECT_EQ(gfx::TemporaryPool::stats().live, 0);
    // Switched off so that the camera of this round takes no part in the next.
    c->sceneObject()->SetActive(false);
  }
}

}  // namespace
