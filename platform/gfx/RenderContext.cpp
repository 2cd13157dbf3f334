/*
 * Queues render-pipeline calls and plays them back on the device in order. The RenderContext calls
 * that draw or set up append ContextOp records to a ContextQueue, and Submit has Run play them and
 * then empty the queue. Between ops the queue's exec state carries the current camera, view,
 * projection and bound target, so a camera must be set up before commands that name the camera
 * target. Commands, culling data and buffer names sit in pools with "used" counters, so entries
 * are overwritten and reused instead of being freed.
 */
#include "platform/gfx/RenderContext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/engine/EngineLog.h"
#include "platform/engine/SceneObject.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Light.h"
#include "platform/gfx/RenderSettings.h"
#include "platform/gfx/Trace.h"
#include "platform/gfx/internal/Context.h"
#include "platform/gfx/internal/Globals.h"

namespace gfx {

RenderContext::RenderContext() : queue_(std::make_unique<ContextQueue>()) {}
RenderContext::~RenderContext() = default;

void RenderContext::SetupCameraProperties(Camera* camera, bool) {
  ContextOp op;
  op.kind = ContextOp::Kind::SetupCamera;
  op.camera = camera;
  queue_->ops.push_back(std::move(op));
}

// Appends the commands to one array shared by all queued buffers and stores only a half-open range
// in the op. With 5 commands already queued, a buffer of 3 gets begin 5 and end 8, and Run plays
// 5, 6 and 7.
void RenderContext::ExecuteCommandBuffer(const CommandBuffer& buffer) {
  ContextOp op;
  op.kind = ContextOp::Kind::Commands;
  ContextQueue& q = *queue_;
  op.begin = q.commandsUsed;
  for (const RecordedCommand& c : buffer.commands()) {
    // The array may hold more entries than are live, because Run resets commandsUsed without
    // shrinking it. Old slots are overwritten first; commandsUsed, not size(), tells how many
    // commands count.
    if (q.commandsUsed == q.commands.size())
      q.commands.push_back(c);
    else
      q.commands[q.commandsUsed] = c;
    ++q.commandsUsed;
  }
  op.end = q.commandsUsed;
  // An index rather than a reference, so it stays good when the list of names grows.
  op.bufferName = queue_->KeepBufferName(buffer.name());
  queue_->ops.push_back(std::move(op));
}

void RenderContext::DrawRenderers(const CullingResults& results, const DrawingSettings& drawing,
                                  const FilteringSettings& filtering) {
  // Invalid results queue nothing, so the draw is skipped without an error.
  if (!results.valid()) return;
  ContextOp op;
  op.kind = ContextOp::Kind::DrawRenderers;
  op.culling = results.data();
  op.drawing = drawing;
  op.filtering = filtering;
  queue_->ops.push_back(std::move(op));
}

void RenderContext::DrawShadows(const ShadowDrawingSettings& settings) {
  if (!settings.cullingResults.valid()) return;
  ContextOp op;
  op.kind = ContextOp::Kind::DrawShadows;
  op.culling = settings.cullingResults.data();
  op.shadows = settings;
  queue_->ops.push_back(std::move(op));
}

void RenderContext::DrawSkybox(Camera* camera) {
  ContextOp op;
  op.kind = ContextOp::Kind::DrawSkybox;
  op.camera = camera;
  queue_->ops.push_back(std::move(op));
}

// Run leaves cullingsUsed alone, so culling results can still be drawn after a Submit in the
// middle of a render call. A second Submit with nothing queued in between runs no ops.
void RenderContext::Submit() {
  queue_->Run();
  if (Trace::enabled()) Trace::Record(TraceKind::Submit, "");
}

// Discards whatever was queued outside a render call and forgets the last camera, so CameraTarget
// means the screen until a camera is set up.
void RenderContext::BeginRenderCall() {
  queue_->ops.clear();
  queue_->commandsUsed = 0;
  queue_->cullingsUsed = 0;
  queue_->bufferNamesUsed = 0;
  queue_->exec.camera.reset();
}

// Submits before giving back the culling slots, since draws still in the queue depend on that
// data. From then on NewCulling may overwrite it.
void RenderContext::EndRenderCall() {
  Submit();
  queue_->cullingsUsed = 0;
}

// Null when the screen is bound, because BindTargets stores no colour texture for it.
RenderTexture* RenderTexture::active() {
  return detail::DeviceState::Get().target().colorTexture;
}

// ---------------------------------------------------------------------------------------------
CullingData* ContextQueue::NewCulling() {
  // Each entry has its own heap allocation, so pointers handed out earlier stay valid when the
  // vector grows. A reused entry still holds the lists of its last use, which is why they are
  // cleared below.
  if (cullingsUsed == cullings.size()) cullings.push_back(std::make_unique<CullingData>());
  CullingData* d = cullings[cullingsUsed++].get();
  d->renderers.clear();
  d->casters.clear();
  d->lights.clear();
  d->lightIndexMap.clear();
  return d;
}

std::size_t ContextQueue::KeepBufferName(const std::string& name) {
  if (bufferNamesUsed == bufferNames.size()) bufferNames.emplace_back();
  bufferNames[bufferNamesUsed].assign(name);
  return bufferNamesUsed++;
}

// An id occurs at most once in the list, because GetTemporary releases a live entry of that id
// before it adds a new one.
RenderTexture* ContextQueue::FindTemporary(int id) const {
  for (const auto& [key, texture] : temporaries)
    if (key == id) return texture;
  return nullptr;
}

void ContextQueue::Run() {
  // Ops may not be added while running (nothing here records), but keep indices safe.
  for (std::size_t i = 0; i < ops.size(); ++i) {
    const ContextOp& op = ops[i];
    switch (op.kind) {
      case ContextOp::Kind::Commands:
        if (Trace::enabled()) Trace::Record(TraceKind::ExecuteBuffer, bufferNames[op.bufferName]);
        for (std::size_t c = op.begin; c < op.end; ++c) RunCommand(commands[c]);
        break;
      case ContextOp::Kind::SetupCamera:
        SetupCamera(op.camera.get());
        break;
      case ContextOp::Kind::DrawRenderers:
        RunDrawRenderers(op);
        break;
      case ContextOp::Kind::DrawShadows:
        RunDrawShadows(op);
        break;
      case ContextOp::Kind::DrawSkybox:
        RunSkybox(op);
        break;
    }
  }
  // The indices held by the ops are meaningless once the counters go back to zero, so all three
  // are reset together.
  ops.clear();
  commandsUsed = 0;
  bufferNamesUsed = 0;
}

// exec keeps the projection as the caller gave it and only the shader globals get the device form.
// DoBlit can therefore save exec.projection and pass it back here without converting it twice.
void ContextQueue::SetViewProjection(const glm::mat4& view, const glm::mat4& projection) {
  exec.view = view;
  exec.projection = projection;
  detail::SetMatrixGlobals(view, detail::DeviceProjection(projection));
}

// A null camera clears the current one and stops there: the matrices, globals and bound target
// stay as they were.
void ContextQueue::SetupCamera(Camera* camera) {
  exec.camera = camera;
  if (!camera) return;
  if (Trace::enabled())
    Trace::Record(TraceKind::SetupCamera,
                  camera->sceneObject() ? camera->sceneObject()->name() : camera->name());
  SetViewProjection(camera->worldToCameraMatrix(), camera->projectionMatrix());
  // Static, so the names are looked up once and later calls use the ids directly.
  static const int camPos = PropertyToID("_WorldSpaceCameraPos"),
                   screen = PropertyToID("_ScreenParams"),
                   projParams = PropertyToID("_ProjectionParams"),
                   zbuf = PropertyToID("_ZBufferParams");
  auto& g = detail::Globals::Get();
  // glm matrices are stored by column, so column 3 of camera-to-world is the camera's position.
  glm::vec3 pos = glm::vec3(camera->cameraToWorldMatrix()[3]);
  detail::StoreVector(g.Slot(camPos), glm::vec4(pos, 0.0f));
  float w = static_cast<float>(camera->pixelWidth()), h = static_cast<float>(camera->pixelHeight());
  // The last two components are one plus the size of a pixel: 1920 wide gives about 1.00052. The
  // max keeps a zero size from dividing by zero.
  detail::StoreVector(g.Slot(screen), glm::vec4(w, h, 1.0f + 1.0f / std::max(w, 1.0f),
                                                1.0f + 1.0f / std::max(h, 1.0f)));
  const float n = camera->nearClipPlane(), f = camera->farClipPlane();
  // A zero plane gives a zero reciprocal rather than an infinity.
  auto reciprocal = [](float x) {
    return std::abs(x) < 8.0f * std::numeric_limits<float>::denorm_min() ? 0.0f : 1.0f / x;
  };
  const float invN = reciprocal(n), invF = reciprocal(f);
  detail::StoreVector(g.Slot(projParams), glm::vec4(1.0f, n, f, invF));
  // Factors for turning a depth z into a fraction of the far plane as 1 / (x * z + y). With n = 1
  // and f = 100, a is -99 and b is 100: z = 0 gives 1/100 and z = 1 gives 1. The reversed form
  // gives x = 99 and y = 1, so z = 1 is the near plane and z = 0 the far one.
  const float a = 1.0f - f * invN, b = f * invN;
  detail::StoreVector(g.Slot(zbuf), SystemInfo::usesReversedZBuffer()
                                        ? glm::vec4(-a, b + a, -a * invF, b * invF + a * invF)
                                        : glm::vec4(a, b, a * invF, b * invF));
  BindCameraTarget();
}

// The camera's own target: its target texture, else the screen, at its pixel rectangle.
void ContextQueue::BindCameraTarget() {
  // Goes through BindTargets like a recorded command, so the viewport, scissor, trace and exec
  // state are updated in the same way.
  RecordedCommand c;
  c.a = BuiltinRenderTextureType::CameraTarget;
  BindTargets(c);
}

// Returns false when the identifier names no target. On true, either *tex is set, or *tex is null
// and *screen is true, which means the default screen target.
bool ContextQueue::Resolve(const RenderTargetIdentifier& id, RenderTexture** tex, bool* screen) {
  *tex = nullptr;
  *screen = false;
  switch (id.kind) {
    case RenderTargetIdentifier::Kind::None:
      return false;
    case RenderTargetIdentifier::Kind::CurrentActive:
      *tex = exec.target.colorTexture;
      *screen = !*tex;
      return true;
    case RenderTargetIdentifier::Kind::CameraTarget: {
      Camera* cam = exec.camera.get();
      *tex = cam ? cam->targetTexture() : nullptr;
      *screen = !*tex;
      return true;
    }
    case RenderTargetIdentifier::Kind::Property: {
      // A live temporary wins over a global texture of the same id, even if the global was set to
      // something else later.
      if (RenderTexture* temporary = FindTemporary(id.nameId)) {
        *tex = temporary;
        return true;
      }
      *tex = dynamic_cast<RenderTexture*>(Shader::GetGlobalTexture(id.nameId));
      // An ordinary texture cannot be drawn to; the cast gives null for it and the lookup fails.
      return *tex != nullptr;
    }
    case RenderTargetIdentifier::Kind::Texture:
      *tex = dynamic_cast<RenderTexture*>(id.texture.get());
      return *tex != nullptr;
  }
  return false;
}

namespace {
// Gives an empty attachment when there is no texture, when it is a depth texture or when Create
// fails. Create runs here so that the GL objects exist before their names are read.
detail::Attachment ColorOf(RenderTexture* t, bool screen) {
  if (screen) return {gl::screen().color, false, false};
  if (!t || t->isDepthTexture() || !t->Create()) return {};
  // Multisampled storage takes precedence over the plain texture as the surface to draw to.
  if (t->glMultisample()) return {t->glMultisample(), true, false};
  return {t->glTexture(), false, false};
}
// For a depth texture this is the texture itself; for a colour texture it is the depth buffer that
// belongs to it, or nothing if it has none. The last field tells whether the depth storage also
// holds stencil.
detail::Attachment DepthOf(RenderTexture* t, bool screen) {
  if (screen) return {gl::screen().depth, true, true};
  if (!t || !t->Create()) return {};
  if (t->isDepthTexture()) {
    const bool stencil = gl::Describe(t->format(), t->depth()).stencil;
    if (t->glMultisample()) return {t->glMultisample(), true, stencil};
    return {t->glTexture(), false, stencil};
  }
  if (t->glDepth()) return {t->glDepth(), true, t->glDepthIsStencil()};
  return {};
}
}  // namespace

// Binds c.a as colour; flag0 says that c.b names the depth separately, otherwise the colour
// target's own depth is used. If the colour cannot be resolved, the error is logged and the
// previous target, viewport and scissor stay in force.
void ContextQueue::BindTargets(const RecordedCommand& c) {
  RenderTexture *colorTex = nullptr, *depthTex = nullptr;
  bool colorScreen = false, depthScreen = false;
  if (!Resolve(c.a, &colorTex, &colorScreen)) {
    engine::EngineLog::Error("SetRenderTarget: no render target " + c.a.DebugName());
    return;
  }
  // A depth identifier that resolves to nothing is no error: the target is bound without depth.
  // DoBlit relies on this by leaving c.b at its default kind, None.
  bool haveDepth = c.flag0 && Resolve(c.b, &depthTex, &depthScreen);
  if (!c.flag0) depthTex = colorTex, depthScreen = colorScreen;
  detail::Target t;
  t.color = ColorOf(colorTex, colorScreen);
  t.depth = (c.flag0 && !haveDepth) ? detail::Attachment{} : DepthOf(depthTex, depthScreen);
  // A depth texture bound alone is a depth-only target (shadow maps).
  if (!colorScreen && colorTex && colorTex->isDepthTexture() && !c.flag0)
    t.depth = DepthOf(colorTex, false);
  t.colorTexture = colorScreen ? nullptr : colorTex;
  // The size follows the colour target, also when the depth comes from another texture.
  RenderTexture* sized = colorScreen ? nullptr : colorTex;
  t.width = sized ? sized->width() : gl::screen().width;
  t.height = sized ? sized->height() : gl::screen().height;
  auto& dev = detail::DeviceState::Get();
  dev.BindTarget(t);
  // Kept in step with the device, since Resolve reads it to answer CurrentActive.
  exec.target = t;
  for (RenderTexture* drawn : {colorScreen ? nullptr : colorTex, depthScreen ? nullptr : depthTex})
    if (drawn) drawn->MarkDrawn();
  exec.targetIsCamera = c.a.kind == RenderTargetIdentifier::Kind::CameraTarget;
  Camera* cam = exec.camera.get();
  // Only the CameraTarget identifier gets the camera's rectangle. The same texture named in
  // another way gets a viewport of its full size.
  if (exec.targetIsCamera && cam) {
    Rect r = cam->pixelRect();
    dev.Viewport(static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.width),
                 static_cast<int>(r.height));
  } else {
    dev.Viewport(0, 0, t.width, t.height);
  }
  // Each successful bind turns the scissor off, so a command buffer must enable it after setting
  // the target.
  dev.Scissor(false, 0, 0, 0, 0);
  if (Trace::enabled())
    Trace::Record(TraceKind::SetTarget, c.a.DebugName(),
                  c.flag0 ? c.b.DebugName() : std::string("(own depth)"));
}

