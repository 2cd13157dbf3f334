#include "platform/gfx/Capabilities.h"

#include <optional>

#include "platform/gfx/internal/DeviceState.h"

namespace gfx {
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
// Tests a format by making a 4 by 4 texture of it and attaching that to a framebuffer. The
// framebuffer is tried only if the storage was created without an error.
bool ProbeFormat(RenderTextureFormat f) {
  // Takes any older error first, so that the check after the allocation reports on this format.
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
    // The attachment point must match the kind of format: a depth texture attached as colour would
    // look unsupported.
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

// Needs a current GL context, since the strings and limits are read from it.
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
  // The probes bound textures and framebuffers with direct GL calls, so the tracked state is reset
  // afterwards.
  DeviceState::Get().Reset();
}

// Mirrors a depth test when near and far are swapped: Less becomes Greater. Tests without a
// direction, such as Equal, stay as they are.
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

}  // namespace detail
}  // namespace gfx
