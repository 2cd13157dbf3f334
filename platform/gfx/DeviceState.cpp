#include "platform/gfx/internal/DeviceState.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "platform/engine/Object.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Mesh.h"
#include "platform/gfx/internal/Program.h"

namespace gfx {

// --- formats ---
namespace gl {
FormatInfo Describe(RenderTextureFormat f, int depthBits) {
  using F = RenderTextureFormat;
  switch (f) {
    case F::ARGB32:
    case F::Default:
      return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, 4};
    case F::DefaultHDR:
    case F::ARGBHalf:
      return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, false, false, 8};
    case F::ARGBFloat:
      return {GL_RGBA32F, GL_RGBA, GL_FLOAT, false, false, 16};
    case F::RGFloat:
      return {GL_RG32F, GL_RG, GL_FLOAT, false, false, 8};
    case F::RGHalf:
      return {GL_RG16F, GL_RG, GL_HALF_FLOAT, false, false, 4};
    case F::RFloat:
      return {GL_R32F, GL_RED, GL_FLOAT, false, false, 4};
    case F::RHalf:
      return {GL_R16F, GL_RED, GL_HALF_FLOAT, false, false, 2};
    case F::R8:
      return {GL_R8, GL_RED, GL_UNSIGNED_BYTE, false, false, 1};
    case F::RGB565:
      return {GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, false, false, 2};
    case F::RGB111110Float:
      return {GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, false, false, 4};
    case F::RG16:
      return {GL_RG16_EXT, GL_RG, GL_UNSIGNED_SHORT, false, false, 4};
    case F::R16:
      return {GL_R16_EXT, GL_RED, GL_UNSIGNED_SHORT, false, false, 2};
    case F::Depth:
      if (depthBits == 16)
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, true, false, 2};
      return {GL_DEPTH24_STENCIL8, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8, true, true, 4};
    case F::Shadowmap:
      if (depthBits == 16)
        return {GL_DEPTH_COMPONENT16, GL_DEPTH_COMPONENT, GL_UNSIGNED_SHORT, true, false, 2};
      return {GL_DEPTH_COMPONENT24, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, true, false, 4};
  }
  return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, false, false, 4};
}
}  // namespace gl

std::string_view FormatName(RenderTextureFormat f) {
  using F = RenderTextureFormat;
  switch (f) {
    case F::ARGB32:
      return "ARGB32";
    case F::Depth:
      return "Depth";
    case F::ARGBHalf:
      return "ARGBHalf";
    case F::Shadowmap:
      return "Shadowmap";
    case F::RGB565:
      return "RGB565";
    case F::Default:
      return "Default";
    case F::DefaultHDR:
      return "DefaultHDR";
    case F::ARGBFloat:
      return "ARGBFloat";
    case F::RGFloat:
      return "RGFloat";
    case F::RGHalf:
      return "RGHalf";
    case F::RFloat:
      return "RFloat";
    case F::RHalf:
      return "RHalf";
    case F::R8:
      return "R8";
    case F::RGB111110Float:
      return "RGB111110Float";
    case F::RG16:
      return "RG16";
    case F::R16:
      return "R16";
  }
  return "Unknown";
}

bool IsDepthFormat(RenderTextureFormat f) {
  return f == RenderTextureFormat::Depth || f == RenderTextureFormat::Shadowmap;
}

// --- capabilities ---
namespace {
Capabilities probedCaps;
std::optional<Capabilities> overrideCaps;
}  // namespace

const Capabilities& SystemInfo::capabilities() {
  return overrideCaps ? *overrideCaps : probedCaps;
}
const Capabilities& SystemInfo::probed() {
  return probedCaps;
}
void SystemInfo::Override(const Capabilities& caps) {
  overrideCaps = caps;
}
void SystemInfo::ClearOverride() {
  overrideCaps.reset();
}

