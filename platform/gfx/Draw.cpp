/*
 * Issues mesh draws through GL and holds the matrix, copy and depth read-back helpers that go with
 * them. DrawMeshPass works in two phases: it first settles the program variant, the render state
 * and a value for each uniform, then binds, uploads and draws. Values come from the material, then
 * the globals, then the shader's defaults. Each program remembers the floats it was last sent, so
 * repeated values cost no GL call. That record and the cached device state hold only while
 * uniforms and bindings are changed through them.
 */
#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/engine/EngineLog.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Stats.h"
#include "platform/gfx/Trace.h"
#include "platform/gfx/internal/Context.h"
#include "platform/gfx/internal/Globals.h"
#include "platform/gfx/internal/Program.h"

namespace gfx::detail {
namespace {

const int kMainTex = PropertyToID("_MainTex");

const Shader::PropertyDefault* DefaultOf(const Shader* s, int id) {
  for (auto& d : s->propertyDefaults())
    if (d.id == id) return &d;
  return nullptr;
}

// Material, then global, then the shader's default.
bool LookupFloat(int id, const Material* m, const Shader* s, float* out) {
  // The first entry found ends the search, whatever its kind; a vector or matrix gives its first
  // component.
  if (const auto* v = m ? m->Find(id) : nullptr) return (*out = v->m[0][0], true);
  if (const auto* v = Globals::Get().Find(id)) return (*out = v->m[0][0], true);
  if (const auto* d = DefaultOf(s, id)) return (*out = d->value.x, true);
  return false;
}

// A state value is either fixed in the pass (propertyId 0) or read from a property, with the fixed
// value as fallback when nothing supplies it. Enumerations and integers travel as floats and are
// truncated: 4.0 becomes the enumerator with value 4, and 4.9 does too. A bool is true for
// anything but 0.
template <class E>
E Value(const StateValue<E>& sv, const Material* m, const Shader* s) {
  float f = 0;
  if (!sv.propertyId || !LookupFloat(sv.propertyId, m, s, &f)) return sv.value;
  if constexpr (std::is_same_v<E, bool>)
    return f != 0.0f;
  else if constexpr (std::is_same_v<E, float>)
    return f;
  else
    return static_cast<E>(static_cast<int>(f));
}

ResolvedState Resolve(const RenderState& rs, const Material* m, const Shader* s) {
  ResolvedState r;
  r.cull = Value(rs.cull, m, s);
  r.zTest = Value(rs.zTest, m, s);
  r.zWrite = Value(rs.zWrite, m, s);
  r.blend = rs.blendEnabled;
  r.src = Value(rs.srcBlend, m, s);
  r.dst = Value(rs.dstBlend, m, s);
  r.srcA = Value(rs.srcBlendAlpha, m, s);
  r.dstA = Value(rs.dstBlendAlpha, m, s);
  // Blend One Zero is no blending (materials switch blending off through properties).
  if (r.blend && r.src == BlendMode::One && r.dst == BlendMode::Zero && r.srcA == BlendMode::One &&
      r.dstA == BlendMode::Zero)
    r.blend = false;
  r.op = Value(rs.blendOp, m, s);
  r.colorMask = Value(rs.colorMask, m, s);
  r.offsetFactor = Value(rs.offsetFactor, m, s);
  r.offsetUnits = Value(rs.offsetUnits, m, s);
  const auto& st = rs.stencil;
  r.stencil = st.enabled;
  if (r.stencil) {
    r.stencilRef = static_cast<int>(Value(st.ref, m, s));
    r.readMask = static_cast<int>(Value(st.readMask, m, s));
    r.writeMask = static_cast<int>(Value(st.writeMask, m, s));
    r.stencilComp = Value(st.comp, m, s);
    // A property can switch the stencil test off this way even though the pass enables it.
    if (r.stencilComp == CompareFunction::Disabled) r.stencil = false;
    r.pass = Value(st.pass, m, s);
    r.fail = Value(st.fail, m, s);
    r.zFail = Value(st.zFail, m, s);
  }
  return r;
}

// A render texture is created and resolved before its name is taken, so this can issue GL calls; a
// null texture gives 0.
GLuint TextureName(Texture* t) {
  if (!t) return 0;
  if (auto* rt = dynamic_cast<RenderTexture*>(t)) {
    rt->Create();
    rt->Resolve();
  }
  return t->glTexture();
}

// Only "black" selects the black texture; any other default name, or no default at all, gives
// white.
GLuint DefaultTexture(const Shader::PropertyDefault* d) {
  if (d && d->texture == "black") return Texture2D::blackTexture()->glTexture();
  return Texture2D::whiteTexture()->glTexture();
}

// The GL texture a sampler reads. It may make the texture first (a render texture's storage, the
// white default), which binds it on the active unit: resolve every sampler before binding any.
GLuint SamplerTexture(const UniformSlot& u, const PropertyValue* v, const Shader* s) {
  using K = PropertyValue::Kind;
  // A texture value that yields no name stays 0 and is not replaced by the default. The default
  // serves only when there is no value or the value is of another kind.
  GLuint name = v && v->kind == K::Texture ? TextureName(v->texture.get()) : 0;
  if (!name && !(v && v->kind == K::Texture)) name = DefaultTexture(DefaultOf(s, u.propertyId));
  return name;
}

// True when `n` floats differ from what the uniform holds at `held`; they are held from now on.
bool Changed(float* held, const float* v, std::size_t n) {
  // Compares bits, not numbers: 0.0 and -0.0 count as different and are sent again, which costs a
  // call but is never wrong.
  if (std::memcmp(held, v, n * sizeof(float)) == 0) return false;
  std::memcpy(held, v, n * sizeof(float));
  return true;
}

// `texture` is the sampler's resolved texture (SamplerTexture); other uniforms read `v`. A value
// the program holds already is not sent again.
void Upload(Program& p, const UniformSlot& u, const PropertyValue* v, GLuint texture,
            const Shader* s) {
  using K = PropertyValue::Kind;
  static const float zeros[64] = {};
  static const glm::mat4 identity(1.0f);
  // Samplers carry no floats: the texture is bound to the unit the slot was given, and `sent` is
  // not touched.
  if (u.unit >= 0) {
    DeviceState::Get().BindTexture(u.unit, texture);
    return;
  }
  glm::vec4 def(0.0f);
  if (!v)
    if (const auto* d = DefaultOf(s, u.propertyId)) def = d->value;
  const bool isArray =
      v && (v->kind == K::FloatArray || v->kind == K::VectorArray || v->kind == K::MatrixArray);
  // Arrays are read from their packed floats. A single value is read from the start of its matrix,
  // where a float or vector also lies, and a missing value from the shader default or zero.
  const float* data = isArray ? v->array.data() : v ? &v->m[0][0] : &def.x;
  const std::size_t have = isArray ? v->array.size() : v ? 16 : 4;
  // Whole elements to send, limited by the uniform's size and never below 1. For a vec4 uniform of
  // size 8, an array of 12 floats gives min(8, 12 / 4) = 3, and elements 3 to 7 keep what they
  // held.
  auto count = [&](std::size_t per) {
    return static_cast<GLsizei>(
        std::min<std::size_t>(u.size, std::max<std::size_t>(1, have / per)));
  };
  // An empty array still counts as one element, so it needs readable floats: the uniform's first
  // element becomes zero.
  if (have == 0) data = zeros;
  float* held = p.sent.data() + u.sentAt;
  switch (u.type) {
    case GL_FLOAT:
      if (Changed(held, data, count(1))) glUniform1fv(u.location, count(1), data);
      break;
    case GL_FLOAT_VEC2:
    case GL_FLOAT_VEC3: {
      // Each element from 4 floats of a vector array, one call each; else one value.
      const int n = u.type == GL_FLOAT_VEC2 ? 2 : 3;
      // Both source and `held` step by 4 floats per element, whatever the uniform's width. Element
      // 2 of a vec3 array reads floats 8 to 10, and float 11 is ignored.
      const GLsizei elements = isArray && v->kind == K::VectorArray ? count(4) : 1;
      for (GLsizei i = 0; i < elements; ++i)
        if (Changed(held + i * 4, data + i * 4, n))
          (n == 2 ? glUniform2fv : glUniform3fv)(u.location + i, 1, data + i * 4);
      break;
    }
    case GL_FLOAT_VEC4:
      if (Changed(held, data, 4 * count(4))) glUniform4fv(u.location, count(4), data);
      break;
    case GL_FLOAT_MAT4:
      // A matrix uniform without a matrix value reads as the identity.
      if (!v || (!isArray && v->kind != K::Matrix)) {
        if (Changed(held, &identity[0][0], 16))
          glUniformMatrix4fv(u.location, 1, GL_FALSE, &identity[0][0]);
      } else if (Changed(held, data, 16 * count(16))) {
        glUniformMatrix4fv(u.location, count(16), GL_FALSE, data);
      }
      break;
    case GL_INT:
    case GL_BOOL: {
      // Truncates first and records the truncated number, so going from 2.2 to 2.7 sends nothing.
      // A bool uniform given 0.5 becomes 0, false.
      const GLint value = static_cast<GLint>(data[0]);
      const float as = static_cast<float>(value);
      if (Changed(held, &as, 1)) glUniform1i(u.location, value);
      break;
    }
    default:
      break;
  }
}

// A per-draw value (object matrices, per-object lights), sent when it changed.
void UploadVec4(Program& p, const UniformSlot& u, const float* v) {
  // A negative location means the program has no such uniform; it is tested first so that `sent`
  // is not indexed for it.
  if (u.location >= 0 && Changed(p.sent.data() + u.sentAt, v, 4)) glUniform4fv(u.location, 1, v);
}
void UploadMatrix(Program& p, const UniformSlot& u, const glm::mat4& m) {
  if (u.location >= 0 && Changed(p.sent.data() + u.sentAt, &m[0][0], 16))
    glUniformMatrix4fv(u.location, 1, GL_FALSE, &m[0][0]);
}

GLenum Primitive(MeshTopology t) {
  switch (t) {
    case MeshTopology::Lines:
      return GL_LINES;
    case MeshTopology::LineStrip:
      return GL_LINE_STRIP;
    case MeshTopology::Points:
      return GL_POINTS;
    default:
      return GL_TRIANGLES;
  }
}

}  // namespace

// Draws one submesh with one material pass. `mainTex`, when given, overrides _MainTex for this
// draw only and leaves the material unchanged. Missing or dying objects, a pass out of range and a
// missing program all return before any draw.
void DrawMeshPass(Mesh* mesh, int submesh, const glm::mat4& model, Material* material, int pass,
                  Texture* mainTex, const ObjectLights* lights, const char* traceName) {
  // Resolve (ours): variant, state and the value of every uniform.
  if (!Alive(mesh) || !Alive(material)) return;
  Shader* shader = material->shader();
  if (!shader || pass < 0 || pass >= shader->passCount()) return;
  const Mesh::SubMesh* sm = mesh->submesh(submesh);
  if (!sm) return;
  Program* program = GetProgram(*shader, pass, KeywordMask(*shader, &material->keywordIds()));
  if (!program) return;
  const ResolvedState state = Resolve(shader->pass(pass).state, material, shader);
  PropertyValue mainTexValue;
  if (mainTex) {
    mainTexValue.kind = PropertyValue::Kind::Texture;
    mainTexValue.texture = mainTex;
  }
  // Both lists run parallel to program->uniforms. They are shared by all calls, so draws must not
  // nest or run on several threads. The pointers lead into the material, the globals and
  // mainTexValue, which must stay unchanged until the uploads are done.
  static std::vector<const PropertyValue*> values;  // reused: no allocation per draw
  static std::vector<GLuint> textures;
  values.clear();
  textures.clear();
  const auto& globals = Globals::Get();
  for (const UniformSlot& u : program->uniforms) {
    const PropertyValue* v = nullptr;
    if (mainTex && u.propertyId == kMainTex) v = &mainTexValue;
    if (!v) v = material->Find(u.propertyId);
    if (!v) v = globals.Find(u.propertyId);
    values.push_back(v);
    textures.push_back(u.unit >= 0 ? SamplerTexture(u, v, shader) : 0);
  }
  // The inverse is computed only for programs that read it.
  const glm::mat4 inverse =
      program->worldToObject.location >= 0 ? glm::inverse(model) : glm::mat4(1.0f);
  const float lightData[4] = {lights ? static_cast<float>(lights->count) : 0.0f, 0, 0, 0};
  static const float none[8] = {};
  // Eight light indices, sent below as two vec4s; without lights they are zeros and the count is
  // 0.
  const float* lightIndices = lights ? lights->indices : none;

  // Submit (the driver's): GL calls only.
  RenderStats& stats = Stats::current();
  const bool timed = Stats::submitTiming();
  const auto t0 =
      timed ? std::chrono::steady_clock::now() : std::chrono::steady_clock::time_point();
  if (!mesh->Bind() || sm->indexCount == 0) return;
  auto& dev = DeviceState::Get();
  dev.Apply(state);
  // The program must be current before the uploads: glUniform calls write to the program in use,
  // while `sent` belongs to this one.
  if (dev.UseProgram(program->id)) ++stats.programChanges;
  for (std::size_t i = 0; i < values.size(); ++i)
    Upload(*program, program->uniforms[i], values[i], textures[i], shader);
  UploadMatrix(*program, program->objectToWorld, model);
  UploadMatrix(*program, program->worldToObject, inverse);
  UploadVec4(*program, program->lightData, lightData);
  UploadVec4(*program, program->lightIndices0, lightIndices);
  UploadVec4(*program, program->lightIndices1, lightIndices + 4);
  // With an index buffer bound, the pointer argument is a byte offset. Indices are 4 bytes each,
  // so indexStart 6 becomes offset 24.
  glDrawElements(Primitive(sm->topology), sm->indexCount, GL_UNSIGNED_INT,
                 reinterpret_cast<const void*>(static_cast<std::uintptr_t>(sm->indexStart) * 4));
  ++stats.draws;
  // This is CPU time spent issuing the calls, not the time the GPU takes to draw.
  if (timed)
    stats.submitSeconds +=
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  if (Trace::enabled()) {
    const ShaderPass& sp = shader->pass(pass);
    std::string passName = sp.lightMode.id ? std::string(sp.lightMode.name()) : sp.name;
    Trace::Record(TraceKind::Draw, shader->name() + "/" + passName,
                  traceName ? traceName : mesh->name());
  }
}

namespace {
bool timing = false;
}  // namespace

// Converts clip depth from -1..1 to reversed 1..0. With w = 1, near z = -1 gives 0.5 + 0.5 = 1 and
// far z = 1 gives -0.5 + 0.5 = 0. glm indexes the column first, so m[3][2] is the w term of row 2.
glm::mat4 DeviceProjection(const glm::mat4& p) {
  if (!SystemInfo::usesReversedZBuffer()) return p;
  glm::mat4 m(1.0f);
  m[2][2] = -0.5f;  // row 2: z' = -0.5 z + 0.5 w
  m[3][2] = 0.5f;
  return m * p;
}

// Stores both matrices as given, with their product and the three inverses. DeviceProjection is
// not applied here, so a projection that needs it must be converted beforehand.
void SetMatrixGlobals(const glm::mat4& view, const glm::mat4& proj) {
  static const int v = PropertyToID("engine_MatrixV"), p = PropertyToID("engine_MatrixP"),
                   vp = PropertyToID("engine_MatrixVP"), iv = PropertyToID("engine_MatrixInvV"),
                   ip = PropertyToID("engine_MatrixInvP"), ivp = PropertyToID("engine_MatrixInvVP");
  auto& g = Globals::Get();
  glm::mat4 viewProj = proj * view;
  StoreMatrix(g.Slot(v), view);
  StoreMatrix(g.Slot(p), proj);
  StoreMatrix(g.Slot(vp), viewProj);
  StoreMatrix(g.Slot(iv), glm::inverse(view));
  StoreMatrix(g.Slot(ip), glm::inverse(proj));
  StoreMatrix(g.Slot(ivp), glm::inverse(viewProj));
}

Mesh* FullscreenMesh() {
  static Mesh* m = primitives::FullscreenQuad().release();  // lives for the process
  return m;
}

Material* CopyMaterial() {
  static Material* m = new Material(Shader::Find("Hidden/BlitCopy"));
  return m;
}

// GLES cannot portably read depth with glReadPixels, so a full-screen draw copies it into a float
// colour target, which is then read. The image is empty if either texture cannot be created.
FloatImage DepthToFloat(RenderTexture* depth) {
  FloatImage out;
  if (!depth->Create()) return out;
  RenderTexture tmp(
      RenderTextureDescriptor(depth->width(), depth->height(), RenderTextureFormat::ARGBFloat),
      "depth read-back");
  if (!tmp.Create()) return out;
  // Depth comparison is turned off for the draw so that the shader samples stored depths; the
  // caller's mode is put back right after it.
  auto mode = depth->shadowSamplingMode();
  depth->SetShadowSamplingMode(ShadowSamplingMode::None);
  Target t;
  t.color = {tmp.glTexture(), false, false};
  t.width = tmp.width();
  t.height = tmp.height();
  auto& dev = DeviceState::Get();
  Target saved = dev.target();
  dev.BindTarget(t);
  dev.Viewport(0, 0, t.width, t.height);
  dev.Scissor(false, 0, 0, 0, 0);
  static Material* m = new Material(Shader::Find("Hidden/DepthToColor"));
  DrawMeshPass(FullscreenMesh(), 0, glm::mat4(1.0f), m, 0, depth, nullptr, "depth read-back");
  depth->SetShadowSamplingMode(mode);
  out = ReadTextureFloat(&tmp);
  // A target with neither attachment is not one to go back to, so the temporary target is then
  // left bound.
  if (saved.color.name || saved.depth.name) dev.BindTarget(saved);
  return out;
}

}  // namespace gfx::detail

namespace gfx {
RenderStats& Stats::current() {
  static RenderStats s;
  return s;
}
void Stats::EnableSubmitTiming(bool on) {
  detail::timing = on;
}
bool Stats::submitTiming() {
  return detail::timing;
}
}  // namespace gfx