Texture* ContextQueue::ResolveTexture(const RenderTargetIdentifier& id) {
  RenderTexture* t = nullptr;
  bool screen = false;
  // Returned directly because Resolve accepts only render textures, while a texture that is merely
  // sampled may be of any kind.
  if (id.kind == RenderTargetIdentifier::Kind::Texture) return id.texture.get();
  if (!Resolve(id, &t, &screen)) return nullptr;
  return t;  // the screen cannot be sampled
}

void ContextQueue::GetTemporary(int id, const RenderTextureDescriptor& desc, FilterMode filter) {
  ReleaseTemporary(id);  // a second get of a live id would otherwise leak the first
  RenderTexture* t = TemporaryPool::Get(desc, filter);
  temporaries.emplace_back(id, t);
  // Also published as a global under the same id, so shaders can sample the temporary by its name
  // without a separate command.
  Shader::SetGlobalTexture(id, t);
  if (Trace::enabled()) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%dx%d %s", t->width(), t->height(),
                  std::string(FormatName(t->format())).c_str());
    Trace::Record(TraceKind::GetTemporary, PropertyName(id), buf);
  }
}

// An id with no live temporary is ignored, which lets GetTemporary call this without checking
// first.
void ContextQueue::ReleaseTemporary(int id) {
  auto it = std::find_if(temporaries.begin(), temporaries.end(),
                         [id](const auto& entry) { return entry.first == id; });
  if (it == temporaries.end()) return;
  RenderTexture* t = it->second;
  *it = temporaries.back();  // the order of the list means nothing
  temporaries.pop_back();
  // The global is cleared only if it still points at this texture; a value set later under the
  // same id is kept.
  if (Shader::GetGlobalTexture(id) == t) Shader::SetGlobalTexture(id, nullptr);
  // Without this, CurrentActive could resolve to a texture that is already back in the pool.
  if (exec.target.colorTexture == t) exec.target.colorTexture = nullptr;
  TemporaryPool::Release(t);
  if (Trace::enabled()) Trace::Record(TraceKind::ReleaseTemporary, PropertyName(id));
}

