/*
 * Supplies shared rendering resources and the matrix conversions between engine and device
 * conventions. The quad and the pipeline materials are built on first use, kept in function-local
 * statics and rebuilt when the cached object is no longer alive. Format support is likewise
 * remembered in a process-wide table until ClearFormatAnswers resets it. The matrix helpers ask
 * the device whether depth is reversed and adjust the projection before combining it with the
 * view. None of the caches takes a lock.
 */
#include "render/CoreUtils.h"

#include <array>
#include <string>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Shader.h"
#include "render/PipelineConstants.h"

namespace render {

namespace {

// known separates a format not asked about yet from one the device refused; both have supported ==
// false.
struct FormatAnswer {
  bool known = false;
  bool supported = false;
};
// Indexed by the numeric value of the format, which must therefore lie between 0 and 31.
std::array<FormatAnswer, 32>& formatAnswers() {
  static std::array<FormatAnswer, 32> answers{};
  return answers;
}

// Cached material of a pipeline shader: made again when it is gone.
gfx::Material* CachedMaterial(engine::ObjectRef<gfx::Material>& cache, const char* shaderName) {
  // The object can be destroyed while this static reference remains, so liveness is tested on each
  // call. Callers should fetch the material again instead of keeping the pointer.
  if (!gfx::Alive(cache.get())) {
    auto material = std::make_unique<gfx::Material>(gfx::Shader::Find(shaderName), shaderName);
    cache = gfx::Assets::Adopt(std::move(material));
  }
  return cache.get();
}

}  // namespace

// Objects that gfx::Alive rejects are left alone.
void CoreUtils::Destroy(engine::Object* object) {
  if (gfx::Alive(object)) engine::Object::Destroy(object);
}

// Unlike the cached getters, each call makes another material, so calling this every frame without
// Destroy piles them up.
gfx::Material* CoreUtils::CreateEngineMaterial(gfx::Shader* shader) {
  if (!shader) {
    engine::EngineLog::Error("Cannot create required material because shader is null");
    return nullptr;
  }
  return gfx::Assets::Adopt(std::make_unique<gfx::Material>(shader, shader->name()));
}

gfx::Mesh* CoreUtils::fullscreenMesh() {
  static engine::ObjectRef<gfx::Mesh> cache;
  if (gfx::Alive(cache.get())) return cache.get();
  auto mesh = std::make_unique<gfx::Mesh>("Fullscreen Quad");
  const glm::vec3 positions[] = {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}};
  const glm::vec2 uvs[] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
  // The two triangles share the edge between corners 1 and 2 and wind the same way, so culling
  // treats both alike.
  const std::uint32_t indices[] = {0, 1, 2, 2, 1, 3};
  mesh->SetVertices(positions);
  mesh->SetUVs(0, uvs);
  mesh->SetTriangles(indices);
  mesh->UploadMeshData(true);
  cache = gfx::Assets::Adopt(std::move(mesh));
  return cache.get();
}

// Each expansion defines one getter with its own static cache, so two getters never share a
// material, and settings made on one stay off the others.
#define RENDER_CACHED_MATERIAL(getter, shader)     \
  gfx::Material* CoreUtils::getter() {             \
    static engine::ObjectRef<gfx::Material> cache; \
    return CachedMaterial(cache, shader);          \
  }
RENDER_CACHED_MATERIAL(lutBuilderMat, kLutBuilderShader)
RENDER_CACHED_MATERIAL(blitMat, kBlitShader)
RENDER_CACHED_MATERIAL(copyDepthMat, kCopyDepthShader)
RENDER_CACHED_MATERIAL(bloomMat, kBloomShader)
RENDER_CACHED_MATERIAL(lensFlareMat, kLensFlareShader)
RENDER_CACHED_MATERIAL(hbaoMat, kHbaoShader)
RENDER_CACHED_MATERIAL(uberMat, kUberShader)
#undef RENDER_CACHED_MATERIAL

bool CoreUtils::SupportsRenderTextureFormat(gfx::RenderTextureFormat format) {
  // Taken by reference so that the answer written below lands in the table.
  FormatAnswer& answer = formatAnswers()[static_cast<int>(format)];
  if (answer.known) return answer.supported;
  answer.supported = gfx::SystemInfo::SupportsRenderTextureFormat(format);
  answer.known = true;
  if (!answer.supported)
    engine::EngineLog::Error("Error!,Current Platform DO NOT support RenderTextureFormat: " +
                             std::string(gfx::FormatName(format)) + " !");
  return answer.supported;
}

// After this, an unsupported format is probed and logged once more.
void CoreUtils::ClearFormatAnswers() {
  formatAnswers() = {};
}

