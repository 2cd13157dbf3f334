#pragma once

#include <array>
#include <glm/glm.hpp>

#include "platform/engine/Object.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Shader.h"
#include "platform/gfx/Texture.h"
#include "render/RenderTargetHandle.h"

namespace render {

// The blur of the 3D scene behind UI: one shared result texture, "Blur3DSceneResult", and the
// dual-Gaussian pyramid blur that fills it. The game module requests blurred frames through
// `CountDown` (or the pipeline setting's `enabled`) and reads the texture with GetBlurResult.
class BlurUtils {
 public:
  static constexpr int kMaxLevels = 16;
  static constexpr const char* kShaderName = "DualGaussianBlur";
  static constexpr const char* kResultName = "Blur3DSceneResult";
  static constexpr int kBlurPass = 0;
  static constexpr int kFinalPass = 1;

  struct DualGuassianLevel {
    int downVertical = 0;
    int downHorizontal = 0;
    int upHorizontal = 0;
    int upVertical = 0;
  };

  // Release the result as soon as no blur is requested.
  static inline bool releaseRT = true;
  // Further blurs requested; every blur lowers it by 1, never below 0.
  static inline int CountDown = 0;

  static gfx::RenderTexture* GetBlurResult();
  static bool Blur3DSceneEnabled();
  static void InsureRenderTexture(int width, int height, bool ignoreSize);
  static void ReleaseRenderTexture();
  // Records the blur of `source` into `target` (into `source` itself when `target` holds no
  // texture) without submitting `cmd`.
  static void DualGuassianBlur(const RenderTargetHandle& source, const RenderTargetHandle& target,
                               int sourceWidth, int sourceHeight, gfx::CommandBuffer& cmd,
                               gfx::RenderTextureFormat format, int downScale, float blurRadius,
                               int interation, gfx::Material* blurMaterial = nullptr);

  // Level sizes of the pyramid (after the same clamps as the blur); returns the level count.
  static int LevelSizes(int sourceWidth, int sourceHeight, int downScale, int iteration,
                        std::array<glm::ivec2, kMaxLevels>& sizes);

  static gfx::Shader* dualGaussianBlurShader();
  static const std::array<DualGuassianLevel, kMaxLevels>& dualGuassianPyramid();

  static inline const int _SourceTex = gfx::PropertyToID("_SourceTex");
  static inline const int _TestTex = gfx::PropertyToID("_TestTex");
  static inline const int _BlurTex = gfx::PropertyToID("_BlurTex");
  static inline const int _BlurOffset = gfx::PropertyToID("_BlurOffset");

 private:
  static bool EnsureBlurMaterial();

  static inline engine::ObjectRef<gfx::RenderTexture> resultTexture;
  static inline engine::ObjectRef<gfx::Shader> blurShader;
  static inline engine::ObjectRef<gfx::Material> blurMaterial;
};

}  // namespace render