void ContextQueue::DoBlit(const RecordedCommand& c) {
  // Must come before BindTargets: a CurrentActive source means the target that was bound before
  // the blit.
  Texture* src = ResolveTexture(c.a);
  if (!src) {
    engine::EngineLog::Error("Blit: no source texture " + c.a.DebugName());
    return;
  }
  Material* mat = c.flag0 ? c.material.get() : detail::CopyMaterial();
  if (c.flag0 && !Alive(mat)) return;  // the material is gone: nothing to draw with
  RecordedCommand bind;
  bind.a = c.b;
  bind.flag0 = true;  // colour only: a blit writes no depth
  // The binding sets the viewport: the whole texture, or the camera's pixel rectangle of its
  // own target, so that side-by-side cameras each keep their part of the screen.
  BindTargets(bind);
  if (Trace::enabled())
    Trace::Record(TraceKind::Blit, c.a.DebugName(),
                  c.b.DebugName() + (c.flag0 ? " with " + mat->name() : std::string()));
  // The fullscreen mesh is drawn with identity matrices, so the current ones are saved and put
  // back at the end. The bound target is not restored: later draws go to the blit's destination.
  glm::mat4 view = exec.view, proj = exec.projection;
  SetViewProjection(glm::mat4(1.0f), glm::mat4(1.0f));
  Shader* shader = mat->shader();
  // A negative pass draws every pass in order: with 3 passes, 0 to 2. Without a shader, last is -1
  // and the loop does not run.
  int first = c.pass >= 0 ? c.pass : 0;
  int last = c.pass >= 0 ? c.pass : (shader ? shader->passCount() - 1 : -1);
  for (int p = first; p <= last; ++p)
    detail::DrawMeshPass(detail::FullscreenMesh(), 0, glm::mat4(1.0f), mat, p, src, nullptr,
                         "blit");
  SetViewProjection(view, proj);
}

