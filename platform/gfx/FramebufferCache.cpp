/*
 * Keeps one framebuffer object per pair of colour and depth attachments, made on first request and
 * reused afterwards. When a texture or renderbuffer goes away, ForgetAttachment must drop each
 * framebuffer using it, since GL may give the same name to a new object.
 */
#include <vector>

#include "platform/gfx/internal/DeviceState.h"

namespace gfx {
namespace detail {
namespace {
struct FboEntry {
  Attachment color, depth;
  GLuint fbo;
};
// Never destroyed: a render texture destroyed during static teardown still forgets its
// framebuffers here.
std::vector<FboEntry>& fbos() {
  static auto* v = new std::vector<FboEntry>();
  return *v;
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
    // A depth-only framebuffer has no colour to write or read. GL keeps this setting per
    // framebuffer, so once is enough.
    GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
  }
  if (depth.name) Attach(depth.stencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT, depth);
  // The bind above went around DeviceState, whose remembered framebuffer is now out of date.
  DeviceState::Get().InvalidateFramebuffer();
  fbos().push_back({color, depth, fbo});
  return fbo;
}

void ReleaseFramebuffers() {
  for (auto& e : fbos()) glDeleteFramebuffers(1, &e.fbo);
  fbos().clear();
}

}  // namespace detail

void gl::ForgetAttachment(GLuint name) {
  auto& v = detail::fbos();
  for (std::size_t i = 0; i < v.size();) {
    if ((v[i].color.name == name) || (v[i].depth.name == name)) {
      glDeleteFramebuffers(1, &v[i].fbo);
      // The last entry fills the gap, so `i` stays put to test it too.
      v[i] = v.back();
      v.pop_back();
    } else {
      ++i;
    }
  }
  detail::DeviceState::Get().InvalidateFramebuffer();
}

}  // namespace gfx
