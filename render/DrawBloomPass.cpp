/*
 * Records the bloom chain for one camera and publishes the result through the ContextStatus.
 * CheckPassActive has to accept the camera first, since Excute dereferences its profile unchecked.
 * Excute then sizes and allocates the pyramid, filters the colour target into level 0, walks down
 * to the smallest level and back up. Levels above 0 are returned at once, while level 0 stays
 * allocated until FrameCleanup.
 */
#include "render/DrawBloomPass.h"

#include <algorithm>
#include <string>

#include "render/ColorSpace.h"
#include "render/ColorUtils.h"
#include "render/CoreUtils.h"
#include "render/PassRegistry.h"
#include "render/ScriptableRender.h"
#include "render/TQPipelineEffectProfile.h"

namespace render {

// Each level gets its own property name, bloomPyramid_0 to bloomPyramid_4, so that all of them can
// be allocated side by side.
DrawBloomPass::DrawBloomPass()
    : tintId(gfx::PropertyToID("_Tint")),
      paramsId(gfx::PropertyToID("_Params")),
      weightsId(gfx::PropertyToID("_Weights")),
      materials_(&CoreUtils::bloomMat) {
  for (int i = 0; i < kMaxLevels; ++i)
    bloomPyramid[i] = RenderTargetHandle(gfx::PropertyToID("bloomPyramid_" + std::to_string(i)));
}

void DrawBloomPass::CheckPassActive(ContextStatus& status) {
  TQPipelineEffectProfile* p = ActiveProfile(status.effectSetting);
  passActive = p && p->bloomEnable;
}

// Dividing by luminance keeps the tint from changing overall brightness: pure red becomes about
// 4.7 in red. A black tint has luminance 0 and takes the white branch, which avoids the division.
gfx::Color DrawBloomPass::NormalizedTint(const gfx::Color& gammaTint) {
  const gfx::Color t = GammaToLinear(gammaTint);
  const float l = ColorUtils::Luminance(glm::vec3(t));
  return l > 0.0f ? t * (1.0f / l) : gfx::Color(1.0f);
}

int DrawBloomPass::LevelSizes(int width, int height, const glm::vec4& bloomScale,
                              std::array<glm::ivec2, kMaxLevels>& sizes) {
  // A 1-pixel target still gets a 1-pixel level rather than an empty one.
  sizes[0] = glm::ivec2(std::max(1, width / 2), std::max(1, height / 2));
  int last = 0;
  for (int k = 1; k < kMaxLevels; ++k) {
    const float c = bloomScale[k - 1];
    // A scale of 0 or less shrinks by 0.99, a scale of 1 or more by 0.5. With all four at 1, 1920
    // x 1080 gives 960 x 540, 480 x 270, 240 x 135, 120 x 67 and 60 x 33.
    const float factor = c < 0.0f ? 0.99f : 0.99f - std::min(c, 1.0f) * 0.49f;
    const glm::ivec2 next(static_cast<int>(static_cast<float>(sizes[k - 1].x) * factor),
                          static_cast<int>(static_cast<float>(sizes[k - 1].y) * factor));
    // Entries past the returned index are not written, so callers must stop at it.
    if (next.x < 2 || next.y < 2) break;
    sizes[k] = next;
    last = k;
  }
  return last;
}

void DrawBloomPass::Excute(gfx::RenderContext&, ContextStatus& status) {
  TQPipelineEffectProfile& p = *status.effectSetting;
  intensity = p.bloomIntensity;
  // The profile stores the threshold gamma-encoded, but the filter compares linear colour: 0.5
  // becomes about 0.214.
  threshold = GammaToLinearSpace(p.bloomThreshold);
  scatter = p.bloomScatter;
  thresholdKnee = threshold * 0.5f;
  tint = NormalizedTint(p.bloomTint);
  lastLevel = 0;

  if (status.targetDescriptor.width < 2 || status.targetDescriptor.height < 2)
    LogSettingOnce("Bloom: a " + std::to_string(status.targetDescriptor.width) + " x " +
                   std::to_string(status.targetDescriptor.height) +
                   " target has no half size; the glow is filtered at 1 pixel");
  std::array<glm::ivec2, kMaxLevels> sizes;
  lastLevel = LevelSizes(status.targetDescriptor.width, status.targetDescriptor.height,
                         p.bloomScale, sizes);
  gfx::RenderTextureDescriptor desc = status.targetDescriptor;
  // The levels are only blit sources and targets, so they need neither multisampling nor depth.
  desc.msaaSamples = 1;
  desc.depthBufferBits = 0;
  // An earlier camera of this call still holds level 0 at its own size.
  bloomPyramid[0].ReleaseTemporaryRT(*cmd);
  for (int k = 0; k <= lastLevel; ++k) {
    desc.width = sizes[k].x;
    desc.height = sizes[k].y;
    bloomPyramid[k].GetTemporaryRT(*cmd, desc, gfx::FilterMode::Bilinear);
  }

  gfx::Material* m = materials_.Next();
  m->SetVector(paramsId, glm::vec4(scatter, clamp, threshold, thresholdKnee));
  m->SetVector(tintId, glm::vec4(tint.r, tint.g, tint.b, intensity));
  m->SetVector(weightsId, p.bloomWeights);

  // Shader pass 0 does the bright filter, and passes 1 to 4 match the level they write.
  Blit(renderer->colorTarget().Identifier(), bloomPyramid[0].Identifier(), m, 0);
  for (int k = 1; k <= lastLevel; ++k)
    Blit(bloomPyramid[k - 1].Identifier(), bloomPyramid[k].Identifier(), m, k);
  // Goes from smallest to largest, because each step reads the level completed by the step before.
  // With lastLevel 0 both loops are skipped and the filtered image is the result.
  for (int k = lastLevel; k >= 1; --k)
    Blit(bloomPyramid[k].Identifier(), bloomPyramid[k - 1].Identifier(), m, kUpsamplePass);
  status.bloomRTId = bloomPyramid[0].Identifier();
  // Level 0 is left out because bloomRTId now refers to it.
  for (int k = 1; k <= lastLevel; ++k) bloomPyramid[k].ReleaseTemporaryRT(*cmd);
}

void DrawBloomPass::FrameCleanup() {
  bloomPyramid[0].ReleaseTemporaryRT(*cmd);
  materials_.EndCall();
}

RENDER_REGISTER_PASS(DrawBloomPass);

}  // namespace render