namespace detail {

namespace {
bool ProbeFormat(RenderTextureFormat f) {
  gl::TakeError();
  auto info = gl::Describe(f, 24);
  GLuint tex = 0, fbo = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexStorage2D(GL_TEXTURE_2D, 1, info.internalFormat, 4, 4);
  bool ok = gl::TakeError() == 0;
  if (ok) {
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    GLenum attach = info.stencil ? GL_DEPTH_STENCIL_ATTACHMENT
                    : info.depth ? GL_DEPTH_ATTACHMENT
                                 : GL_COLOR_ATTACHMENT0;
    glFramebufferTexture2D(GL_FRAMEBUFFER, attach, GL_TEXTURE_2D, tex, 0);
    ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteFramebuffers(1, &fbo);
  }
  glDeleteTextures(1, &tex);
  gl::TakeError();
  return ok;
}
}  // namespace

void ProbeCapabilities() {
  Capabilities c;
  c.deviceType = GraphicsDeviceType::OpenGLES3;
  c.deviceName = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  c.deviceVersion = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &c.maxTextureSize);
  glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &c.maxRenderbufferSize);
  glGetIntegerv(GL_MAX_SAMPLES, &c.maxSamples);
  // GLES depth runs -1..1 to 0..1 with no reversal; the software rasteriser has no
  // hidden-surface removal; the screen is an 8-bit non-sRGB target.
  c.usesReversedZBuffer = false;
  c.hasHiddenSurfaceRemovalOnGPU = false;
  c.activeColorSpace = ColorSpace::Gamma;
  for (RenderTextureFormat f : kAllRenderTextureFormats)
    c.SetRenderTextureFormat(f, ProbeFormat(f));
  probedCaps = c;
  DeviceState::Get().Reset();
}

CompareFunction DeviceCompare(CompareFunction f) {
  if (!SystemInfo::usesReversedZBuffer()) return f;
  switch (f) {
    case CompareFunction::Less:
      return CompareFunction::Greater;
    case CompareFunction::LessEqual:
      return CompareFunction::GreaterEqual;
    case CompareFunction::Greater:
      return CompareFunction::Less;
    case CompareFunction::GreaterEqual:
      return CompareFunction::LessEqual;
    default:
      return f;
  }
}

// --- framebuffer cache ---
namespace {
struct FboEntry {
  Attachment color, depth;
  GLuint fbo;
};
std::vector<FboEntry>& fbos() {
  static std::vector<FboEntry> v;
  return v;
}

void Attach(GLenum point, const Attachment& a) {
  if (a.renderbuffer)
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, point, GL_RENDERBUFFER, a.name);
  else
    glFramebufferTexture2D(GL_FRAMEBUFFER, point, GL_TEXTURE_2D, a.name, 0);
}
}  // namespace

