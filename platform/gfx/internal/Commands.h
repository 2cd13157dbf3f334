#pragma once

#include <vector>

#include "platform/gfx/CommandBuffer.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"

namespace gfx {

enum class CommandType : std::uint8_t {
  GetTemporaryRT,
  ReleaseTemporaryRT,
  SetRenderTarget,
  ClearRenderTarget,
  Blit,
  SetGlobalTexture,
  SetGlobalValue,  // float, vector, matrix or array in `value`
  Keyword,
  SetViewProjection,
  SetViewport,
  EnableScissor,
  DisableScissor,
  DepthBias,
  DrawMesh,
  BeginSample,
  EndSample,
};

// One recorded command; the fields each type uses are noted in CommandBuffer.cpp.
struct RecordedCommand {
  CommandType type{};
  int id = 0;  // property, keyword or sample-name id
  RenderTargetIdentifier a, b;
  RenderBufferLoadAction loadA = RenderBufferLoadAction::Load;
  RenderBufferLoadAction loadB = RenderBufferLoadAction::Load;
  RenderBufferStoreAction storeA = RenderBufferStoreAction::Store;
  RenderBufferStoreAction storeB = RenderBufferStoreAction::Store;
  RenderTextureDescriptor desc;
  FilterMode filter = FilterMode::Point;
  glm::mat4 m0{1.0f}, m1{1.0f};
  glm::vec4 v{0.0f};
  bool flag0 = false, flag1 = false;
  engine::ObjectRef<Material> material;
  engine::ObjectRef<Mesh> mesh;
  int pass = -1;
  int submesh = 0;
  PropertyValue value;
};

}  // namespace gfx