glm::mat4 CoreUtils::TextureScaleAndOffset() {
  glm::mat4 m(1.0f);
  m[0][0] = m[1][1] = m[2][2] = 0.5f;
  // glm indexes column first, so m[3] is the translation column. Together with the 0.5 scale, -1
  // maps to 0 and 1 maps to 1.
  m[3][0] = m[3][1] = m[3][2] = 0.5f;  // m03, m13, m23
  return m;
}

// Negating row 2 undoes the reversed depth direction before the bias is applied. The projection is
// taken by value, so the caller's matrix stays as it was.
glm::mat4 CoreUtils::GetAdjustedMatrice(glm::mat4 projection, const glm::mat4& view) {
  if (gfx::SystemInfo::usesReversedZBuffer())
    for (int col = 0; col < 4; ++col) projection[col][2] = -projection[col][2];
  return TextureScaleAndOffset() * (projection * view);
}

// The light count has no influence; the same set of flags is returned for every call.
gfx::PerObjectData CoreUtils::GetPerObjectLightFlags(int /*additionalLightsCount*/) {
  using P = gfx::PerObjectData;
  return P::LightProbe | P::ReflectionProbes | P::Lightmaps | P::LightData | P::LightIndices |
         P::OcclusionProbe;
}

gfx::RenderTextureDescriptor CoreUtils::CreateRenderTextureDescriptor(
    int width, int height, int depthBufferBits, int msaaSamples, bool sRGB, bool bindMS,
    bool dynamicScale, gfx::RenderTextureMemoryless memoryless) {
  // The colour format is not a parameter: it is read from the mutable static colorFormat, so
  // changing that affects descriptors made afterwards.
  gfx::RenderTextureDescriptor d(width, height, colorFormat, depthBufferBits);
  d.msaaSamples = msaaSamples;
  d.sRGB = sRGB;
  d.bindMS = bindMS;
  d.useDynamicScale = dynamicScale;
  d.memoryless = memoryless;
  return d;
}

// uvMapping takes precedence: when it is set, flipY is ignored.
glm::mat4 CoreUtils::GetGPUProjectionMatrix(const glm::mat4& projection, bool flipY,
                                            bool uvMapping) {
  glm::mat4 m(1.0f);
  if (uvMapping) {
    m[0][0] = 0.5f;
    m[1][1] = 0.5f;
    m[3][0] = 0.5f;  // m03
    m[3][1] = 0.5f;  // m13
  } else if (flipY) {
    m[1][1] = -1.0f;
  }
  if (gfx::SystemInfo::usesReversedZBuffer()) {
    // Remaps z from -1..1 to 1..0: near gives -0.5 * -1 + 0.5 = 1, far gives -0.5 + 0.5 = 0.
    m[2][2] = -0.5f;
    m[3][2] = 0.5f;  // m23
  }
  return m * projection;
}

void CoreUtils::SetViewProjectionMatrices(gfx::CommandBuffer& commandBuffer, const glm::mat4& view,
                                          const glm::mat4& projection) {
  commandBuffer.SetViewProjectionMatrices(view, projection);
}

// Publishes the pipeline's own matrix globals. The projection must come in unconverted, because
// the depth remap happens here and a second one would distort depth.
void CoreUtils::SetTQViewProjectionMatrices(gfx::CommandBuffer& commandBuffer,
                                            const glm::mat4& view, const glm::mat4& projection) {
  const glm::mat4 p = GetGPUProjectionMatrix(projection, false, false);
  const glm::mat4 invV = glm::inverse(view);
  const glm::mat4 invP = glm::inverse(p);
  using C = PerCameraConstants;
  commandBuffer.SetGlobalMatrix(C::viewMatrix, view);
  commandBuffer.SetGlobalMatrix(C::projectionMatrix, p);
  commandBuffer.SetGlobalMatrix(C::viewAndProjectionMatrix, p * view);
  commandBuffer.SetGlobalMatrix(C::inverseViewMatrix, invV);
  commandBuffer.SetGlobalMatrix(C::inverseProjectionMatrix, invP);
  // The inverse of a product reverses its order: inverse(p * view) equals invV * invP.
  commandBuffer.SetGlobalMatrix(C::inverseViewAndProjectionMatrix, invV * invP);
}

// Goes through the command buffer, so the switch keeps its place among the recorded commands,
// whereas SetKeywordByMat changes one material at once.
void CoreUtils::SetKeyword(gfx::CommandBuffer& commandBuffer, std::string_view keyword,
                           bool state) {
  if (state)
    commandBuffer.EnableShaderKeyword(keyword);
  else
    commandBuffer.DisableShaderKeyword(keyword);
}

void CoreUtils::SetKeywordByMat(gfx::Material* material, std::string_view keyword, bool state) {
  if (!material) return;
  if (state)
    material->EnableKeyword(keyword);
  else
    material->DisableKeyword(keyword);
}

}  // namespace render
