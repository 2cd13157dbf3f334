#pragma once

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/RenderTarget.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/Types.h"

namespace gfx {

class Material;
class Mesh;
struct RecordedCommand;

// A list of rendering commands, recorded in order. Nothing runs while recording: the commands
// run when a render context executes the buffer (RenderContext::ExecuteCommandBuffer copies
// them at that call, so the buffer may be cleared and recorded again at once).
class CommandBuffer {
 public:
  explicit CommandBuffer(std::string name = {});
  CommandBuffer(const CommandBuffer& other);
  CommandBuffer& operator=(const CommandBuffer& other);
  ~CommandBuffer();

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  void Clear();
  int commandCount() const;

  // Temporaries named by a property id; while allocated they are also the global texture of
  // that id. Getting an id that is still allocated releases the earlier texture first.
  void GetTemporaryRT(int nameId, const RenderTextureDescriptor& desc,
                      FilterMode filter = FilterMode::Point);
  void GetTemporaryRT(int nameId, int width, int height, int depthBits = 0,
                      FilterMode filter = FilterMode::Point,
                      RenderTextureFormat format = RenderTextureFormat::Default);
  void ReleaseTemporaryRT(int nameId);

  void SetRenderTarget(const RenderTargetIdentifier& color,
                       RenderBufferLoadAction load = RenderBufferLoadAction::Load,
                       RenderBufferStoreAction store = RenderBufferStoreAction::Store);
  void SetRenderTarget(const RenderTargetIdentifier& color, const RenderTargetIdentifier& depth);
  void SetRenderTarget(const RenderTargetIdentifier& color, RenderBufferLoadAction colorLoad,
                       RenderBufferStoreAction colorStore, const RenderTargetIdentifier& depth,
                       RenderBufferLoadAction depthLoad, RenderBufferStoreAction depthStore);
  void ClearRenderTarget(bool clearDepth, bool clearColor, const Color& color, float depth = 1.0f);

  // Plain copy (exact for equal sizes), or a full-screen draw of the material's pass (all passes
  // when pass is -1) with "_MainTex" set to the source for that draw.
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest);
  void Blit(const RenderTargetIdentifier& source, const RenderTargetIdentifier& dest,
            Material* material, int pass = -1);

  void SetGlobalTexture(int id, const RenderTargetIdentifier& texture);
  void SetGlobalFloat(int id, float value);
  void SetGlobalInt(int id, int value) { SetGlobalFloat(id, static_cast<float>(value)); }
  void SetGlobalVector(int id, const glm::vec4& value);
  void SetGlobalColor(int id, const Color& value) { SetGlobalVector(id, value); }
  void SetGlobalMatrix(int id, const glm::mat4& value);
  void SetGlobalFloatArray(int id, std::span<const float> values);
  void SetGlobalVectorArray(int id, std::span<const glm::vec4> values);
  void SetGlobalMatrixArray(int id, std::span<const glm::mat4> values);
  void EnableShaderKeyword(std::string_view keyword);
  void DisableShaderKeyword(std::string_view keyword);

  void SetViewProjectionMatrices(const glm::mat4& view, const glm::mat4& projection);
  void SetViewport(const Rect& pixels);
  void EnableScissorRect(const Rect& pixels);
  void DisableScissorRect();
  void SetGlobalDepthBias(float bias, float slopeBias);

  // `pass` -1 draws every pass of the material's shader.
  void DrawMesh(Mesh* mesh, const glm::mat4& matrix, Material* material, int submesh = 0,
                int pass = -1);

  // Profiling scopes: recorded for the trace, no effect on drawing.
  void BeginSample(std::string_view name);
  void EndSample(std::string_view name);

  // Internal.
  std::span<const RecordedCommand> commands() const;

 private:
  RecordedCommand& Add(int type);
  std::string name_;
  // Clear keeps the recorded slots (and the storage of their value arrays) for the next
  // recording: a buffer re-recorded every frame then allocates nothing. The first `used_` count.
  std::vector<RecordedCommand> commands_;
  std::size_t used_ = 0;
};

}  // namespace gfx
