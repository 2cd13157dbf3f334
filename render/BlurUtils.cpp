/*
 * Blurs a texture by recording a pyramid of draws into a command buffer: sideways and upright
 * passes at ever smaller sizes, then back up, then a last pass into the target. DualGuassianBlur
 * drives this and first gets its sizes from LevelSizes, its texture ids from dualGuassianPyramid
 * and its material from EnsureBlurMaterial. The shared result texture has a separate life in
 * InsureRenderTexture and ReleaseRenderTexture; the blur itself writes to whatever target it is
 * handed. A static initializer hooks these functions into the renderer's blur service, and all
 * state is static, so every caller shares one material and one CountDown.
 */
#include "render/BlurUtils.h"

#include <algorithm>
#include <limits>
#include <string>

#include "render/CoreUtils.h"
#include "render/PostProcessSupport.h"
#include "render/ScriptableRender.h"
#include "render/TQRenderPipelineAsset.h"

namespace render {

namespace {

// Values the level table and the size arithmetic cannot take are clamped, with one log line.
int ClampSetting(const char* what, int value, int lo, int hi) {
  // An iteration of 20 becomes 16 and one of 0 becomes 1, so later array indexing and division
  // need no checks of their own.
  const int used = std::clamp(value, lo, hi);
  if (used != value)
    LogSettingOnce("3D-scene blur: " + std::string(what) + " " + std::to_string(value) + " is " +
                   (value < lo ? "below " : "above ") + std::to_string(used) + "; it is used as " +
                   std::to_string(used));
  return used;
}

// The renderer's blit after the blur reaches the blur through this service.
[[maybe_unused]] const bool kServiceInstalled = [] {
  SceneBlurService& service = ScriptableRender::sceneBlur();
  service.resultTexture = [] { return BlurUtils::GetBlurResult(); };
  // The service passes no material, so blurs started by the renderer use the shared one.
  service.blur = [](const RenderTargetHandle& source, const RenderTargetHandle& target, int w,
                    int h, gfx::CommandBuffer& cmd, gfx::RenderTextureFormat format, int downScale,
                    float blurRadius, int iteration) {
    BlurUtils::DualGuassianBlur(source, target, w, h, cmd, format, downScale, blurRadius,
                                iteration);
  };
  service.countDown = [] { return BlurUtils::CountDown; };
  return true;
}();

}  // namespace

gfx::RenderTexture* BlurUtils::GetBlurResult() {
  return resultTexture.get();
}

bool BlurUtils::Blur3DSceneEnabled() {
  const TQRenderPipelineAsset* asset = PipelineAsset();
  if (!asset) return false;
  // Either the setting or a pending count is enough; with the setting off, a CountDown of 2 allows
  // two more recorded blurs.
  if (!asset->blur3DSceneSetting.enabled && CountDown < 1) return false;
  return dualGaussianBlurShader() != nullptr;
}

// With ignoreSize an existing texture is kept whatever its size. Otherwise a held 960x540 texture
// is given back and replaced when 1280x720 is asked for.
void BlurUtils::InsureRenderTexture(int width, int height, bool ignoreSize) {
  width = std::max(1, width);
  height = std::max(1, height);
  gfx::RenderTexture* rt = resultTexture.get();
  if (rt && !ignoreSize && (rt->width() != width || rt->height() != height)) {
    ReleaseRenderTexture();
    rt = nullptr;
  }
  if (rt) return;
  rt = gfx::RenderTexture::GetTemporary(width, height, 0, gfx::RenderTextureFormat::Default);
  rt->SetName(kResultName);
  resultTexture = rt;
}

void BlurUtils::ReleaseRenderTexture() {
  // The texture came from GetTemporary, so it goes back through ReleaseTemporary, and it must do
  // so before the reference is reset and the pointer lost.
  if (gfx::RenderTexture* rt = resultTexture.get()) gfx::RenderTexture::ReleaseTemporary(rt);
  resultTexture.reset();
}

gfx::Shader* BlurUtils::dualGaussianBlurShader() {
  // The lookup is repeated once the cached shader is no longer alive, and on each call while none
  // is found.
  if (!gfx::Alive(blurShader.get())) blurShader = gfx::Shader::Find(kShaderName);
  return blurShader.get();
}

const std::array<BlurUtils::DualGuassianLevel, BlurUtils::kMaxLevels>&
BlurUtils::dualGuassianPyramid() {
  static const std::array<DualGuassianLevel, kMaxLevels> levels = [] {
    std::array<DualGuassianLevel, kMaxLevels> out;
    for (int i = 0; i < kMaxLevels; ++i) {
      const std::string n = std::to_string(i);
      // The initializer follows the member order of DualGuassianLevel: down vertical, down
      // horizontal, up horizontal, up vertical. All four are ints, so reordering the members would
      // swap the names without a compile error.
      out[i] = {gfx::PropertyToID("_BlurMipDownV" + n), gfx::PropertyToID("_BlurMipDownH" + n),
                gfx::PropertyToID("_BlurMipUpH" + n), gfx::PropertyToID("_BlurMipUpV" + n)};
    }
    return out;
  }();
  return levels;
}

bool BlurUtils::EnsureBlurMaterial() {
  if (!PipelineAsset()) return false;
  gfx::Shader* shader = dualGaussianBlurShader();
  // A material built on an earlier shader object is destroyed here, so that the next check makes a
  // new one from the current shader.
  if (gfx::Alive(blurMaterial.get()) && blurMaterial->shader() != shader) {
    CoreUtils::Destroy(blurMaterial.get());
    blurMaterial.reset();
  }
  if (!gfx::Alive(blurMaterial.get())) blurMaterial = CoreUtils::CreateEngineMaterial(shader);
  return gfx::Alive(blurMaterial.get());
}

int BlurUtils::LevelSizes(int sourceWidth, int sourceHeight, int downScale, int iteration,
                          std::array<glm::ivec2, kMaxLevels>& sizes) {
  const int n = ClampSetting("iteration", iteration, 1, kMaxLevels);
  const int ds = ClampSetting("downScale", downScale, 1, std::numeric_limits<int>::max());
  // A 1920x1080 source with downScale 2 and three iterations gives 960x540, 480x270 and 240x135.
  // The floor of 1 keeps small sources valid: a side of 5 goes 5, 2, 1, 1. Entries from n on are
  // not written.
  sizes[0] = glm::ivec2(std::max(1, sourceWidth / ds), std::max(1, sourceHeight / ds));
  for (int i = 1; i < n; ++i) sizes[i] = glm::max(sizes[i - 1] / 2, glm::ivec2(1));
  return n;
}

void BlurUtils::DualGuassianBlur(const RenderTargetHandle& source, const RenderTargetHandle& target,
                                 int sourceWidth, int sourceHeight, gfx::CommandBuffer& cmd,
                                 gfx::RenderTextureFormat format, int downScale, float blurRadius,
                                 int interation, gfx::Material* material) {
  // Nothing is recorded and CountDown is not lowered in this case, even if the caller brought a
  // material.
  if (!EnsureBlurMaterial()) return;
  if (!material) material = blurMaterial.get();
  // These sizes are divisors below, so zero must be ruled out first.
  sourceWidth = std::max(1, sourceWidth);
  sourceHeight = std::max(1, sourceHeight);
  std::array<glm::ivec2, kMaxLevels> sizes;
  const int n = LevelSizes(sourceWidth, sourceHeight, downScale, interation, sizes);
  // Offsets are fractions of the source size and stay the same at every level.
  const glm::vec4 horizontal(blurRadius / static_cast<float>(sourceWidth), 0.0f, 0.0f, 0.0f);
  const glm::vec4 vertical(0.0f, blurRadius / static_cast<float>(sourceHeight), 0.0f, 0.0f);
  const auto& levels = dualGuassianPyramid();
  gfx::Mesh* quad = CoreUtils::fullscreenMesh();
  const glm::mat4 identity(1.0f);

  // The globals are recorded into the buffer, so each draw sees the values set just before it. The
  // old contents of the destination can be dropped because the quad covers it whole.
  auto step = [&](const glm::vec4& offset, const gfx::RenderTargetIdentifier& from, int to) {
    cmd.SetGlobalVector(_BlurOffset, offset);
    cmd.SetGlobalTexture(_SourceTex, from);
    cmd.SetRenderTarget(gfx::RenderTargetIdentifier(to), gfx::RenderBufferLoadAction::DontCare,
                        gfx::RenderBufferStoreAction::Store);
    cmd.DrawMesh(quad, identity, material, 0, kBlurPass);
  };

  gfx::RenderTargetIdentifier current = source.Identifier();
  for (int i = 0; i < n; ++i) {
    const DualGuassianLevel& level = levels[i];
    gfx::RenderTextureDescriptor desc(sizes[i].x, sizes[i].y, format, 0);
    // The smallest level gets its up pair too, although no step draws into it; the release loop at
    // the end gives back the same set.
    for (int id : {level.downVertical, level.downHorizontal, level.upVertical, level.upHorizontal})
      cmd.GetTemporaryRT(id, desc, gfx::FilterMode::Bilinear);
    step(horizontal, current, level.downHorizontal);
    step(vertical, gfx::RenderTargetIdentifier(level.downHorizontal), level.downVertical);
    current = gfx::RenderTargetIdentifier(level.downVertical);
  }
  // The smallest level is already in `current`, so the way up starts one above it. Three levels
  // make 6 draws down, 4 up and 1 final; a single level skips this loop.
  for (int i = n - 2; i >= 0; --i) {
    const DualGuassianLevel& level = levels[i];
    step(horizontal, current, level.upHorizontal);
    step(vertical, gfx::RenderTargetIdentifier(level.upHorizontal), level.upVertical);
    current = gfx::RenderTargetIdentifier(level.upVertical);
  }
  cmd.SetGlobalTexture(_TestTex, current);
  cmd.SetGlobalTexture(_BlurTex, current);
  // Writing over the source is possible here because the blurred image already sits in the
  // temporary textures.
  cmd.SetRenderTarget(target.HoldsTexture() ? target.Identifier() : source.Identifier(),
                      gfx::RenderBufferLoadAction::DontCare, gfx::RenderBufferStoreAction::Store);
  cmd.DrawMesh(quad, identity, material, 0, kFinalPass);
  // Released only after the final draw is recorded, since that draw comes after the textures it
  // depends on.
  for (int i = 0; i < n; ++i) {
    const DualGuassianLevel& level = levels[i];
    for (int id : {level.downVertical, level.downHorizontal, level.upVertical, level.upHorizontal})
      cmd.ReleaseTemporaryRT(id);
  }
  CountDown = std::max(CountDown - 1, 0);
}

}  // namespace render
