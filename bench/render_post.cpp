// The cost of each post-processing effect per frame at 1334 x 750, as a ratio to the same frame
// without post-processing (no profile): the whole render call plus the wait for the GPU, on the
// device the benchmark runs on (headless: Mesa's software renderer).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/engine/FrameLoop.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Camera.h"
#include "platform/gfx/Device.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Pipeline.h"
#include "render/BlurUtils.h"
#include "render/SceneBuilder.h"
#include "render/TQPipelineEffectProfile.h"
#include "render/TQRenderPipelineAsset.h"

namespace {

// Times one fixed scene with a chosen effect setup and reports how it compares with the plain
// frame. The benchmarks share one lazily built World, whose pipeline asset and effect profile they
// change in place. RunEffect therefore resets the settings through Configure, lets the caller's
// lambda switch its effect on, times frames with FrameSeconds, then strips the effects and times
// the baseline. Nothing restores the settings afterwards; the next run's Configure does that.
constexpr int kWidth = 1334, kHeight = 750;
using Clock = std::chrono::steady_clock;

// A lit ground, a few boxes and a shadow-casting sun.
void BuildScene() {
  auto* cube = gfx::Assets::Adopt(gfx::primitives::Cube(1.0f));
  auto* plane = gfx::Assets::Adopt(gfx::primitives::Plane(20.0f));
  auto material = [](const gfx::Color& c) {
    auto* m =
        gfx::Assets::Adopt(std::make_unique<gfx::Material>(gfx::Shader::Find("TQ/Scene/Lit")));
    m->SetColor("_BaseColor", c);
    return m;
  };
  render::Shape("ground", plane, material({0.6f, 0.6f, 0.55f, 1}), {0, 0, 0});
  // Four columns by three rows, 1.8 apart: i = 5 gives column 1 and row 1 (integer division), so x
  // = -0.9 and z = 1.8.
  for (int i = 0; i < 12; ++i)
    render::Shape("box", cube, material({0.9f, 0.3f + 0.05f * i, 0.2f, 1}),
                  {(i % 4) * 1.8f - 2.7f, 0.5f, (i / 4) * 1.8f});
  auto* camObj = engine::SceneObject::Create("Main Camera");
  camObj->transform().SetLocalPosition({0, 3, -6});
  camObj->transform().SetLocalRotation(glm::angleAxis(glm::radians(20.0f), glm::vec3(1, 0, 0)));
  auto* cam = camObj->AddComponent<gfx::Camera>();
  cam->SetMain(true);
  cam->SetClearFlags(gfx::CameraClearFlags::SolidColor);
  render::AddSun({-0.4f, -0.8f, 0.5f})->shadows = gfx::LightShadows::Soft;
}

// A null asset means that the device did not start. The asset's effectSetting points at the
// profile without owning it, so the two must live together.
struct World {
  std::unique_ptr<render::TQRenderPipelineAsset> asset;
  std::unique_ptr<render::TQPipelineEffectProfile> profile;
};

// Each frame waits for the GPU, the measured ones and the reference's alike: frames that
// overlap the GPU's work of the one before would make the reference look cheaper.
double FrameSeconds(int frames) {
  double total = 0.0;
  for (int i = 0; i < frames; ++i) {
    const auto start = Clock::now();
    gfx::RenderFrame();
    gfx::Device::Finish();
    total += std::chrono::duration<double>(Clock::now() - start).count();
  }
  // A mean, so frames must be at least 1; zero would give 0.0 / 0, a NaN.
  return total / frames;
}

// Built on the first call and never deleted, so the raw asset pointer given to GraphicsSettings
// stays valid until the process ends. A failed start is kept too: later calls get the same World
// with null members and do not retry.
World* world() {
  static World* w = [] {
    auto* out = new World();
    engine::EngineLog::SetConsole(false);
    if (!gfx::Device::Start({kWidth, kHeight, false})) return out;
    gfx::Device::SetScreenSize(kWidth, kHeight);
    engine::FrameLoop::ResetWorld();
    BuildScene();
    out->asset = std::make_unique<render::TQRenderPipelineAsset>();
    out->asset->gammaSpaceUI = false;
    out->profile = std::make_unique<render::TQPipelineEffectProfile>();
    gfx::GraphicsSettings::SetRenderPipelineAsset(out->asset.get());
    FrameSeconds(5);  // variants compiled, pools filled
    return out;
  }();
  return w;
}

// Every effect off; `effect` turns one on.
void Configure(World& w, const std::function<void(render::TQPipelineEffectProfile&,
                                                  render::TQRenderPipelineAsset&)>& effect) {
  // The profile still holds what the previous benchmark switched on, so the reset has to cover
  // every field that some lambda sets.
  render::TQPipelineEffectProfile& p = *w.profile;
  p.bloomEnable = p.sunShaftEnable = p.colorGradingEnable = p.radialBlurOn = false;
  p.ssaoType = render::SSAOType::Disabled;
  w.asset->aaSetting = render::AASetting::Disabled;
  w.asset->blur3DSceneSetting.enabled = false;
  // Attached again on each run, because RunEffect leaves this pointer null after its baseline.
  w.asset->effectSetting = w.profile.get();
  // Runs last so that it can override any default above, even the profile just attached.
  effect(p, *w.asset);
}

void RunEffect(
    benchmark::State& state,
    std::function<void(render::TQPipelineEffectProfile&, render::TQRenderPipelineAsset&)> effect) {
  World* w = world();
  if (!w->asset) {
    state.SkipWithError("no graphics device");
    return;
  }
  Configure(*w, effect);
  // Untimed frames, so that the first ones after a change of settings stay out of the mean.
  FrameSeconds(3);
  double total = 0.0;
  for (auto _ : state) total += FrameSeconds(1);
  const double perFrame = total / static_cast<double>(state.iterations());
  // The frame without post-processing, measured right after, under the same load.
  w->asset->effectSetting = nullptr;
  // Anti-aliasing and scene blur belong to the asset, not the profile, so detaching the profile
  // does not turn them off.
  w->asset->aaSetting = render::AASetting::Disabled;
  w->asset->blur3DSceneSetting.enabled = false;
  FrameSeconds(2);
  // As many frames as were measured, capped at 30: 8 iterations give 8, 200 give 30.
  const double baseline = FrameSeconds(std::min<int>(30, static_cast<int>(state.iterations())));
  state.counters["ms/frame"] = perFrame * 1000.0;
  // For example, 6 ms against a 4 ms baseline reports 1.5.
  state.counters["x_no_post"] = perFrame / baseline;
}

using P = render::TQPipelineEffectProfile;
using A = render::TQRenderPipelineAsset;
void BM_NoPostProcessing(benchmark::State& s) {
  // Detaches the profile that Configure attached, so both sides of the ratio run with the same
  // settings; how far it strays from 1 shows the noise.
  RunEffect(s, [](P&, A& a) { a.effectSetting = nullptr; });
}
// The profile is attached with its effects off, a cost that the profile effects below also carry.
// Compare them with this one to see an effect's own share.
void BM_CompositeOnly(benchmark::State& s) {
  RunEffect(s, [](P&, A&) {});
}
void BM_Bloom(benchmark::State& s) {
  RunEffect(s, [](P& p, A&) { p.bloomEnable = true; });
}
void BM_ColorGrading(benchmark::State& s) {
  RunEffect(s, [](P& p, A&) { p.colorGradingEnable = true; });
}
void BM_AmbientOcclusion(benchmark::State& s) {
  RunEffect(s, [](P& p, A&) { p.ssaoType = render::SSAOType::HBAO; });
}
void BM_RadialBlur(benchmark::State& s) {
  RunEffect(s, [](P& p, A&) { p.radialBlurOn = true; });
}
void BM_Fxaa(benchmark::State& s) {
  RunEffect(s, [](P&, A& a) { a.aaSetting = render::AASetting::FXAA; });
}
void BM_Fxaa3High(benchmark::State& s) {
  RunEffect(s, [](P&, A& a) { a.aaSetting = render::AASetting::FXAA3_HIGH; });
}
void BM_SceneBlur(benchmark::State& s) {
  RunEffect(s, [](P&, A& a) { a.blur3DSceneSetting.enabled = true; });
}
void BM_EveryEffect(benchmark::State& s) {
  // Sun shafts and scene blur keep the off state from Configure, and aaSetting holds one mode at a
  // time, so this is not the sum of the benchmarks above.
  RunEffect(s, [](P& p, A& a) {
    p.bloomEnable = p.colorGradingEnable = p.radialBlurOn = true;
    p.ssaoType = render::SSAOType::HBAO;
    a.aaSetting = render::AASetting::FXAA3_HIGH;
  });
}

BENCHMARK(BM_NoPostProcessing)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompositeOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bloom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColorGrading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AmbientOcclusion)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RadialBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fxaa)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Fxaa3High)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SceneBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EveryEffect)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
