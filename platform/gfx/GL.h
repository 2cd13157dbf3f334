#pragma once

// Internal to platform/gfx: the only header that brings in GL. Nothing outside this folder
// includes it.
#include <GLES3/gl3.h>

#include <string>

#include "platform/gfx/Types.h"

#ifndef GL_R16_EXT
#define GL_R16_EXT 0x822A
#define GL_RG16_EXT 0x822C
#endif

namespace gfx::gl {

struct FormatInfo {
  GLenum internalFormat = 0;
  GLenum format = 0;
  GLenum type = 0;
  bool depth = false;
  bool stencil = false;
  int bytesPerPixel = 4;
};
FormatInfo Describe(RenderTextureFormat format, int depthBits);

// The offscreen framebuffer that stands for the screen.
struct ScreenTarget {
  GLuint fbo = 0;
  GLuint color = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;
};
ScreenTarget& screen();

// Drains GL errors; returns the first one (0 when none).
GLenum TakeError();
std::string ErrorName(GLenum error);

// Reads the bound read framebuffer, rows flipped to top-down.
void ReadBound(int width, int height, unsigned char* rgba);

// Called when a texture or renderbuffer goes away, so cached framebuffers drop it.
void ForgetAttachment(GLuint texture);

}  // namespace gfx::gl