GLuint FramebufferFor(const Attachment& color, const Attachment& depth) {
  for (auto& e : fbos())
    if (e.color == color && e.depth == depth) return e.fbo;
  GLuint fbo = 0;
  glGenFramebuffers(1, &fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  if (color.name) {
    Attach(GL_COLOR_ATTACHMENT0, color);
  } else {
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  if (depth.name) Attach(depth.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
  DeviceState::Get().InvalidateFramebuffer();
  fbos().push_back({color, depth, fbo});
  return fbo;
}

}  // namespace detail

void gl::ForgetAttachment(GLuint name) {
  auto& v = detail::fbos();
  for (std::size_t i = 0; i < v.size();) {
    if ((v[i].color.name == name) || (v[i].depth.name == name)) {
      glDeleteFramebuffers(1, &v[i].fbo);
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
  detail::DeviceState::Get().InvalidateFramebuffer();
}

namespace detail {

// --- state cache ---
DeviceState& DeviceState::Get() {
  static DeviceState s;
  return s;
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
  // Front faces wind clockwise on screen: the scene's convention (left-handed world).
  if (!stateValid_) glFrontFace(GL_CW);
  if (s.cull == CullMode::Off) {
    glDisable(GL_CULL_FACE);
  } else {
    glEnable(GL_CULL_FACE);
    glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
  }
  CompareFunction z = DeviceCompare(s.zTest);
  if (z == CompareFunction::Disabled || (z == CompareFunction::Always && !s.zWrite)) {
    glDisable(GL_DEPTH_TEST);
  } else {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GlCompare(z));
  }
  glDepthMask(s.zWrite ? GL_TRUE : GL_FALSE);
  if (s.blend) {
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GlBlend(s.src), GlBlend(s.dst), GlBlend(s.srcA), GlBlend(s.dstA));
    glBlendEquation(GlBlendOp(s.op));
  } else {
    glDisable(GL_BLEND);
  }
  glColorMask((s.colorMask & kRed) != 0, (s.colorMask & kGreen) != 0, (s.colorMask & kBlue) != 0,
              (s.colorMask & kAlpha) != 0);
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

void DeviceState::Clear(bool color, bool depth, const Color& c, float d) {
  GLbitfield bits = 0;
  if (color && target_.color.name) {
    glColorMask(1, 1, 1, 1);
    glClearColor(c.r, c.g, c.b, c.a);
    bits |= GL_COLOR_BUFFER_BIT;
  }
  if (depth && target_.depth.name) {
    glDepthMask(GL_TRUE);
    glClearDepthf(SystemInfo::usesReversedZBuffer() ? 1.0f - d : d);
    bits |= GL_DEPTH_BUFFER_BIT;
    if (target_.depth.stencil) {
      glStencilMask(0xff);
      glClearStencil(0);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
  }
  if (bits) glClear(bits);
  stateValid_ = false;  // masks were changed
}

// --- release and read-back ---
void ReleaseDeviceResources() {
  for (auto& e : fbos()) glDeleteFramebuffers(1, &e.fbo);
  fbos().clear();
  TemporaryPool::Reset();
  for (Texture* t : engine::Objects::OfType<Texture>()) t->ReleaseGL();
  for (Mesh* m : engine::Objects::OfType<Mesh>()) m->Clear();
  for (Shader* s : engine::Objects::OfType<Shader>()) s->variants().Release();
  DeviceState::Get().Reset();
}

namespace {
// Binds the texture's colour (or depth, for depth textures through a draw) for reading.
bool BindForRead(RenderTexture* rt) {
  if (!rt->Create()) return false;
  rt->Resolve();
  Attachment color{rt->glTexture(), false, false};
  GLuint fbo = FramebufferFor(color, {});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  DeviceState::Get().InvalidateFramebuffer();
  return true;
}
}  // namespace

Image ReadTexture(RenderTexture* rt) {
  Image out;
  if (rt->isDepthTexture()) {
    FloatImage f = ReadTextureFloat(rt);
    out = Image(f.width, f.height);
    for (std::size_t i = 0; i < f.rgba.size(); ++i)
      out.rgba[i] = static_cast<std::uint8_t>(std::clamp(f.rgba[i], 0.0f, 1.0f) * 255.0f + 0.5f);
    return out;
  }
  if (!BindForRead(rt)) return out;
  out = Image(rt->width(), rt->height());
  auto info = gl::Describe(rt->format(), rt->depth());
  if (info.type == GL_UNSIGNED_BYTE) {
    gl::ReadBound(rt->width(), rt->height(), out.rgba.data());
  } else {
    FloatImage f = ReadTextureFloat(rt);
    for (std::size_t i = 0; i < f.rgba.size(); ++i)
      out.rgba[i] = static_cast<std::uint8_t>(std::clamp(f.rgba[i], 0.0f, 1.0f) * 255.0f + 0.5f);
  }
  return out;
}

FloatImage DepthToFloat(RenderTexture* rt);  // Draw.cpp: through the depth-copy shader

FloatImage ReadTextureFloat(RenderTexture* rt) {
  if (rt->isDepthTexture()) return DepthToFloat(rt);
  FloatImage out;
  if (!BindForRead(rt)) return out;
  out.width = rt->width();
  out.height = rt->height();
  out.rgba.resize(static_cast<std::size_t>(out.width) * out.height * 4);
  // Float buffers read as floats, 16-bit normalised ones as shorts, the rest as bytes: the
  // combinations GLES allows.
  auto info = gl::Describe(rt->format(), rt->depth());
  const bool isFloat = info.type == GL_FLOAT || info.type == GL_HALF_FLOAT ||
                       info.type == GL_UNSIGNED_INT_10F_11F_11F_REV;
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (isFloat) {
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_FLOAT, out.rgba.data());
  } else if (info.type == GL_UNSIGNED_SHORT) {
    std::vector<unsigned short> shorts(out.rgba.size());
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_SHORT, shorts.data());
    for (std::size_t i = 0; i < shorts.size(); ++i) out.rgba[i] = shorts[i] / 65535.0f;
  } else {
    std::vector<unsigned char> bytes(out.rgba.size());
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) out.rgba[i] = bytes[i] / 255.0f;
  }
  // Rows top-down like every read-back.
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  for (int y = 0; y < out.height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + y * row, out.rgba.begin() + (y + 1) * row,
                     out.rgba.begin() + (out.height - 1 - y) * row);
  return out;
}

}  // namespace detail
}  // namespace gfx
