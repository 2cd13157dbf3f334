/*
 * Opens the process's GL context, either on EGL's surfaceless platform or through a window, and
 * draws the "screen" into a framebuffer of its own in both modes. Start opens the context, builds
 * that framebuffer and then probes the capabilities; Shutdown undoes this in reverse, releasing GL
 * objects while the context still exists. Showing or reading the screen works from the same
 * framebuffer. Code here binds GL objects directly, so it must afterwards invalidate the matching
 * part of DeviceState's cache, or later binds would be skipped as already done.
 */
#include "platform/gfx/Device.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/engine/Application.h"
#include "platform/engine/EngineLog.h"
#include "platform/gfx/Capabilities.h"
#include "platform/gfx/GL.h"
#include "platform/gfx/Material.h"
#include "platform/gfx/Texture.h"
#include "platform/gfx/internal/DeviceState.h"
#include "platform/gfx/internal/Window.h"

namespace gfx {
namespace {

// Both handles start at EGL's "none" values, which is how StopEgl tells how far StartEgl got
// before it failed.
struct EglState {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
};

EglState egl;
bool started_ = false;
// Remembers which way the device was opened, so that Shutdown closes it the same way whatever
// options a later Start passes.
bool windowed_ = false;

// Must run right after the failing call: eglGetError reports on the latest EGL call only, and
// reading it resets it.
std::string EglError(const char* what) {
  char buf[96];
  std::snprintf(buf, sizeof buf, "%s failed (EGL error 0x%04x)", what, eglGetError());
  return buf;
}

std::vector<std::string> LoadedLibraries() {
  std::vector<std::string> names;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* out) {
        if (info->dlpi_name && *info->dlpi_name)
          static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        // Zero lets the walk go on; any other value would end it at the first library.
        return 0;
      },
      &names);
  return names;
}

// Terminating a display unloads the GL driver, yet its threads' storage and the blocks it
// hands out can outlive it: whatever later walks or frees them (the leak checker at exit among
// them) would meet unmapped code. What opening the device loaded stays mapped until the
// process ends; a second device finds it loaded.
void KeepLoadedSince(const std::vector<std::string>& before) {
  // RTLD_NOLOAD loads nothing new and only finds a library already present, while RTLD_NODELETE
  // marks it to stay mapped. The returned handle is not needed, since the mark outlasts it.
  for (const std::string& name : LoadedLibraries())
    if (std::find(before.begin(), before.end(), name) == before.end())
      dlopen(name.c_str(), RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
}

// On failure this returns at once and leaves the display or context it already made in `egl`; the
// caller cleans up with StopEgl.
bool StartEgl(std::string* error) {
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) {
    *error = "eglGetPlatformDisplayEXT is not available";
    return false;
  }
  egl.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (egl.display == EGL_NO_DISPLAY) {
    *error = EglError("eglGetPlatformDisplayEXT(surfaceless)");
    return false;
  }
  EGLint major = 0, minor = 0;
  if (!eglInitialize(egl.display, &major, &minor)) {
    *error = EglError("eglInitialize");
    return false;
  }
  if (!eglBindAPI(EGL_OPENGL_ES_API)) {
    *error = EglError("eglBindAPI");
    return false;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  eglChooseConfig(egl.display, configAttribs, &config, 1, &count);
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0,
                                   EGL_NONE};
  // When no config matches, count stays 0 and the context is made without one. That works here
  // because no EGL surface is ever attached to it: drawing goes to framebuffer objects.
  egl.context = eglCreateContext(egl.display, count > 0 ? config : EGL_NO_CONFIG_KHR,
                                 EGL_NO_CONTEXT, contextAttribs);
  if (egl.context == EGL_NO_CONTEXT) {
    *error = EglError("eglCreateContext(GLES 3.0)");
    return false;
  }
  if (!eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, egl.context)) {
    *error = EglError("eglMakeCurrent(surfaceless)");
    return false;
  }
  return true;
}

void StopEgl() {
  if (egl.display == EGL_NO_DISPLAY) return;
  // A context that is still current is only marked for deletion, so it is unbound before being
  // destroyed.
  eglMakeCurrent(egl.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  if (egl.context != EGL_NO_CONTEXT) eglDestroyContext(egl.display, egl.context);
  eglTerminate(egl.display);
  // Back to the "none" handles, so a second call returns at the first check and a later StartEgl
  // begins afresh.
  egl = {};
}

// Also works on a partly built or empty screen, since names of 0 are skipped. The attachments are
// forgotten before deletion because GL may hand the same names out again for new objects.
void DeleteScreen() {
  auto& s = gl::screen();
  if (s.color) gl::ForgetAttachment(s.color);
  if (s.depth) gl::ForgetAttachment(s.depth);
  if (s.fbo) glDeleteFramebuffers(1, &s.fbo);
  if (s.color) glDeleteTextures(1, &s.color);
  if (s.depth) glDeleteRenderbuffers(1, &s.depth);
  s = {};
}

// Replaces the screen with a new one cleared to opaque black; the old picture is not carried over.
// On an incomplete framebuffer it returns false but keeps the names in gl::screen(), where
// DeleteScreen finds them.
bool MakeScreen(int width, int height) {
  DeleteScreen();
  auto& s = gl::screen();
  s.width = width;
  s.height = height;
  glGenTextures(1, &s.color);
  glBindTexture(GL_TEXTURE_2D, s.color);
  // Immutable storage cannot be resized, which is why a new size means a new texture.
  glTexStorage2D(GL_TEXTURE_2D, 1, GL_RGBA8, width, height);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glGenRenderbuffers(1, &s.depth);
  glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glGenFramebuffers(1, &s.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, s.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s.color, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s.depth);
  bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  // The screen's texture is now bound on the active unit, and the clear colour is black.
  auto& state = detail::DeviceState::Get();
  state.InvalidateFramebuffer();
  state.InvalidateTextures();
  state.InvalidateClearColor();
  engine::Screen::SetSize(width, height);
  return ok;
}

}  // namespace