void ContextQueue::RunCommand(const RecordedCommand& c) {
  auto& dev = detail::DeviceState::Get();
  auto& g = detail::Globals::Get();
  switch (c.type) {
    case CommandType::GetTemporaryRT:
      GetTemporary(c.id, c.desc, c.filter);
      break;
    case CommandType::ReleaseTemporaryRT:
      ReleaseTemporary(c.id);
      break;
    case CommandType::SetRenderTarget:
      BindTargets(c);
      break;
    case CommandType::ClearRenderTarget:
      // flag1 clears colour and flag0 clears depth; the depth value travels in the first element
      // of m0.
      dev.Clear(c.flag1, c.flag0, c.v, c.m0[0][0]);
      if (Trace::enabled()) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "(%.3g, %.3g, %.3g, %.3g)", c.v.r, c.v.g, c.v.b, c.v.a);
        Trace::Record(TraceKind::Clear,
                      c.flag0 && c.flag1 ? "color+depth"
                      : c.flag1          ? "color"
                      : c.flag0          ? "depth"
                                         : "none",
                      buf);
      }
      break;
    case CommandType::Blit:
      DoBlit(c);
      break;
    case CommandType::SetGlobalTexture:
      // A source that cannot be resolved, or that is the screen, sets the global to null.
      Shader::SetGlobalTexture(c.id, ResolveTexture(c.a));
      break;
    case CommandType::SetGlobalValue:
      g.Slot(c.id) = c.value;
      break;
    case CommandType::Keyword:
      g.SetKeyword(c.id, c.flag0);
      if (Trace::enabled())
        Trace::Record(TraceKind::Keyword, (c.flag0 ? "+" : "-") + PropertyName(c.id));
      break;
    case CommandType::SetViewProjection:
      SetViewProjection(c.m0, c.m1);
      break;
    case CommandType::SetViewport:
      dev.Viewport(static_cast<int>(c.v.x), static_cast<int>(c.v.y), static_cast<int>(c.v.z),
                   static_cast<int>(c.v.w));
      break;
    case CommandType::EnableScissor:
      dev.Scissor(true, static_cast<int>(c.v.x), static_cast<int>(c.v.y), static_cast<int>(c.v.z),
                  static_cast<int>(c.v.w));
      break;
    case CommandType::DisableScissor:
      dev.Scissor(false, 0, 0, 0, 0);
      break;
    case CommandType::DepthBias:
      dev.SetGlobalDepthBias(c.v.x, c.v.y);
      break;
    case CommandType::DrawMesh: {
      Mesh* mesh = c.mesh.get();
      Material* mat = c.material.get();
      // The mesh or material may have been destroyed between recording and Submit, so both are
      // checked here, before the shader is read for its pass count.
      if (!Alive(mesh) || !Alive(mat) || !mat->shader()) break;
      int first = c.pass >= 0 ? c.pass : 0;
      int last = c.pass >= 0 ? c.pass : mat->shader()->passCount() - 1;
      for (int p = first; p <= last; ++p)
        detail::DrawMeshPass(mesh, c.submesh, c.m0, mat, p, nullptr, nullptr, nullptr);
      break;
    }
    case CommandType::BeginSample:
      if (Trace::enabled()) Trace::Record(TraceKind::Sample, "begin " + PropertyName(c.id));
      break;
    case CommandType::EndSample:
      if (Trace::enabled()) Trace::Record(TraceKind::Sample, "end " + PropertyName(c.id));
      break;
  }
}

}  // namespace gfx
