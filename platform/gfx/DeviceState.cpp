/*
 * Keeps a copy of the GL state last set, so that calls which would change nothing are skipped.
 * BindTarget selects the attachments that Clear later consults, and Apply turns a resolved
 * material state into GL calls. The cache is right only while GL state changes pass through it;
 * code that calls GL directly has to invalidate what it touched. Releasing the device's resources
 * ends by resetting the cache, since its values mean nothing to the next context.
 */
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

// Changes only the cached values and issues no GL call, so it belongs where a context begins or
// ends.
void DeviceState::Reset() {
  *this = DeviceState();
}

void DeviceState::BindTarget(const Target& t) {
  // Stored even when the framebuffer turns out to be bound already, because Clear reads the
  // attachments from here.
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

// The rectangle is sent only while the test is on. Turning it off keeps the cached one, so turning
// it on again with the same rectangle costs a single glEnable.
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

// True means the program really changed; false means it was already in use.
bool DeviceState::UseProgram(GLuint p) {
  if (p == program_) return false;
  glUseProgram(p);
  program_ = p;
  return true;
}

void DeviceState::BindTexture(int unit, GLuint tex) {
  // Returning early leaves the active texture unit as it was, so callers cannot count on `unit`
  // being active afterwards.
  if (unit < 0 || unit >= 16 || textures_[unit] == tex) return;
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, tex);
  textures_[unit] = tex;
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
      // Always and Disabled both end here. For depth, Apply switches the test off before Disabled
      // could arrive.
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
  // Reached only by a value that matches no case above.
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
      // GL_INCR and GL_DECR clamp at the ends of the range; the _WRAP forms below roll over
      // instead.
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
  // The global depth bias is not part of `s`, so a new bias reaches GL only when the state differs
  // or stateValid_ has been cleared.
  if (stateValid_ && s == state_) return;
  // Front faces wind clockwise on screen: the scene's convention (left-handed world).
  if (!stateValid_) glFrontFace(GL_CW);
  if (s.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
  }
  CompareFunction z = DeviceCompare(s.zTest);
  // GL writes no depth while the test is disabled. Always with zWrite therefore keeps the test on
  // with GL_ALWAYS; only without writes can it be switched off.
  if (z == CompareFunction::Disabled || (z == CompareFunction::Always && !s.zWrite)) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(z));
  }
  glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
  if (s.blend) {
    glEnable(GL_BLEND);
    // Colour and alpha have separate factors but share the one blend operation set below.
    glBlendFuncSeparate(GlBlend(s.src), GlBlend(s.dst), GlBlend(s.srcA), GlBlend(s.dstA));
    glBlendEquation(GlBlendOp(s.op));
  } else {
    glDisable(GL_BLEND);
  }
  glColorMask((s.colorMask & kRed) != 0, (s.colorMask & kGreen) != 0, (s.colorMask & kBlue) != 0,
              (s.colorMask & kAlpha) != 0);
  // The material's offset and the global bias add up: a factor of -1 with a slope bias of 1 gives
  // 0, and if the units are 0 too the offset is switched off.
  float factor = s.offsetFactor + biasSlope_, units = s.offsetUnits + biasConst_;
  if (factor != 0 || units != 0) {
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(factor, units);
  } else {
    glDisable(GL_POLYGON_OFFSET_FILL);
  }
  if (s.stencil) {
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GlCompare(s.stencilComp), s.stencilRef, s.readMask);
    glStencilMask(s.writeMask);
    glStencilOp(GlStencilOp(s.fail), GlStencilOp(s.zFail), GlStencilOp(s.pass));
  } else {
    glDisable(GL_STENCIL_TEST);
  }
  state_ = s;
  stateValid_ = true;
}

// Clears the target last given to BindTarget and skips attachments it lacks. glClear obeys the
// write masks, so each is opened first; otherwise a preceding draw without depth writes would
// leave the old depth in place.
void DeviceState::Clear(bool color, bool depth, const Color& c, float d) {
  GLbitfield bits = 0;
  if (color && target_.color.name) {
    glColorMask(1, 1, 1, 1);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth && target_.depth.name) {
    glDepthMask(GL_TRUE);
    // Callers pass depth in the usual sense, 1 being far; on a reversed device 1 becomes 0.
    glClearDepthf(SystemInfo::usesReversedZBuffer() ? 1.0f - d : d);
    bits |= GL_DEPTH_BUFFER_BIT;
    // Stencil has no flag of its own: it is cleared to 0 together with depth whenever the
    // attachment has one.
    if (target_.depth.stencil) {
      glStencilMask(0xff);
      glClearStencil(0);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
  }
  if (bits) glClear(bits);
  stateValid_ = false;  // masks were changed
}

// Needs the context still current, as in Device::Shutdown. It walks the live textures, meshes and
// shaders, and resets the cache last so that nothing recorded during the releases remains.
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