namespace gl {
ScreenTarget& screen() {
  static ScreenTarget s;
  return s;
}

// Returns the oldest error found, or 0, and drains the rest so that they are not blamed on a later
// call. The loop is bounded in case the driver never stops reporting errors.
GLenum TakeError() {
  GLenum first = glGetError();
  if (first == GL_NO_ERROR) return 0;
  for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
  }
  return first;
}

std::string ErrorName(GLenum e) {
  switch (e) {
    case GL_INVALID_ENUM:
      return "GL_INVALID_ENUM";
    case GL_INVALID_VALUE:
      return "GL_INVALID_VALUE";
    case GL_INVALID_OPERATION:
      return "GL_INVALID_OPERATION";
    case GL_INVALID_FRAMEBUFFER_OPERATION:
      return "GL_INVALID_FRAMEBUFFER_OPERATION";
    case GL_OUT_OF_MEMORY:
      return "GL_OUT_OF_MEMORY";
    default:
      return "GL error " + std::to_string(e);
  }
}

// Reads the framebuffer bound for reading into `rgba`, which must hold width * height * 4 bytes.
// GL delivers the bottom row first, so rows are then swapped in place to run top-down.
void ReadBound(int width, int height, unsigned char* rgba) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  const std::size_t row = static_cast<std::size_t>(width) * 4;
  std::vector<unsigned char> tmp(row);
  // With height 5, rows 0 and 4 swap, then 1 and 3; the middle row 2 is already in place.
  for (int y = 0; y < height / 2; ++y) {
    unsigned char* a = rgba + y * row;
    unsigned char* b = rgba + (height - 1 - y) * row;
    std::memcpy(tmp.data(), a, row);
    std::memcpy(a, b, row);
    std::memcpy(b, tmp.data(), row);
  }
}
}  // namespace gl

bool Device::Start(const DeviceOptions& options, std::string* error) {
  // A second Start succeeds without looking at its options, so the first size and mode stay.
  if (started_) return true;
  std::string why;
  // GL rejects texture storage of zero size, so the screen is at least 1x1.
  const int w = std::max(1, options.width), h = std::max(1, options.height);
  const std::vector<std::string> loaded = LoadedLibraries();
  bool ok = options.window ? window::Open(options, &why) : StartEgl(&why);
  // Runs even when opening failed, and before StopEgl, because terminating the display could
  // unload the very libraries this pins.
  KeepLoadedSince(loaded);
  if (!ok) {
    if (!options.window) StopEgl();
    if (error) *error = "graphics device: " + why;
    engine::EngineLog::Error("graphics device: " + why);
    return false;
  }
  windowed_ = options.window;
  // Set before the screen is built, because Shutdown does nothing while it is false and the
  // failure path below relies on it.
  started_ = true;
  detail::DeviceState::Get().Reset();
  if (!MakeScreen(w, h)) {
    if (error) *error = "graphics device: the screen framebuffer is incomplete";
    Shutdown();
    return false;
  }
  // Probing needs a current context, so it comes once the device and its screen are up.
  detail::ProbeCapabilities();
  return true;
}

void Device::Shutdown() {
  if (!started_) return;
  // GL objects can only be deleted while their context is current, so both releases come before
  // the window or EGL closes.
  detail::ReleaseDeviceResources();
  DeleteScreen();
  if (windowed_)
    window::Close();
  else
    StopEgl();
  started_ = false;
  windowed_ = false;
}

bool Device::started() {
  return started_;
}
bool Device::windowed() {
  return windowed_;
}
int Device::screenWidth() {
  return gl::screen().width;
}
int Device::screenHeight() {
  return gl::screen().height;
}

void Device::SetScreenSize(int width, int height) {
  if (!started_) return;
  if (width == screenWidth() && height == screenHeight()) return;
  // The result is a new, black framebuffer, so anything drawn before the resize is gone.
  MakeScreen(std::max(1, width), std::max(1, height));
}

void Device::Present() {
  if (!started_) return;
  if (windowed_) {
    auto& s = gl::screen();
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Starts from the screen's size; if the window's drawable differs, the blit scales the picture
    // with linear filtering.
    int ww = s.width, wh = s.height;
    window::DrawableSize(&ww, &wh);
    glBlitFramebuffer(0, 0, s.width, s.height, 0, 0, ww, wh, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    detail::DeviceState::Get().InvalidateFramebuffer();
    window::Swap();
  } else {
    // Hands the queued commands to the GPU without waiting for them; Finish is the call that
    // waits.
    glFlush();
  }
}

bool Device::PumpWindowEvents() {
  return windowed_ ? window::Pump() : true;
}

Image Device::ReadScreen() {
  Image out;
  if (!started_) return out;
  auto& s = gl::screen();
  out = Image(s.width, s.height);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, s.fbo);
  gl::ReadBound(s.width, s.height, out.rgba.data());
  // The read binding was changed without BindTarget, so the cached framebuffer no longer describes
  // both bindings.
  detail::DeviceState::Get().InvalidateFramebuffer();
  return out;
}

Image Device::ReadPixels(RenderTexture* texture) {
  if (!started_ || !texture) return {};
  return detail::ReadTexture(texture);
}

FloatImage Device::ReadPixelsFloat(RenderTexture* texture) {
  if (!started_ || !texture) return {};
  return detail::ReadTextureFloat(texture);
}

void Device::Finish() {
  if (started_) glFinish();
}

}  // namespace gfx
