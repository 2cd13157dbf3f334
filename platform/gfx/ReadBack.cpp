/*
 * Copies a render texture's pixels back to the CPU, as 8-bit or as float RGBA. Depth textures go
 * through DepthToFloat, while colour textures are attached to a read framebuffer and read in a
 * type that suits their format. The 8-bit path reads byte formats directly and converts all others
 * from the float path. When the texture cannot be created, the result is a default, unfilled
 * image.
 */
#include <algorithm>
#include <vector>

#include "platform/gfx/internal/DeviceState.h"

namespace gfx::detail {
namespace {
// Binds the texture's colour (or depth, for depth textures through a draw) for reading.
bool BindForRead(RenderTexture* rt) {
  if (!rt->Create()) return false;
  rt->Resolve();
  Attachment color{rt->glTexture(), false, false};
  GLuint fbo = FramebufferFor(color, {});
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
  // The bind above bypassed DeviceState, so it is told that its framebuffer record no longer
  // holds.
  DeviceState::Get().InvalidateFramebuffer();
  return true;
}
}  // namespace

Image ReadTexture(RenderTexture* rt) {
  Image out;
  if (rt->isDepthTexture()) {
    FloatImage f = ReadTextureFloat(rt);
    out = Image(f.width, f.height);
    // Clamping comes first, as values above 1 would not fit a byte; adding 0.5 rounds to nearest.
    // So 0.5 gives 128, and both 1.0 and 2.0 give 255.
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
  // The buffers below have no padding between rows, so GL must not add any.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  if (isFloat) {
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_FLOAT, out.rgba.data());
  } else if (info.type == GL_UNSIGNED_SHORT) {
    std::vector<unsigned short> shorts(out.rgba.size());
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_SHORT, shorts.data());
    // Dividing by the largest short maps 65535 to exactly 1.0; the byte branch does the same with
    // 255.
    for (std::size_t i = 0; i < shorts.size(); ++i) out.rgba[i] = shorts[i] / 65535.0f;
  } else {
    std::vector<unsigned char> bytes(out.rgba.size());
    glReadPixels(0, 0, out.width, out.height, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    for (std::size_t i = 0; i < bytes.size(); ++i) out.rgba[i] = bytes[i] / 255.0f;
  }
  // Rows top-down like every read-back.
  const std::size_t row = static_cast<std::size_t>(out.width) * 4;
  // GL delivers the bottom row first. Swapping stops at the middle: with height 5, rows 0 and 4
  // and rows 1 and 3 trade places and row 2 stays.
  for (int y = 0; y < out.height / 2; ++y)
    std::swap_ranges(out.rgba.begin() + y * row, out.rgba.begin() + (y + 1) * row,
                     out.rgba.begin() + (out.height - 1 - y) * row);
  return out;
}

}  // namespace gfx::detail
