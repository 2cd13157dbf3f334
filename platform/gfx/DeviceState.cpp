#include "platform/gfx/internal/DeviceState.h"

#include <algorithm>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/internal/Program.h"

namespace gfx {
namespace detail {

DeviceState& DeviceState::Get() {
  static auto* s = new DeviceState();  // never destroyed: releases reach it at static teardown
  return *s;
}

void DeviceState::Reset() {
  *this = DeviceState();
}

void DeviceState::BindTarget(const Target& t) {
  target_ = t;
  GLuint fbo = FramebufferFor(t.color, t.depth);
  if (fbo != boundFbo_) {
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    boundFbo_ = fbo;
  }
}

void DeviceState::Viewport(int x, int y, int w, int h) {
  if (viewport_[0] == x && viewport_[1] == y && viewport_[2] == w && viewport_[3] == h) return;
  glViewport(x, y, w, h);
  viewport_[0] = x, viewport_[1] = y, viewport_[2] = w, viewport_[3] = h;
}

void DeviceState::Scissor(bool on, int x, int y, int w, int h) {
  if (on != scissorOn_) {
    on ? glEnable(GL_SCISSOR_TEST) : glDisable(GL_SCISSOR_TEST);
    scissorOn_ = on;
  }
  if (on && !(scissor_[0] == x && scissor_[1] == y && scissor_[2] == w && scissor_[3] == h)) {
    glScissor(x, y, w, h);
    scissor_[0] = x, scissor_[1] = y, scissor_[2] = w, scissor_[3] = h;
  }
}

bool DeviceState::UseProgram(GLuint p) {
  if (p == program_) return false;
  glUseProgram(p);
  program_ = p;
  return true;
}

void DeviceState::BindTexture(int unit, GLuint tex) {
  if (unit < 0 || unit >= 16 || textures_[unit] == tex) return;
  if (unit != activeUnit_) {
    glActiveTexture(GL_TEXTURE0 + unit);
    activeUnit_ = unit;
  }
  glBindTexture(GL_TEXTURE_2D, tex);
  textures_[unit] = tex;
}

void DeviceState::BindVertexArray(GLuint vertexArray) {
  if (vertexArray == vertexArray_) return;
  glBindVertexArray(vertexArray);
  vertexArray_ = vertexArray;
}

namespace {
GLenum GlCompare(CompareFunction f) {
  switch (f) {
    case CompareFunction::Never:
      return GL_NEVER;
    case CompareFunction::Less:
      return GL_LESS;
    case CompareFunction::Equal:
      return GL_EQUAL;
    case CompareFunction::LessEqual:
      return GL_LEQUAL;
    case CompareFunction::Greater:
      return GL_GREATER;
    case CompareFunction::NotEqual:
      return GL_NOTEQUAL;
    case CompareFunction::GreaterEqual:
      return GL_GEQUAL;
    default:
      return GL_ALWAYS;
  }
}
GLenum GlBlend(BlendMode b) {
  switch (b) {
    case BlendMode::Zero:
      return GL_ZERO;
    case BlendMode::One:
      return GL_ONE;
    case BlendMode::DstColor:
      return GL_DST_COLOR;
    case BlendMode::SrcColor:
      return GL_SRC_COLOR;
    case BlendMode::OneMinusDstColor:
      return GL_ONE_MINUS_DST_COLOR;
    case BlendMode::SrcAlpha:
      return GL_SRC_ALPHA;
    case BlendMode::OneMinusSrcColor:
      return GL_ONE_MINUS_SRC_COLOR;
    case BlendMode::DstAlpha:
      return GL_DST_ALPHA;
    case BlendMode::OneMinusDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case BlendMode::SrcAlphaSaturate:
      return GL_SRC_ALPHA_SATURATE;
    case BlendMode::OneMinusSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
  }
  return GL_ONE;
}
GLenum GlBlendOp(BlendOp o) {
  switch (o) {
    case BlendOp::Subtract:
      return GL_FUNC_SUBTRACT;
    case BlendOp::ReverseSubtract:
      return GL_FUNC_REVERSE_SUBTRACT;
    case BlendOp::Min:
      return GL_MIN;
    case BlendOp::Max:
      return GL_MAX;
    default:
      return GL_FUNC_ADD;
  }
}
GLenum GlStencilOp(StencilOp o) {
  switch (o) {
    case StencilOp::Zero:
      return GL_ZERO;
    case StencilOp::Replace:
      return GL_REPLACE;
    case StencilOp::IncrementSaturate:
      return GL_INCR;
    case StencilOp::DecrementSaturate:
      return GL_DECR;
    case StencilOp::Invert:
      return GL_INVERT;
    case StencilOp::IncrementWrap:
      return GL_INCR_WRAP;
    case StencilOp::DecrementWrap:
      return GL_DECR_WRAP;
    default:
      return GL_KEEP;
  }
}
}  // namespace

void DeviceState::Apply(const ResolvedState& s) {
  if (stateValid_ && s == state_) return;
  // What GL must hold for `s`; only what differs from what it holds is sent.
  GlRenderState want;
  want.cull = s.cull != CullMode::Off;
  want.cullFace = s.cull == CullMode::Front ? GL_FRONT : GL_BACK;
  const CompareFunction z = DeviceCompare(s.zTest);
  want.depthTest = !(z == CompareFunction::Disabled || (z == CompareFunction::Always && !s.zWrite));
  want.depthFunc = GlCompare(z);
  want.depthMask = s.zWrite;
  want.blend = s.blend;
  want.blendFunc[0] = GlBlend(s.src), want.blendFunc[1] = GlBlend(s.dst);
  want.blendFunc[2] = GlBlend(s.srcA), want.blendFunc[3] = GlBlend(s.dstA);
  want.blendEquation = GlBlendOp(s.op);
  want.colorMask = s.colorMask & kAll;
  want.offsetFactor = s.offsetFactor + biasSlope_;
  want.offsetUnits = s.offsetUnits + biasConst_;
  want.offset = want.offsetFactor != 0 || want.offsetUnits != 0;
  want.stencil = s.stencil;
  want.stencilFunc = GlCompare(s.stencilComp);
  want.stencilRef = s.stencilRef, want.stencilReadMask = s.readMask;
  want.stencilWriteMask = s.writeMask;
  want.stencilOps[0] = GlStencilOp(s.fail), want.stencilOps[1] = GlStencilOp(s.zFail);
  want.stencilOps[2] = GlStencilOp(s.pass);

  GlRenderState& h = gl_;
  const bool all = !glKnown_;
  auto toggle = [&](bool& held, bool on, GLenum cap) {
    if (!all && held == on) return;
    on ? glEnable(cap) : glDisable(cap);
    held = on;
  };
  // Front faces wind clockwise on screen: the scene's convention (left-handed world).
  if (all) glFrontFace(GL_CW);
  toggle(h.cull, want.cull, GL_CULL_FACE);
  if (want.cull && (all || h.cullFace != want.cullFace)) glCullFace(h.cullFace = want.cullFace);
  toggle(h.depthTest, want.depthTest, GL_DEPTH_TEST);
  if (want.depthTest && (all || h.depthFunc != want.depthFunc))
    glDepthFunc(h.depthFunc = want.depthFunc);
  if (all || h.depthMask != want.depthMask) {
    glDepthMask(want.depthMask ? GL_TRUE : GL_FALSE);
    h.depthMask = want.depthMask;
  }
  toggle(h.blend, want.blend, GL_BLEND);
  if (want.blend) {
    if (all || !std::equal(std::begin(h.blendFunc), std::end(h.blendFunc), want.blendFunc)) {
      glBlendFuncSeparate(want.blendFunc[0], want.blendFunc[1], want.blendFunc[2],
                          want.blendFunc[3]);
      std::copy(std::begin(want.blendFunc), std::end(want.blendFunc), h.blendFunc);
    }
    if (all || h.blendEquation != want.blendEquation)
      glBlendEquation(h.blendEquation = want.blendEquation);
  }
  if (all || h.colorMask != want.colorMask) {
    const int m = want.colorMask;
    glColorMask((m & kRed) != 0, (m & kGreen) != 0, (m & kBlue) != 0, (m & kAlpha) != 0);
    h.colorMask = m;
  }
  toggle(h.offset, want.offset, GL_POLYGON_OFFSET_FILL);
  if (want.offset &&
      (all || h.offsetFactor != want.offsetFactor || h.offsetUnits != want.offsetUnits)) {
    glPolygonOffset(want.offsetFactor, want.offsetUnits);
    h.offsetFactor = want.offsetFactor, h.offsetUnits = want.offsetUnits;
  }
  toggle(h.stencil, want.stencil, GL_STENCIL_TEST);
  if (want.stencil) {
    if (all || h.stencilFunc != want.stencilFunc || h.stencilRef != want.stencilRef ||
        h.stencilReadMask != want.stencilReadMask) {
      glStencilFunc(want.stencilFunc, want.stencilRef, want.stencilReadMask);
      h.stencilFunc = want.stencilFunc, h.stencilRef = want.stencilRef;
      h.stencilReadMask = want.stencilReadMask;
    }
    if (all || h.stencilWriteMask != want.stencilWriteMask)
      glStencilMask(h.stencilWriteMask = want.stencilWriteMask);
    if (all || !std::equal(std::begin(h.stencilOps), std::end(h.stencilOps), want.stencilOps)) {
      glStencilOp(want.stencilOps[0], want.stencilOps[1], want.stencilOps[2]);
      std::copy(std::begin(want.stencilOps), std::end(want.stencilOps), h.stencilOps);
    }
  }
  glKnown_ = true;
  state_ = s;
  stateValid_ = true;
}

void DeviceState::Clear(bool color, bool depth, const Color& c, float d) {
  GLbitfield bits = 0;
  // A clear writes through the masks: they open here, and GL holds them open afterwards.
  if (color && target_.color.name) {
    if (!glKnown_ || gl_.colorMask != kAll) glColorMask(1, 1, 1, 1);
    gl_.colorMask = kAll;
    const float rgba[4] = {c.r, c.g, c.b, c.a};
    if (!gl_.clearColorKnown || !std::equal(rgba, rgba + 4, gl_.clearColor)) {
      glClearColor(c.r, c.g, c.b, c.a);
      std::copy(rgba, rgba + 4, gl_.clearColor);
      gl_.clearColorKnown = true;
    }
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth && target_.depth.name) {
    if (!glKnown_ || !gl_.depthMask) glDepthMask(GL_TRUE);
    gl_.depthMask = true;
    const float clearDepth = SystemInfo::usesReversedZBuffer() ? 1.0f - d : d;
    if (!gl_.clearDepthKnown || gl_.clearDepth != clearDepth) {
      glClearDepthf(clearDepth);
      gl_.clearDepth = clearDepth;
      gl_.clearDepthKnown = true;
    }
    bits |= GL_DEPTH_BUFFER_BIT;
    if (target_.depth.stencil) {
      if (!glKnown_ || gl_.stencilWriteMask != 0xff) glStencilMask(0xff);
      gl_.stencilWriteMask = 0xff;
      if (!gl_.clearStencilZero) glClearStencil(0);
      gl_.clearStencilZero = true;
      bits |= GL_STENCIL_BUFFER_BIT;
    }
  }
  if (bits) glClear(bits);
  stateValid_ = false;  // the masks may no longer be what state_ asks for
}

void ReleaseDeviceResources() {
  ReleaseFramebuffers();
  TemporaryPool::Reset();
  for (Texture* t : engine::Objects::OfType<Texture>()) t->ReleaseGL();
  for (Mesh* m : engine::Objects::OfType<Mesh>()) m->Clear();
  for (Shader* s : engine::Objects::OfType<Shader>()) s->variants().Release();
  DeviceState::Get().Reset();
}

}  // namespace detail
}  // namespace gfx
