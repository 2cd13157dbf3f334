#pragma once

#include <glm/glm.hpp>
#include <string_view>

#include "platform/engine/Object.h"
#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/Texture.h"

namespace render {

// Formats, queue ranges, the pipeline's own materials and quad, and matrix helpers shared by
// every pass. Process-wide; nothing here is released when a pipeline goes away.
class CoreUtils {
 public:
  static inline gfx::RenderTextureFormat colorFormat = gfx::RenderTextureFormat::RGB111110Float;
  static inline gfx::RenderTextureFormat depthFormat = gfx::RenderTextureFormat::RHalf;
  static inline gfx::RenderTextureFormat depthFormatHigh = gfx::RenderTextureFormat::RFloat;
  static inline gfx::RenderTextureFormat shadowFormat = gfx::RenderTextureFormat::Shadowmap;

  static constexpr gfx::RenderQueueRange opaqueRenderQueue{0, 2299};
  static constexpr gfx::RenderQueueRange cutOutRenderQueue{2300, 2699};
  static constexpr gfx::RenderQueueRange transparentRenderQueue{2700, 5000};
  static constexpr gfx::RenderQueueRange uiRenderQueue{0, 5000};

  static constexpr const char* kLutBuilderShader = "TQ/Standard/LutBuilder";
  static constexpr const char* kBlitShader = "TQ/Standard/Blit";
  static constexpr const char* kCopyDepthShader = "TQ/Standard/CopyDepth";
  static constexpr const char* kBloomShader = "TQ/Standard/Bloom";
  static constexpr const char* kLensFlareShader = "TQ/Standard/LensFlare";
  static constexpr const char* kHbaoShader = "TQ/Standard/HBAO";
  static constexpr const char* kUberShader = "TQ/Standard/Uber";

  static void Destroy(engine::Object* object);
  // A new material of the shader, owned by the caller (free it with Destroy); null without one.
  static gfx::Material* CreateEngineMaterial(gfx::Shader* shader);

  static gfx::Mesh* fullscreenMesh();
  static gfx::Material* lutBuilderMat();
  static gfx::Material* blitMat();
  static gfx::Material* copyDepthMat();
  static gfx::Material* bloomMat();
  static gfx::Material* lensFlareMat();
  static gfx::Material* hbaoMat();
  static gfx::Material* uberMat();

  // Asks the device once per format; an unsupported one is logged at its first probe.
  static bool SupportsRenderTextureFormat(gfx::RenderTextureFormat format);
  // Forgets the answers (a test that swaps the capability table).
  static void ClearFormatAnswers();

  static glm::mat4 GetAdjustedMatrice(glm::mat4 projection, const glm::mat4& view);
  static gfx::PerObjectData GetPerObjectLightFlags(int additionalLightsCount);
  static gfx::RenderTextureDescriptor CreateRenderTextureDescriptor(
      int width, int height, int depthBufferBits, int msaaSamples, bool sRGB, bool bindMS,
      bool dynamicScale, gfx::RenderTextureMemoryless memoryless);
  static glm::mat4 GetGPUProjectionMatrix(const glm::mat4& projection, bool flipY, bool uvMapping);
  static void SetViewProjectionMatrices(gfx::CommandBuffer& commandBuffer, const glm::mat4& view,
                                        const glm::mat4& projection);
  static void SetTQViewProjectionMatrices(gfx::CommandBuffer& commandBuffer, const glm::mat4& view,
                                          const glm::mat4& projection);
  static void SetKeyword(gfx::CommandBuffer& commandBuffer, std::string_view keyword, bool state);
  static void SetKeywordByMat(gfx::Material* material, std::string_view keyword, bool state);

  // Clip space -1..1 to texture space 0..1 on x, y and z.
  static glm::mat4 TextureScaleAndOffset();
};

}  // namespace render
