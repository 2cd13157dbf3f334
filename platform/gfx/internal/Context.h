#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/gfx/Camera.h"
#include "platform/gfx/Culling.h"
#include "platform/gfx/Drawing.h"
#include "platform/gfx/MeshRenderer.h"
#include "platform/gfx/RenderContext.h"
#include "platform/gfx/internal/Commands.h"
#include "platform/gfx/internal/DeviceState.h"

namespace gfx {

// A renderer as culling saw it: placement and distance frozen at the cull.
struct VisibleRenderer {
  engine::ObjectRef<MeshRenderer> renderer;
  glm::mat4 localToWorld{1.0f};
  Bounds bounds;
  float distance = 0.0f;  // camera to bounds centre
  int layer = 0;
  int order = 0;  // creation order, the last sort key
};

struct CullingData {
  ScriptableCullingParameters parameters;
  std::vector<VisibleRenderer> renderers;
  std::vector<VisibleRenderer> casters;  // shadow casters, wherever they are
  std::vector<VisibleLight> lights;
  std::vector<int> lightIndexMap;
  glm::mat4 cameraToWorld{1.0f};
  float nearPlane = 0.3f, fieldOfView = 60.0f, aspect = 1.0f, orthoSize = 5.0f;
  bool orthographic = false;
};

// Per-object lights handed to a draw (engine_LightData / engine_LightIndices*).
struct ObjectLights {
  int count = 0;
  float indices[8] = {};
};

// What a queued operation is.
struct ContextOp {
  enum class Kind { Commands, SetupCamera, DrawRenderers, DrawShadows, DrawSkybox };
  Kind kind = Kind::Commands;
  std::size_t begin = 0, end = 0;  // into ContextQueue::commands
  std::size_t bufferName = 0;      // into ContextQueue::bufferNames
  engine::ObjectRef<Camera> camera;
  CullingData* culling = nullptr;
  DrawingSettings drawing;
  FilteringSettings filtering;
  ShadowDrawingSettings shadows;
};

// State while the queue runs.
struct ExecState {
  engine::ObjectRef<Camera> camera;
  glm::mat4 view{1.0f}, projection{1.0f};
  detail::Target target;
  bool targetIsCamera = false;
};

class ContextQueue {
 public:
  std::vector<ContextOp> ops;
  // The executed buffers' commands, copied over the slots of earlier render calls (the first
  // `commandsUsed`): copy-assigning into a kept slot reuses its value array's storage.
  std::vector<RecordedCommand> commands;
  std::size_t commandsUsed = 0;
  std::vector<std::unique_ptr<CullingData>> cullings;
  std::size_t cullingsUsed = 0;
  // Names of the executed buffers, for the trace. The strings are kept between render calls
  // and assigned over, so a steady frame reuses their storage instead of copying each name anew.
  std::vector<std::string> bufferNames;
  std::size_t bufferNamesUsed = 0;
  // Property id -> pool texture of the live temporaries: a handful, so a flat list that keeps
  // its storage beats a hash map that makes a node for every temporary of every frame.
  std::vector<std::pair<int, RenderTexture*>> temporaries;
  ExecState exec;

  CullingData* NewCulling();
  std::size_t KeepBufferName(const std::string& name);
  RenderTexture* FindTemporary(int id) const;
  void Run();

 private:
  void RunCommand(const RecordedCommand& c);
  void RunDrawRenderers(const ContextOp& op);
  void RunDrawShadows(const ContextOp& op);
  void RunSkybox(const ContextOp& op);
  void SetupCamera(Camera* camera);
  void SetViewProjection(const glm::mat4& view, const glm::mat4& projection);
  bool Resolve(const RenderTargetIdentifier& id, RenderTexture** texture, bool* screen);
  void BindTargets(const RecordedCommand& c);
  void BindCameraTarget();
  void DoBlit(const RecordedCommand& c);
  Texture* ResolveTexture(const RenderTargetIdentifier& id);
  void GetTemporary(int id, const RenderTextureDescriptor& desc, FilterMode filter);
  void ReleaseTemporary(int id);
};

namespace detail {
// Draws one pass of a material; `mainTex` (when set) overrides "_MainTex" for this draw.
void DrawMeshPass(Mesh* mesh, int submesh, const glm::mat4& model, Material* material, int pass,
                  Texture* mainTex, const ObjectLights* lights, const char* traceName);
// Sets the camera matrix globals (engine_MatrixV, engine_MatrixP, ...) for later draws.
void SetMatrixGlobals(const glm::mat4& view, const glm::mat4& gpuProjection);
// The device form of a projection (reversed depth applied when the device has it).
glm::mat4 DeviceProjection(const glm::mat4& projection);
Mesh* FullscreenMesh();
Material* CopyMaterial();
}  // namespace detail

}  // namespace gfx
